/*
 * These tests open the key help window over a screen and check what is shown while it waits, and
 * that the screen is put back afterwards. Keys are queued before ShowKeyHelp is called, because it
 * returns only after Esc. The console's copy of the last screen shown gives the open window, while
 * the screen object itself gives the state after closing. One test samples cells in colour over
 * the ledger, the other compares the whole picture in monochrome.
 */
#include "screen/help_window.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"
#include "screen/layouts.h"
#include "support/golden_screen.h"
#include "support/test_console.h"

namespace {

// The raw string begins with a line break so that the picture starts at the left margin; taking
// the address of element 1 skips it. Row 6 holds the upper frame and row 23 the lower one.
const char* const kHelpWindow = &R"(





   █▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀ Die Tastenbelegung ▀▀▀▀▀▀▀▀▀▀▀▀▀▀█
   █                                                 █▒▒
   █ F1..............: Dieses Hilfefenster           █▒▒
   █ Esc.............: Beendet das Buchen            █▒▒
   █ + Taste.........: Einnahmenbuchung              █▒▒
   █ - Taste.........: Ausgabenbuchung               █▒▒
   █ Pfeil auf.......: Eine Zeile aufwärts blättern  █▒▒
   █ Pfeil ab........: Eine Zeile abwärts blättern   █▒▒
   █ Seite auf [PgUp]: Eine Seite aufwärts blättern  █▒▒
   █ Seite ab  [PgDn]: Eine Seite abwärts blättern   █▒▒
   █ Einfg [Ins].....: Eine Buchung einfügen         █▒▒
   █ Entf [Del]......: Eine Buchung entfernem        █▒▒
   █                                                 █▒▒
   █ Wenn sich der Cursor in der Textspalte befindet,█▒▒
   █     bringt die Tastenkombination Alt+F das      █▒▒
   █       Funktionstastenmenü auf den Schirm.       █▒▒
   █                                                 █▒▒
   █▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄ Zurück mit Esc ▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█▒▒
     ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒

)"[1];

// Its colours in monochrome: frame and keys bright white on black, the titles black on light
// grey, the shadow and the rest light grey on black.
const char* const kHelpWindowMonochrome = &R"(
................................................................................
................................................................................
................................................................................
................................................................................
................................................................................
...BBBBBBBBBBBBBBBBWWWWWWWWWWWWWWWWWWWWBBBBBBBBBBBBBBB..........................
...BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB..........................
...BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB..........................
...BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB..........................
...BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB..........................
...BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB..........................
...BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB..........................
...BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB..........................
...BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB..........................
...BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB..........................
...BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB..........................
...BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB..........................
...BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB..........................
...BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB..........................
...BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB..........................
...BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB..........................
...BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB..........................
...BBBBBBBBBBBBBBBBBBWWWWWWWWWWWWWWWWBBBBBBBBBBBBBBBBB..........................
................................................................................
................................................................................
)"[1];

// The screen is constructed from the console, so the console has to be declared first.
class HelpWindowTest : public ::testing::Test {
 protected:
  TestConsole console;
  Screen s{console};
};

TEST_F(HelpWindowTest, ShowsKeysUntilEscAndRestoresTheScreen) {
  s.SetPalette(1);
  DrawLedgerScreen(s, "V.1.5s", Date{7, 3, 1994});
  // A full copy, taken before the window opens, to compare with afterwards.
  TextScreen before = s.text;
  // F1, Enter and x must be passed over; Esc closes the window.
  console.Press({keys::F(1), keys::kEnter, "x", keys::kEsc});
  ShowKeyHelp(s);
  // One wait for each of the four keys: the three without meaning do not end the loop.
  EXPECT_EQ(console.waits, 4);
  EXPECT_TRUE(console.script.empty());
  EXPECT_EQ(s.windowLevel, 0);
  // Stops at the first differing row instead of reporting all that follow.
  for (int r = 1; r <= SCREEN_ROWS; ++r) ASSERT_EQ(s.text.RowCells(r), before.RowCells(r)) << r;

  // What was shown while waiting for Esc, over the booking screen.
  const TextScreen& shown = console.lastShown;
  // The window begins in column 4, so these cells beside it keep the ledger screen.
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(shown.At(8, c), before.At(8, c)) << c;
  EXPECT_EQ(shown.At(6, 20).attr, 0x30);  // title black on cyan
  EXPECT_EQ(shown.At(23, 22).attr, 0x30);
  EXPECT_EQ(shown.At(8, 6).attr, 0x1F);
  EXPECT_EQ(shown.At(12, 4).attr, 0x1E);  // frame yellow on blue
  // The shadow is shifted two columns right and one row down: it fills columns 55 and 56 beside
  // the window and begins in column 6 of row 24, so column 5 there is unchanged. With attribute
  // 0x00 its shading is black on black.
  EXPECT_EQ(shown.At(12, 55), (Cell{0xB1, 0x00}));
  EXPECT_EQ(shown.At(24, 6), (Cell{0xB1, 0x00}));
  EXPECT_EQ(shown.At(24, 5), before.At(24, 5));
}

TEST_F(HelpWindowTest, GoldenWindowInMonochrome) {
  s.SetPalette(0);
  // The clear below uses these colours, which gives the cells around the window the attribute
  // 0x07.
  s.SetColours(7, 0);
  s.ClearScreen();
  console.Press({keys::kEsc});
  ShowKeyHelp(s);
  EXPECT_EQ(ScreenLines(console.lastShown), kHelpWindow);
  // The shadow has the same attribute as the background here and shows as dots, so its shading is
  // checked through the picture and the cell below.
  EXPECT_EQ(AttributeLines(console.lastShown, {{'B', 0x0F}, {'W', 0x70}, {'.', 0x07}}),
            kHelpWindowMonochrome);
  EXPECT_EQ(console.lastShown.At(15, 56), (Cell{0xB1, 0x07}));
  // A blank screen gives 25 bare line ends, since trailing blanks are dropped from each row. It
  // shows that the window is gone.
  EXPECT_EQ(ScreenLines(s.text), std::string(25, '\n'));
}

}  // namespace
