/*
 * Sends terminal input bytes to a KeyDecoder and compares the keys that come out with the expected
 * ones. Most cases are rows of tables that one parameterised test runs through Decode. The tests
 * after the tables call the decoder step by step, because they look at its state before the pause
 * that Flush stands for. The last one sends a long pseudo-random stream and checks only the form
 * of the keys.
 */
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

using Keys = std::vector<KeyCode>;

// Feeds the bytes in one go, then lets the input pause.
Keys Decode(std::string_view bytes) {
  KeyDecoder decoder;
  decoder.Feed(bytes);
  // Settles what is still open: a lone Esc becomes a key, while a cut sequence such as "\x1b[1;5"
  // gives nothing.
  decoder.Flush();
  Keys out;
  while (decoder.HasKey()) out.push_back(decoder.TakeKey());
  return out;
}

// A _cp literal holds code page 437 bytes, so "ä"_cp is one byte where the UTF-8 input has two.
KeyCode Ch(std::string_view cp437Byte) {
  return KeyCode(cp437Byte);
}

// The bytes are a std::string so that a row can contain a zero byte; such a row must pass its
// length.
struct Case {
  const char* name;
  std::string bytes;
  Keys expected;
};

// Names the case in test listings (the default prints the object's bytes, addresses included).
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class KeyDecoderTable : public testing::TestWithParam<Case> {};

TEST_P(KeyDecoderTable, DecodesTo) {
  const Case& c = GetParam();
  EXPECT_EQ(Decode(c.bytes), c.expected) << c.name;
}

// GoogleTest builds the test's name from this, so a name may hold only letters, digits and
// underscores and must be unique within its table.
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    ControlBytes, KeyDecoderTable,
    testing::Values(
        Case{"Enter", "\r", {keys::kEnter}}, Case{"BackspaceFromDel", "\x7f", {keys::kBackspace}},
        Case{"BackspaceFromCtrlH", "\b", {keys::kBackspace}}, Case{"Tab", "\t", {keys::kTab}},
        // Ctrl+C, Ctrl+Z, Ctrl+S, NUL and the rest carry no key of ours.
        Case{"OtherControlsDropped", std::string("a\x03\x1a\x13\x00\x01z", 7), {"a", "z"}},
        Case{"Printable", "5 J~", {"5", " ", "J", "~"}}),
    CaseName);

// The invalid forms would otherwise turn into keys: decoded carelessly, E0 81 81 is "A", C0 8D is
// a carriage return and ED A0 80 is the surrogate D800. In the broken sequence the "a" that cuts
// off C3 is still a key of its own.
INSTANTIATE_TEST_SUITE_P(
    Utf8, KeyDecoderTable,
    testing::Values(
        Case{"Umlauts",
             "ÄÖÜäöüß",
             {Ch("Ä"_cp), Ch("Ö"_cp), Ch("Ü"_cp), Ch("ä"_cp), Ch("ö"_cp), Ch("ü"_cp), Ch("ß"_cp)}},
        Case{"Signs", "°²µ½", {Ch("°"_cp), Ch("²"_cp), Ch("µ"_cp), Ch("½"_cp)}},
        Case{"NoCp437FormDropped", "a€😀b", {"a", "b"}},
        // The smiley is the picture of byte 1: typing it must not deliver a control code.
        Case{"ControlPicturesDropped", "☺♪⌂x", {"x"}},
        Case{"BrokenSequenceDropped",
             "\xc3"
             "a\x80\xbf"
             "b",
             {"a", "b"}},
        Case{"OverlongDropped",
             "\xe0\x81\x81\xc0\x8d"
             "c",
             {"c"}},
        Case{"SurrogateDropped",
             "\xed\xa0\x80"
             "d",
             {"d"}},
        Case{"CutAtPause", "\xc3", {}}),
    CaseName);

