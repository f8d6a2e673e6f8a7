#include "screen/layouts.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"
#include "support/golden_screen.h"
#include "support/test_console.h"

namespace {

const Date kToday{7, 3, 1994};

const char* const kMainScreen = &R"(
 V.1.5s                                                       Datum: 07.03.1994

      ████████┐
      ██┌─────┘         ██┐     ██┐ ██┐
      ██│               ██│     ██│ └─┘
      ████████┐ ██████┐ ██│ ██████│ ██┐ ████████┐ ██████┐ █████┐ ██████┐
      └─────██│ └───██│ ██│ ██┌─██│ ██│ ██┐██┐██│ ██┌─██│ ██┌──┘ └───██│
            ██│ ██│ ██│ ██│ ██│ ██│ ██│ ██│██│██│ ██│ ██│ ██│    ██│ ██│
      ████████│ ██████│ ██│ ██████│ ██│ ██│██│██│ ██████│ ██│    ██████│
      └───────┘ └─────┘ └─┘ └─────┘ └─┘ └───────┘ └─────┘ └─┘    └─────┘
▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─█▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─█                                      █▒▒┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─█                                      █▒▒┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─█                                      █▒▒┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─█                                      █▒▒┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─█                                      █▒▒┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─█                                      █▒▒┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─█                                      █▒▒┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─█                                      █▒▒┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─█                                      █▒▒┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─█▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█▒▒┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
)"[1];

const char* const kLedgerScreen = &R"(
██████████████████████████ S A L D I M O R A  V.1.5s ██████████████████████████
▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀
█▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█
█  Konto :                                                 Datum: 07.03.1994  █
█═════════════════════════════════════════════════════════════════════════════█
█  Seite:      Monat:            Jahr:         Anfangsbestand:                █
█▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█
╔═════╤═══════════╤═══════════╤════════════╤═════╤════════════════════════════╗
║  Nr.│ Einnahmen │  Ausgaben │   Bestand  │ Dat.│           Text             ║
╟─────┼───────────┼───────────┼────────────┼─────┼────────────────────────────╢
║     │           │           │            │     │                            ║
║     │           │           │            │     │                            ║
║     │           │           │            │     │                            ║
║     │           │           │            │     │                            ║
║     │           │           │            │     │                            ║
╚═════╧═══════════╧═══════════╧════════════╧═════╧════════════════════════════╝
█▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█
█                                                                             █
█                                                                             █
█                                                                             █
█                                                                             █
█                                                                             █
█▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█


)"[1];

const char* const kTitleScreen = &R"(
   Vorhandenen Monat laden                                   Datum: 07.03.1994
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀
)"[1];

class LayoutsTest : public ::testing::Test {
 protected:
  TestConsole console;
  Screen s{console};
  int Attr(int row, int col) const { return s.text.At(row, col).attr; }
};

TEST_F(LayoutsTest, DateTextHasTwoDigitDayAndMonth) {
  EXPECT_EQ(DateText(kToday), "Datum: 07.03.1994");
  EXPECT_EQ(DateText(Date{31, 12, 2024}), "Datum: 31.12.2024");
}

TEST_F(LayoutsTest, MainScreenGoldenAndColours) {
  s.SetPalette(1);
  s.text.cursorVisible = true;
  DrawMainScreen(s, "V.1.5s", kToday);
  EXPECT_EQ(ScreenLines(s.text), kMainScreen);
  EXPECT_FALSE(s.text.cursorVisible);
  EXPECT_EQ(Attr(1, 1), 0x1F);
  EXPECT_EQ(Attr(1, 79), 0x1F);
  EXPECT_EQ(Attr(1, 80), 0x1F);
  EXPECT_EQ(Attr(2, 40), 0x74);  // cleared in red on white
  EXPECT_EQ(Attr(6, 7), 0x74);   // banner
  EXPECT_EQ(Attr(11, 1), 0x70);
  EXPECT_EQ(Attr(12, 1), 0x30);  // grid
  EXPECT_EQ(Attr(25, 80), 0x30);
  EXPECT_EQ(Attr(13, 20), 0x1E);  // menu box
  EXPECT_EQ(Attr(18, 40), 0x1E);
  EXPECT_EQ(Attr(14, 60), 0x00);  // its shadow
  EXPECT_EQ(Attr(24, 22), 0x00);
  EXPECT_EQ(Attr(13, 60), 0x30);

  s.SetPalette(0);
  DrawMainScreen(s, "V.1.5s", kToday);
  EXPECT_EQ(ScreenLines(s.text), kMainScreen);
  EXPECT_EQ(Attr(1, 1), 0x0F);  // bright white on black title bar
  EXPECT_EQ(Attr(6, 7), 0x70);  // black on light grey
  EXPECT_EQ(Attr(12, 1), 0x70);
  EXPECT_EQ(Attr(18, 40), 0x0F);  // menu box bright white on black
  EXPECT_EQ(Attr(14, 61), 0x07);  // shaded shadow
}

