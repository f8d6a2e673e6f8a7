#include "platform/terminal_text.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(TerminalTextTest, ControlCharactersAreEscapedEverythingElsePasses) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"MAI94.SAL", "MAI94.SAL"},
      {"C:\\DATEN\\M\xC3\x84RZ.SAL", "C:\\DATEN\\M\xC3\x84RZ.SAL"},  // Ä as UTF-8
      {"a\x1b]0;title\x07z", "a\\x1B]0;title\\x07z"},                // an OSC sequence
      {"tab\tnew\nline\r", "tab\\x09new\\x0Aline\\x0D"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"del\x7f", "del\\x7F"},
      {"c1 \xC2\x9B"
       "31m",
       "c1 \\xC2\\x9B31m"},  // CSI as a UTF-8 C1 control
      {"raw \x9b"
       "31m",
       "raw \\x9B31m"},                    // and as a lone byte
      {"cut \xE2\x82", "cut \\xE2\\x82"},  // a sequence that ends early
      {"overlong \xC0\xAF", "overlong \\xC0\\xAF"},
      {"\xE2\x82\xAC \xF0\x9F\x98\x80", "\xE2\x82\xAC \xF0\x9F\x98\x80"},  // € and an emoji
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeControls(c.in), c.out) << c.out;
}

TEST(TerminalTextTest, TheTerminalBufferKeepsLineEndsAndTabsAndNeverCutsACharacter) {
  std::ostringstream to;
  {
    TerminalTextBuffer buffer(to);
    std::ostream shown(&buffer);
    shown << "a;\x1b]0;pwned\x07;b\r\n"
          << "tab\there\n";
    shown << "\xC3";  // the first byte of an Ä: held back until its line is complete
    EXPECT_EQ(to.str(), "a;\\x1B]0;pwned\\x07;b\r\ntab\there\n");
    shown << "\x84 cr\rback\n"
          << "no line end";
  }
  EXPECT_EQ(to.str(), "a;\\x1B]0;pwned\\x07;b\r\ntab\there\n\xC3\x84 cr\\x0Dback\nno line end");
}

}  // namespace