// Modifiers are dropped: "1;5A", Ctrl+Up, arrives as plain Up. Home and End each have two tilde
// numbers, 1 and 7, 4 and 8, as terminals differ.
INSTANTIATE_TEST_SUITE_P(
    Cursor, KeyDecoderTable,
    testing::Values(
        Case{"CsiArrows",
             "\x1b[A\x1b[B\x1b[C\x1b[D",
             {keys::kUp, keys::kDown, keys::kRight, keys::kLeft}},
        Case{"Ss3Arrows",
             "\x1bOA\x1bOB\x1bOC\x1bOD",
             {keys::kUp, keys::kDown, keys::kRight, keys::kLeft}},
        Case{"ModifiedArrows", "\x1b[1;5A\x1b[1;2D\x1bO5B", {keys::kUp, keys::kLeft, keys::kDown}},
        Case{"HomeEndLetters",
             "\x1b[H\x1b[F\x1bOH\x1bOF",
             {keys::kHome, keys::kEnd, keys::kHome, keys::kEnd}},
        Case{"TildeKeys",
             "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~\x1b[7~\x1b[8~",
             {keys::kHome, keys::kIns, keys::kDel, keys::kEnd, keys::kPgUp, keys::kPgDn,
              keys::kHome, keys::kEnd}},
        Case{"ModifiedTilde", "\x1b[3;5~\x1b[5^", {keys::kDel, keys::kPgUp}}),
    CaseName);

// The tilde numbers skip 16: F5 is 15, F6 is 17 and F10 is 21. In the Linux console's form the
// second "[" lies in the range of final bytes; ending the sequence there would leave the "A"
// behind as a typed letter.
INSTANTIATE_TEST_SUITE_P(
    FunctionKeys, KeyDecoderTable,
    testing::Values(Case{"Ss3F1toF4",
                         "\x1bOP\x1bOQ\x1bOR\x1bOS",
                         {keys::F(1), keys::F(2), keys::F(3), keys::F(4)}},
                    Case{"VtF1toF5",
                         "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
                         {keys::F(1), keys::F(2), keys::F(3), keys::F(4), keys::F(5)}},
                    Case{"F6toF10",
                         "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
                         {keys::F(6), keys::F(7), keys::F(8), keys::F(9), keys::F(10)}},
                    Case{"LinuxF1toF5",
                         "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
                         {keys::F(1), keys::F(2), keys::F(3), keys::F(4), keys::F(5)}},
                    Case{"ModifiedF1", "\x1b[1;2P\x1bO2Q", {keys::F(1), keys::F(2)}},
                    Case{"F11F12Swallowed", "\x1b[23~\x1b[24~x", {"x"}},
                    Case{"AltF",
                         "\x1b"
                         "f\x1b"
                         "F",
                         {keys::kAltF, keys::kAltF}}),
    CaseName);

// In these sequences the letter is the character plus 0x40: "p" (0x70) is "0" (0x30), "j" (0x6A)
// is "*" (0x2A), and "M" (0x4D) is the carriage return of Enter.
INSTANTIATE_TEST_SUITE_P(
    Keypad, KeyDecoderTable,
    testing::Values(Case{"Digits", "\x1bOp\x1bOq\x1bOu\x1bOy", {"0", "1", "5", "9"}},
                    Case{"Signs", "\x1bOn\x1bOk\x1bOm\x1bOj\x1bOo", {".", "+", "-", "*", "/"}},
                    Case{"Enter", "\x1bOM", {keys::kEnter}},
                    // Outside keypad mode tmux sends the keypad's Enter as a line feed.
                    Case{"EnterAsLineFeed", "1\n2", {"1", keys::kEnter, "2"}}),
    CaseName);

// The letter after a swallowed sequence shows that the decoder is in step again and took neither
// too little nor too much. Alt with "ä" has to swallow both UTF-8 bytes. An Esc inside a sequence
// is the exception: it ends the old one and is kept as the start of the next.
INSTANTIATE_TEST_SUITE_P(
    Swallowed, KeyDecoderTable,
    testing::Values(Case{"UnknownCsi", "\x1b[Z\x1b[200~\x1b[99~x", {"x"}},
                    Case{"MouseAndReports",
                         "\x1b[<0;12;5M\x1b[?1;2c\x1b[12;40R"
                         "y",
                         {"y"}},
                    Case{"Intermediate",
                         "\x1b[1 q"
                         "z",
                         {"z"}},
                    Case{"OtherAlt",
                         "\x1b"
                         "a\x1b\r\x1bä"
                         "b",
                         {"b"}},
                    Case{"OverlongParameters",
                         "\x1b[111111111111111111111111111111111111A"
                         "c",
                         {"c"}},
                    // A control or non-ASCII byte breaks a sequence and goes with it.
                    Case{"BrokenByControl",
                         "\x1b[1\x03"
                         "d",
                         {"d"}},
                    Case{"BrokenByEscStartsNext", "\x1b[1\x1b[B", {keys::kDown}},
                    Case{"CutAtPause", "\x1b[1;5", {}},
                    Case{"UnknownSs3",
                         "\x1bOZ\x1bO"
                         "e",
                         {}}),
    CaseName);