TEST_F(LayoutsTest, BannerKeepsItsRows) {
  s.SetPalette(1);
  DrawMainScreen(s, "V.1.5s", kToday);
  auto rowHas = [&](int row, std::uint8_t ch) {
    for (int c = 1; c <= SCREEN_COLS; ++c)
      if (s.ReadScreenChar(row, c) == ch) return true;
    return false;
  };
  for (int r = 3; r <= 10; ++r) {
    std::string row = s.text.RowUtf8(r);
    EXPECT_EQ(row.substr(0, 6), "      ") << r;
    int last = 0;
    for (int c = 1; c <= SCREEN_COLS; ++c)
      if (s.ReadScreenChar(r, c) != ' ') last = c;
    EXPECT_LE(last, 75) << r;
    EXPECT_EQ(rowHas(r, 0xDB), r <= 9) << r;  // row 10 holds only the outline
  }
  // Only the capital reaches row 3; lower case starts on row 6, ascenders on row 4.
  for (int c = 16; c <= 80; ++c) EXPECT_EQ(s.ReadScreenChar(3, c), ' ') << c;
  EXPECT_FALSE(rowHas(2, 0xDB));
}

TEST_F(LayoutsTest, LedgerScreenGoldenAndColours) {
  s.SetPalette(1);
  s.PrintAt(25, 1, std::string(80, 'x'), 15, 4);
  DrawLedgerScreen(s, "V.1.5s", kToday);
  EXPECT_EQ(ScreenLines(s.text), kLedgerScreen);
  EXPECT_EQ(s.text.RowUtf8(1).substr(26 * 3, 1), " ");  // title starts in column 27
  EXPECT_EQ(Attr(1, 1), 0x64);
  EXPECT_EQ(Attr(1, 27), 0x4F);
  EXPECT_EQ(Attr(2, 1), 0x0E);
  EXPECT_EQ(Attr(3, 1), 0x17);
  EXPECT_EQ(Attr(4, 4), 0x1F);
  EXPECT_EQ(Attr(4, 76), 0x1F);
  EXPECT_EQ(Attr(5, 2), 0x17);
  EXPECT_EQ(Attr(6, 48), 0x1F);
  EXPECT_EQ(Attr(9, 10), 0x0E);
  EXPECT_EQ(Attr(20, 40), 0x47);
  EXPECT_EQ(Attr(24, 1), 0x2F);
  EXPECT_EQ(Attr(24, 79), 0x2F);
  for (int r = 1; r <= SCREEN_ROWS; ++r) EXPECT_EQ(s.text.At(r, 80), (Cell{' ', 0x07})) << r;
  for (int c = 1; c <= SCREEN_COLS; ++c) EXPECT_EQ(s.text.At(25, c), (Cell{' ', 0x07})) << c;
}

TEST_F(LayoutsTest, TitleScreenGoldenCoversEveryCell) {
  s.SetPalette(1);
  for (int r = 1; r <= SCREEN_ROWS; ++r) s.PrintAt(r, 1, std::string(80, 'x'), 15, 4);
  DrawTitleScreen(s, "Vorhandenen Monat laden", s.palette.blue, kToday);
  EXPECT_EQ(ScreenLines(s.text), kTitleScreen);
  EXPECT_EQ(Attr(1, 1), 0x10);
  EXPECT_EQ(Attr(1, 4), 0x1F);
  EXPECT_EQ(Attr(1, 78), 0x1F);
  EXPECT_EQ(Attr(1, 80), 0x10);
  EXPECT_EQ(Attr(2, 1), 0x30);
  EXPECT_EQ(Attr(25, 1), 0x01);

  // A long title runs under the date.
  DrawTitleScreen(s, std::string(70, 'T'), s.palette.red, kToday);
  EXPECT_EQ(s.text.RowUtf8(1).substr(61, 17), "Datum: 07.03.1994");
  EXPECT_EQ(s.ReadScreenChar(1, 61), 'T');
}

}  // namespace
