// The two key readers every screen shares: the yes/no answer and the navigation keys.
#include <gtest/gtest.h>

#include <string>

#include "screen/navigation_keys.h"
#include "screen/yes_no.h"
#include "support/test_console.h"

namespace {

// Each case queues keys that must be ignored ahead of the one that answers. A reader that took any
// of them would return early and leave keys in the script.
TEST(AskYesNo, TakesOnlyTheKeysOfItsQuestionAndPassesOverTheRest) {
  struct Case {
    const char* name;
    YesNoKeys keys;
    KeyCode answerKey;
    Answer answer;
  } cases[] = {
      {"J", J_OR_N, "J", Answer::Yes},
      {"j", J_OR_N, "j", Answer::Yes},
      {"N", J_OR_N, "N", Answer::No},
      {"n", J_OR_N, "n", Answer::No},
      {"Esc guarded", J_OR_N_OR_ESC, "\x1b", Answer::No},
      {"j guarded", J_OR_N_OR_ESC, "j", Answer::Yes},
      {"N guarded", J_OR_N_OR_ESC, "N", Answer::No},
  };
  for (const Case& c : cases) {
    // A new console and screen for each case, so that keys left by a failed one cannot answer the
    // next.
    TestConsole console;
    Screen s{console};
    // Keys of no meaning to the question first, Esc among them where it is no answer, and an
    // extended key whose scan code is the letter J.
    console.Press({"y", "\r", ExtendedKey('J')});
    // Esc joins the ignored keys only if the question does not list it among its no keys;
    // otherwise it would answer before the key under test.
    if (c.keys.no.find('\x1b') == std::string_view::npos) console.Press(keys::kEsc);
    console.Press(c.answerKey);
    EXPECT_EQ(AskYesNo(s, c.keys), c.answer) << c.name;
    EXPECT_TRUE(console.script.empty()) << c.name;
  }
}

// Both decoders agree on the extended keys and differ on keypad characters: "8" is Up for
// DecodeNavigationKey and None for NavigationOfScanCode. Digit 4 has no meaning in either,
// although the left arrow has one. An empty key must give None.
TEST(NavigationKeys, KeypadDigitsCountOnlyWhereTheListsTakeThem) {
  struct Case {
    KeyCode key;
    NavigationKey withDigits, byScanCode;
  } cases[] = {
      {keys::kUp, NavigationKey::Up, NavigationKey::Up},
      {keys::kDown, NavigationKey::Down, NavigationKey::Down},
      {keys::kPgUp, NavigationKey::PageUp, NavigationKey::PageUp},
      {keys::kPgDn, NavigationKey::PageDown, NavigationKey::PageDown},
      {keys::kLeft, NavigationKey::Left, NavigationKey::Left},
      {keys::kRight, NavigationKey::Right, NavigationKey::Right},
      {keys::kIns, NavigationKey::Insert, NavigationKey::Insert},
      {keys::kDel, NavigationKey::Delete, NavigationKey::Delete},
      {"P", NavigationKey::Down, NavigationKey::Down},  // a capital shares the scan code
      {"8", NavigationKey::Up, NavigationKey::None},
      {"2", NavigationKey::Down, NavigationKey::None},
      {"9", NavigationKey::PageUp, NavigationKey::None},
      {"3", NavigationKey::PageDown, NavigationKey::None},
      {"0", NavigationKey::Insert, NavigationKey::None},
      {".", NavigationKey::Delete, NavigationKey::None},
      {"4", NavigationKey::None, NavigationKey::None},
      {keys::kHome, NavigationKey::None, NavigationKey::None},
      {"", NavigationKey::None, NavigationKey::None},
  };
  // Both decoders get the same key, so each row also records where they must differ.
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeNavigationKey(c.key), c.withDigits) << "key of " << c.key.size() << " bytes";
    EXPECT_EQ(NavigationOfScanCode(c.key), c.byScanCode) << "key of " << c.key.size() << " bytes";
  }
}

}  // namespace
