/*
 * Puts the two questions that follow a cash count to a test console: how a difference is to be
 * booked, and whether the protocol is printed. A question runs to its end within one call, so the
 * keys have to be queued with Press before it is asked. At each wait for a key the console's hook
 * adds the screen to shown, which lets a case look at the question although its window is closed
 * again by the time the call returns. One case compares the window's text and colours with a
 * picture, the others go through lists of keys and answers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/cash_count_screen.h"
#include "support/golden_screen.h"
#include "support/test_program.h"

namespace {

// The questions after a count, each on its own; shown holds the whole screen at each wait.
class CountQuestionTest : public ::testing::Test {
 protected:
  TestProgram t;
  std::vector<std::string> shown;

  void SetUp() override {
    t.screen().SetPalette(1);
    t.console.onWait = [this](const TextScreen& s) { shown.push_back(ScreenLines(s)); };
  }

  void Press(const std::vector<KeyCode>& keys) {
    for (const KeyCode& k : keys) t.console.Press(k);
  }
};

// The & and [1] step over the line break after the opening parenthesis, so the picture can start
// on a line of its own and its first line is still screen row 1. Blanks at the end of a row are
// left out; an empty row is just its line end.
const char* const kChoice = &R"(








              █▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█
              █                                                 █▒▒
              █                 Differenz 12,34                 █▒▒
              █                                                 █▒▒
              █         1 = als Tageseinnahme buchen            █▒▒
              █         2 = als Kassendifferenz buchen          █▒▒
              █         3 = nicht buchen                        █▒▒
              █                                                 █▒▒
              █▄▄▄▄▄▄▄▄▄▄▄▄▄▄ Esc = nicht buchen ▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█▒▒
                ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒







)"[1];

// The window bright white on magenta, its bottom title black on light grey, the shadow black.
const char* const kChoiceColour = &R"(
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
..............MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM...............
..............MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMss.............
..............MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMss.............
..............MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMss.............
..............MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMss.............
..............MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMss.............
..............MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMss.............
..............MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMss.............
..............MMMMMMMMMMMMMMMTTTTTTTTTTTTTTTTTTTTMMMMMMMMMMMMMMMMss.............
................sssssssssssssssssssssssssssssssssssssssssssssssssss.............
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
)"[1];

TEST_F(CountQuestionTest, GoldenChoiceInColour) {
  t.screen().SetColours(7, 0);
  t.screen().ClearScreen();
  Press({"2"});
  // 1234 cents appear in the window as 12,34.
  EXPECT_EQ(ChooseCountBooking(t.screen(), 1234), CountBooking::Difference);
  // lastShown is still the screen with the window, although the window is closed by now.
  EXPECT_EQ(ScreenLines(t.console.lastShown), kChoice);
  // In an attribute the high hex digit is the background and the low one the text: 0x5F is bright
  // white on magenta.
  EXPECT_EQ(
      AttributeLines(t.console.lastShown, {{'.', 0x07}, {'M', 0x5F}, {'T', 0x70}, {'s', 0x00}}),
      kChoiceColour);
  // Closed, the window gives the screen back.
  EXPECT_EQ(ScreenLines(t.screen().text), std::string(25, '\n'));
}

struct ChoiceCase {
  // Becomes the last part of the test's name, so it has to be unique within the list and keep to
  // letters, digits and underscores.
  const char* name;
  int64_t difference;
  std::vector<KeyCode> keys;
  CountBooking chosen;
  // Counts the keys the question reads, refused ones included; 0 means that nothing is asked.
  int waits;
};

class CountChoiceTest : public CountQuestionTest,
                        public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(CountChoiceTest, TheDifferenceBecomesWhatIsChosen) {
  const ChoiceCase& c = GetParam();
  Press(c.keys);
  EXPECT_EQ(ChooseCountBooking(t.screen(), c.difference), c.chosen);
  EXPECT_EQ(t.console.waits, c.waits);
  // Without a wait nothing was put into shown, and front() on an empty vector is undefined.
  if (c.waits > 0) {
    // The day's takings are offered only for a surplus.
    const bool offered = shown.front().find("1 = als Tageseinnahme buchen") != std::string::npos;
    EXPECT_EQ(offered, c.difference > 0);
    // A shortfall has its minus sign right after the word: for -500 the text sought is "Differenz
    // -".
    EXPECT_NE(shown.front().find("Differenz " + std::string(c.difference > 0 ? "" : "-")),
              std::string::npos);
  }
  EXPECT_EQ(t.screen().windowLevel, 0);
}

// x and Enter are passed over and cost a wait each, so the accepted 2 is the third. For a
// shortfall 1 is refused in the same way, and the question stays open for the 2 or Esc that
// follows. A difference of 0 is answered with None at once.
INSTANTIATE_TEST_SUITE_P(
    Cases, CountChoiceTest,
    ::testing::Values(
        ChoiceCase{"surplus_as_takings", 500, {"1"}, CountBooking::DailyTakings, 1},
        ChoiceCase{
            "surplus_as_difference", 500, {"x", keys::kEnter, "2"}, CountBooking::Difference, 3},
        ChoiceCase{"surplus_not_booked", 1, {"3"}, CountBooking::None, 1},
        ChoiceCase{"surplus_esc", 99999999, {keys::kEsc}, CountBooking::None, 1},
        ChoiceCase{"shortfall_refuses_takings", -500, {"1", "2"}, CountBooking::Difference, 2},
        ChoiceCase{"shortfall_esc", -1, {"1", keys::kEsc}, CountBooking::None, 2},
        ChoiceCase{"no_difference_asks_nothing", 0, {}, CountBooking::None, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct PrintCase {
  const char* name;
  std::vector<KeyCode> keys;
  bool print;
  int waits;
};

class PrintQuestionTest : public CountQuestionTest,
                          public ::testing::WithParamInterface<PrintCase> {};

TEST_P(PrintQuestionTest, JPrintsNAndEscDoNot) {
  const PrintCase& c = GetParam();
  Press(c.keys);
  EXPECT_EQ(AskPrintCountProtocol(t.screen()), c.print);
  EXPECT_EQ(t.console.waits, c.waits);
  // front() needs no check here, as the cases below wait at least once.
  EXPECT_NE(shown.front().find("Zählprotokoll drucken ? [J/N]"), std::string::npos);
  EXPECT_EQ(t.screen().windowLevel, 0);
}

// Either case of J prints. 1, Enter and F10 leave the question open, so J is the fourth key read;
// Esc ends it at once as a no.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintQuestionTest,
    ::testing::Values(PrintCase{"upper_j", {"J"}, true, 1}, PrintCase{"lower_j", {"j"}, true, 1},
                      PrintCase{"n", {"n"}, false, 1}, PrintCase{"esc", {keys::kEsc}, false, 1},
                      PrintCase{
                          "other_keys_first", {"1", keys::kEnter, keys::F(10), "J"}, true, 4}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
