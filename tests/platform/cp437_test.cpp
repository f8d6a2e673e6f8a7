/*
 * Checks the conversion between UTF-8 and code page 437, and how the text screen stores characters
 * and colours.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/cp437.h"
#include "platform/terminal/text_screen.h"

TEST(Cp437, LiteralsConvertAtCompileTime) {
  // As UTF-8 the word takes five bytes, so a literal left unconverted would stop the build.
  static_assert("März"_cp.size() == 4);
  EXPECT_EQ("März"_cp, std::string_view("M\x84rz"));
  EXPECT_EQ("ÄÖÜäöüß°²µ"_cp, std::string_view("\x8E\x99\x9A\x84\x94\x81\xE1\xF8\xFD\xE6"));
  EXPECT_EQ("─┼═║█▀▄▒"_cp, std::string_view("\xC4\xC5\xCD\xBA\xDB\xDF\xDC\xB1"));
  EXPECT_EQ("ⁿ"_cp, std::string_view("\xFC"));
}

TEST(Cp437, EveryByteHasItsOwnGlyphAndComesBack) {
  std::set<std::string> glyphs;
  for (int b = 1; b < 256; ++b) {
    if (b == 0x20) continue;
    std::string utf8 = cp437::GlyphUtf8(static_cast<unsigned char>(b));
    glyphs.insert(utf8);
    // No control character ever reaches the terminal.
    for (unsigned char c : utf8) EXPECT_FALSE(c < 0x20 || c == 0x7F) << b;
    EXPECT_EQ(cp437::FromUtf8(utf8), std::string(1, static_cast<char>(b))) << b;
  }
  // Bytes 1 to 255 without the blank make 254. The set drops duplicates, so the full count shows
  // that no two bytes share a glyph.
  EXPECT_EQ(glyphs.size(), 254u);
  EXPECT_EQ(cp437::GlyphUtf8(24), "↑");
  EXPECT_EQ(cp437::GlyphUtf8(25), "↓");
  EXPECT_EQ(cp437::FromUtf8("a€b"), "ab");  // no code page 437 form: dropped
}

TEST(TextScreen, WritingClipsAtColumn80AndNeverWraps) {
  TextScreen s;
  s.currentAttr = MakeAttribute(15, 1);
  s.cursorRow = 25;
  s.cursorCol = 78;
  // Only a, b and c fit into columns 78 to 80; the rest is dropped and the cursor rests at 81,
  // just past the edge.
  s.Write("abcdef");
  EXPECT_EQ(s.At(25, 78).ch, 'a');
  EXPECT_EQ(s.At(25, 80).ch, 'c');
  EXPECT_EQ(s.At(25, 80).attr, 0x1F);
  EXPECT_EQ(s.At(1, 1).ch, ' ');  // nothing scrolled or wrapped
  EXPECT_EQ(s.cursorCol, 81);
}

TEST(TextScreen, AttributesFollowTheDosRules) {
  // Foreground 31 is 16 + 15: the 16 becomes the blink bit 0x80, and background 4 moves up to
  // 0x40.
  EXPECT_EQ(MakeAttribute(31, 4), 0x80 | 0x40 | 0x0F);  // blinking bright white on red
  EXPECT_EQ(MakeAttribute(15, 15), 0x7F);                // background 15 acts as 7
  EXPECT_EQ(MakeAttribute(0, 0), 0x00);
}