// Esc is also the first byte of the sequences, so only the pause can tell the key from a
// beginning.
TEST(KeyDecoder, LoneEscOnlyAfterThePause) {
  KeyDecoder decoder;
  decoder.Feed("\x1b");
  EXPECT_FALSE(decoder.HasKey());
  EXPECT_TRUE(decoder.PendingLoneEsc());
  decoder.Flush();
  EXPECT_EQ(decoder.TakeKey(), keys::kEsc);
  EXPECT_FALSE(decoder.Pending());

  // Two Escs: the first is a key at once, the second waits for the pause.
  decoder.Feed("\x1b\x1b");
  EXPECT_EQ(decoder.TakeKey(), keys::kEsc);
  EXPECT_TRUE(decoder.PendingLoneEsc());
  // No Flush came in between, so the waiting Esc becomes the start of the Up sequence instead of a
  // second Esc key.
  decoder.Feed("[A");
  EXPECT_EQ(decoder.TakeKey(), keys::kUp);
  EXPECT_FALSE(decoder.HasKey());
}

TEST(KeyDecoder, SequenceSplitAcrossReads) {
  KeyDecoder decoder;
  std::string bytes = "\x1b[15~\x1bOA\xc3\xa4";
  // Ten calls of one byte each; the finished keys queue up in order until they are taken.
  for (char c : bytes) decoder.Feed(std::string_view(&c, 1));
  EXPECT_EQ(decoder.TakeKey(), keys::F(5));
  EXPECT_EQ(decoder.TakeKey(), keys::kUp);
  EXPECT_EQ(decoder.TakeKey(), KeyCode("ä"_cp));
  EXPECT_FALSE(decoder.HasKey());
  // An unfinished sequence is not a lone Esc: the console gives it longer.
  decoder.Feed("\x1b[");
  EXPECT_TRUE(decoder.Pending());
  EXPECT_FALSE(decoder.PendingLoneEsc());
}

// Whatever arrives, a key is one byte (never a control code other than the four) or an
// extended key of the known set.
TEST(KeyDecoder, ArbitraryBytesGiveOnlyWellFormedKeys) {
  std::string bytes;
  // A fixed seed gives the same stream on each run, so a failure can be repeated. The unsigned
  // arithmetic wraps by definition.
  unsigned state = 12345;
  for (int i = 0; i < 200000; ++i) {
    state = state * 1103515245u + 12345u;
    // Taken from the middle of the state, as the low bits of such a generator repeat after a short
    // period.
    unsigned r = (state >> 16) & 0xFF;
    // Lean towards the bytes that make up sequences.
    const char favourites[] = "\x1b[O;0123456789~ABCDPQRSpyHF\xc3\xa4";
    // Half the draws pick a favourite, with sizeof less 1 leaving out the terminating zero; the
    // others are the bytes 0x80 to 0xFF.
    bytes.push_back(r < 128 ? favourites[r % (sizeof(favourites) - 1)] : static_cast<char>(r));
  }
  for (const KeyCode& key : Decode(bytes)) {
    ASSERT_TRUE(key.size() == 1 || key.size() == 2);
    auto b = static_cast<unsigned char>(key[0]);
    if (key.size() == 2) {
      ASSERT_EQ(b, 0);
      auto scan = static_cast<unsigned char>(key[1]);
      // PC scan codes: 59 to 68 are F1 to F10, 0x21 is Alt+F, and 0x47 to 0x53 are the cursor
      // block without the keypad's minus, 5 and plus.
      bool known = (scan >= 59 && scan <= 68) || scan == 0x21 || scan == 0x47 ||
                   (scan >= 0x48 && scan <= 0x53 && scan != 0x4A && scan != 0x4C && scan != 0x4E);
      ASSERT_TRUE(known) << int(scan);
    } else {
      ASSERT_TRUE(b >= 0x20 || b == 8 || b == 9 || b == 13 || b == 27) << int(b);
      ASSERT_NE(b, 0x7F);
    }
  }
}

}  // namespace
