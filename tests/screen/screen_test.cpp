/*
 * Drives a Screen through a scripted console and reads the results back from its grid of character
 * cells. Rows and columns count from 1, and colours are checked as one attribute byte with the
 * background in the high half. The tests go from single prints and key reading to framed windows
 * with shadows, then to stacked windows that save the cells they cover and put them back on
 * closing, newest first. List pages and list rows are checked inside such windows.
 */
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"
#include "support/test_console.h"

namespace {

class ScreenTest : public ::testing::Test {
 protected:
  TestConsole console;
  Screen s{console};

  // Both end columns are included. Glyphs come out as UTF-8, so one cell may give several bytes
  // and the result compares directly with literals here.
  std::string Text(int row, int from, int to) const {
    std::string out;
    for (int c = from; c <= to; ++c) out += cp437::GlyphUtf8(s.text.At(row, c).ch);
    return out;
  }
  int Attr(int row, int col) const { return s.text.At(row, col).attr; }

  // A screen where every cell differs from its neighbours in character and colour.
  void FillPattern() {
    // One step right moves the letter by 1 and the attribute by 5, one step down by 7 and 13, so a
    // shifted cell shows up. Cell (1,1) gets 'A' + 8 = 'I' and attribute 18.
    for (int r = 1; r <= SCREEN_ROWS; ++r)
      for (int c = 1; c <= SCREEN_COLS; ++c)
        s.text.Put(r, c,
                   Cell{static_cast<std::uint8_t>('A' + (r * 7 + c) % 26),
                        static_cast<std::uint8_t>((r * 13 + c * 5) % 256)});
  }
};

// The expected start is left + (right - left + 1 - length) / 2. Length 48 in 4..54 gives 5.5 and
// goes up to 6, while length 38 gives 10.5 and goes down to 10.
TEST_F(ScreenTest, PrintCentredRoundsHalvesToEven) {
  struct Case {
    int left, right, length, startCol;
  } cases[] = {
      {1, 80, 27, 28},  // 27.5
      {1, 80, 28, 27},  // exact
      {4, 54, 48, 6},   // 5.5
      {4, 54, 38, 10},  // 10.5
      {4, 54, 20, 20},  // title over a 51-wide window: 19.5
      {4, 54, 16, 22},  // 21.5
      {10, 14, 9, 8},   // wider than the range: 7.5 starts left of it
      {10, 14, 8, 8},   // 8.5
  };
  for (const auto& c : cases) {
    s.ClearScreen();
    s.PrintCentred(5, c.left, c.right, std::string(static_cast<std::size_t>(c.length), 'x'), 7, 0);
    EXPECT_EQ(s.ReadScreenChar(5, c.startCol), 'x')
        << c.left << ".." << c.right << " n=" << c.length;
    EXPECT_EQ(s.ReadScreenChar(5, c.startCol - 1), ' ')
        << c.left << ".." << c.right << " n=" << c.length;
  }
}

TEST_F(ScreenTest, PrintAtSetsAttributesCursorAndClips) {
  s.text.cursorVisible = true;
  // Foreground 31 is 16 + 15: the 16 becomes bit 7 of the attribute, the 15 stays in the low half,
  // and background 4 adds 0x40.
  s.PrintAt(3, 10, "Hi", 31, 4);
  EXPECT_EQ(Attr(3, 10), 0xCF);  // blink, red background, bright white
  EXPECT_EQ(s.text.currentAttr, 0xCF);
  EXPECT_FALSE(s.text.cursorVisible);
  EXPECT_EQ(s.text.cursorRow, 3);
  EXPECT_EQ(s.text.cursorCol, 12);

  s.PrintAt(4, 1, "x", 15, 15);  // background 15 acts as 7
  EXPECT_EQ(Attr(4, 1), 0x7F);

  // Arrows (bytes 24, 25) are glyphs; the end of row 25 neither wraps nor scrolls.
  s.PrintAt(25, 78, "\x18\x19zz", 7, 0);
  EXPECT_EQ(Text(25, 78, 80), "↑↓z");
  EXPECT_EQ(Text(1, 1, 1), " ");
  EXPECT_EQ(s.ReadScreenChar(24, 1), ' ');
}

TEST_F(ScreenTest, WaitKeyIgnoresOtherKeysAndGivesPosition) {
  console.Press({"x", keys::F(1), "n"});
  EXPECT_EQ(s.WaitKey("JjNn"), 4);
  EXPECT_TRUE(console.script.empty());

  console.Press({"a", keys::kEnter, keys::kEsc});
  EXPECT_EQ(s.WaitKey(keys::kEsc), 1);

  // An extended key matches as a whole: F1 is found, its scan-code byte alone is not.
  console.Press({";", keys::F(1)});
  EXPECT_EQ(s.WaitKey("123" + keys::F(1)), 4);
  EXPECT_TRUE(console.script.empty());
  console.Press({"H", keys::kUp});
  // Positions count bytes: x is 1, the two bytes of Down are 2 and 3, so Up begins at 4. The plain
  // H must not match the second byte of Up.
  EXPECT_EQ(s.WaitKey("x" + keys::kDown + keys::kUp), 4);
  EXPECT_TRUE(console.script.empty());
}

TEST_F(ScreenTest, DiscardTypedAheadDrainsPollOnly) {
  console.typedAhead = {"a", keys::kDown, "b"};
  console.Press(keys::kEnter);
  // Only keys that polling delivers are dropped. The scripted Enter belongs to a waiting read and
  // must still be there afterwards.
  s.DiscardTypedAhead();
  EXPECT_TRUE(console.typedAhead.empty());
  EXPECT_EQ(console.script.size(), 1u);
  EXPECT_EQ(s.PollKey(), "");
}

TEST_F(ScreenTest, PaletteColourAndMonochrome) {
  s.SetPalette(0);
  EXPECT_EQ(s.palette.magenta, 0);
  EXPECT_EQ(s.palette.cyan, 7);
  EXPECT_EQ(s.palette.brown, 7);
  EXPECT_EQ(s.palette.grey, 7);
  EXPECT_EQ(s.palette.lightBlue, 15);
  EXPECT_EQ(s.palette.yellow, 15);
  EXPECT_EQ(s.palette.shadow, -2);
  // Five rows from row 5 end at row 9, so row 10, checked below, is shadow. Magenta is 0 here,
  // which makes the background black.
  s.OpenWindow(5, 5, 5, 20, s.palette.brightWhite, s.palette.magenta, FRAME_HALF_SIDES,
               s.palette.shadow);
  EXPECT_EQ(Attr(6, 6), 0x0F);   // bright white on black
  EXPECT_EQ(Attr(10, 8), 0x07);  // the shadow shows light grey
  s.CloseWindow();

  s.SetPalette(1);
  const int16_t* slot = &s.palette.black;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(slot[i], i);
  EXPECT_EQ(s.palette.shadow, 2);
}

TEST_F(ScreenTest, FrameStyleThreeAndShadowCells) {
  // Arguments start with top, left, height and width: rows 6 to 6 + 18 - 1 = 23, columns 4 to 4 +
  // 51 - 1 = 54.
  s.DrawWindow(6, 4, 18, 51, 14, 1, FRAME_HALF_SIDES, SHADOW_RIGHT);
  for (int c = 5; c <= 53; ++c) ASSERT_EQ(s.ReadScreenChar(6, c), 0xDF) << c;
  for (int c = 5; c <= 53; ++c) ASSERT_EQ(s.ReadScreenChar(23, c), 0xDC) << c;
  for (int r = 6; r <= 23; ++r) {
    ASSERT_EQ(s.ReadScreenChar(r, 4), 0xDB) << r;
    ASSERT_EQ(s.ReadScreenChar(r, 54), 0xDB) << r;
  }
  EXPECT_EQ(Text(12, 5, 53), std::string(49, ' '));
  EXPECT_EQ(Attr(12, 20), 0x1E);
  // Shadow: columns 55-56 from row 7 to 23, row 24 from column 6 to 56, solid black.
  for (int r = 7; r <= 23; ++r)
    for (int c : {55, 56}) {
      ASSERT_EQ(s.ReadScreenChar(r, c), 0xB1);
      ASSERT_EQ(Attr(r, c), 0x00);
    }
  for (int c = 6; c <= 56; ++c) ASSERT_EQ(s.ReadScreenChar(24, c), 0xB1) << c;
  EXPECT_EQ(s.ReadScreenChar(6, 55), ' ');
  EXPECT_EQ(s.ReadScreenChar(24, 5), ' ');
  EXPECT_EQ(s.ReadScreenChar(24, 57), ' ');
  EXPECT_FALSE(s.text.cursorVisible);
  EXPECT_EQ(s.text.currentAttr, 0x00);  // the shadow's colours were the last used
}

TEST_F(ScreenTest, FrameStylesGlyphs) {
  struct Case {
    int style;
    std::uint8_t topRow, bottomRow, side;
  } cases[] = {
      {1, 0xDF, 0xDC, ' '},  {2, 0xDB, 0xDB, ' '}, {3, 0xDF, 0xDC, 0xDB},
      {4, 0xDB, 0xDB, 0xDB}, {7, ' ', ' ', ' '},
  };
  for (const auto& c : cases) {
    // The pattern holds only letters, so a blank found in the frame or inside was written by
    // DrawWindow.
    FillPattern();
    s.DrawWindow(2, 2, 4, 6, 7, 0, static_cast<FrameStyle>(c.style), SHADOW_NONE);
    EXPECT_EQ(s.ReadScreenChar(2, 4), c.topRow) << c.style;
    EXPECT_EQ(s.ReadScreenChar(5, 4), c.bottomRow) << c.style;
    EXPECT_EQ(s.ReadScreenChar(3, 2), c.side) << c.style;
    EXPECT_EQ(s.ReadScreenChar(3, 7), c.side) << c.style;
    EXPECT_EQ(s.ReadScreenChar(3, 4), ' ') << c.style;
  }
}

TEST_F(ScreenTest, SmallWindowDrawsOnlyItsShadow) {
  FillPattern();
  Cell inside = s.text.At(3, 3);
  // A height of 2 leaves the window's area untouched, yet the shadow is still placed by its size:
  // column 13 is 3 + 10, row 5 is 3 + 2.
  s.DrawWindow(3, 3, 2, 10, 7, 1, FRAME_HALF_SIDES, SHADOW_RIGHT_GREY);
  EXPECT_EQ(s.text.At(3, 3), inside);
  EXPECT_EQ(s.ReadScreenChar(4, 13), 0xB1);
  EXPECT_EQ(Attr(4, 13), 0x07);
  EXPECT_EQ(s.ReadScreenChar(5, 5), 0xB1);
}

TEST_F(ScreenTest, CloseRestoresEveryCellUnderWindowAndShadow) {
  for (int shadow : {2, -2, 1, -1, 0, 5}) {
    FillPattern();
    s.PrintAt(1, 1, "", 3, 5);
    TextScreen before = s.text;
    s.OpenWindow(6, 10, 8, 30, 15, 5, FRAME_HALF_SIDES, static_cast<Shadow>(shadow));
    EXPECT_NE(s.text, before) << shadow;
    EXPECT_EQ(s.windowLevel, 1);
    s.CloseWindow();
    EXPECT_EQ(s.windowLevel, 0);
    // Cursor and colours are left where drawing put them; every cell is as before.
    for (int r = 1; r <= SCREEN_ROWS; ++r)
      ASSERT_EQ(s.text.RowCells(r), before.RowCells(r)) << "shadow " << shadow << " row " << r;
  }
}

TEST_F(ScreenTest, SavedRectangleFollowsTheShadow) {
  // Saved rows are indexed from the window's top, so index 8 is screen row 14, just below its
  // eight rows. A shadow adds two columns: on the right they widen the rectangle, on the left they
  // also move its start to column 8.
  struct Case {
    int shadow, left, width;  // saved rectangle of a window at column 10, 30 wide
  } cases[] = {{1, 8, 32}, {-1, 8, 32}, {2, 10, 32}, {0, 10, 30}};
  for (const auto& c : cases) {
    s.OpenWindow(6, 10, 8, 30, 15, 5, FRAME_HALF_SIDES, static_cast<Shadow>(c.shadow));
    const WindowEntry& w = s.windows[0];
    EXPECT_EQ(w.savedRows[0].size(), static_cast<std::size_t>(c.width)) << c.shadow;
    // Row below the window is saved only with a shadow.
    EXPECT_EQ(w.savedRows[8].size(), c.shadow == 0 ? 0u : static_cast<std::size_t>(c.width))
        << c.shadow;
    s.CloseWindow();
    // Rows saved by an earlier case must not linger, since the last case expects index 8 to be
    // empty.
    s.windows[0].savedRows.fill({});
  }
  // Saved row k holds exactly the cells of that stretch of screen.
  FillPattern();
  s.OpenWindow(6, 10, 8, 30, 15, 5, FRAME_HALF_SIDES, SHADOW_LEFT);
  // Drawing the same pattern again wipes the window off, so the screen shows once more what the
  // open saved. Index 2 is row 8, and the left shadow moves the start to column 8.
  FillPattern();
  const auto& row3 = s.windows[0].savedRows[2];
  for (int i = 0; i < 32; ++i) ASSERT_EQ(row3[static_cast<std::size_t>(i)], s.text.At(8, 8 + i));
  s.CloseWindow();
}

TEST_F(ScreenTest, NestedWindowsCloseInOrder) {
  FillPattern();
  TextScreen before = s.text;
  s.OpenWindow(3, 5, 10, 40, 15, 1, FRAME_HALF_SIDES, SHADOW_RIGHT);
  TextScreen withFirst = s.text;
  // Overlaps the first window in rows 6 to 12 from column 20 on, so closing it must bring back
  // part of that window, not the pattern.
  s.OpenWindow(6, 20, 10, 40, 14, 4, FRAME_HALF_SIDES, SHADOW_RIGHT_GREY);
  s.CloseWindow();
  for (int r = 1; r <= SCREEN_ROWS; ++r) ASSERT_EQ(s.text.RowCells(r), withFirst.RowCells(r)) << r;
  s.CloseWindow();
  for (int r = 1; r <= SCREEN_ROWS; ++r) ASSERT_EQ(s.text.RowCells(r), before.RowCells(r)) << r;
}

// A refused open still needs its own close. windowLevel stays at MAX_WINDOWS, so the refusal has
// to be remembered apart from it; otherwise the first close would take away the second window, and
// the third would find none left.
TEST_F(ScreenTest, OpeningBeyondTheStackIsRefusedAndStaysPaired) {
  FillPattern();
  TextScreen before = s.text;
  s.OpenWindow(2, 2, 5, 20, 15, 1, FRAME_HALF_SIDES, SHADOW_RIGHT);
  s.OpenWindow(4, 10, 5, 20, 15, 2, FRAME_HALF_SIDES, SHADOW_RIGHT);
  TextScreen withTwo = s.text;
  s.OpenWindow(8, 30, 5, 20, 15, 3, FRAME_HALF_SIDES, SHADOW_RIGHT);  // no room: nothing is drawn
  EXPECT_EQ(s.text.Utf8(), withTwo.Utf8());
  EXPECT_EQ(s.windowLevel, MAX_WINDOWS);
  s.CloseWindow();  // pairs with the refused open
  EXPECT_EQ(s.text.Utf8(), withTwo.Utf8());
  s.CloseWindow();
  s.CloseWindow();
  EXPECT_EQ(s.windowLevel, 0);
  for (int r = 1; r <= SCREEN_ROWS; ++r) ASSERT_EQ(s.text.RowCells(r), before.RowCells(r)) << r;
}

TEST_F(ScreenTest, CloseWithNoWindowPrintsMessageAndLineEnd) {
  // An empty text changes no cell but sets the cursor and colours, here 14 on 1 = 0x1E, and the
  // message then starts from that spot.
  s.PrintAt(10, 5, "", 14, 1);
  s.CloseWindow();
  EXPECT_EQ(Text(10, 5, 40), " Kein Fenster mehr da zum Schliesen ");
  EXPECT_EQ(Attr(10, 5), 0x1E);
  EXPECT_EQ(s.text.cursorRow, 11);
  EXPECT_EQ(s.text.cursorCol, 1);
  EXPECT_EQ(s.windowLevel, 0);

  // The stray close must not take the level below 0, or this window would miss slot 0.
  s.OpenWindow(2, 2, 5, 20, 15, 1, FRAME_HALF_SIDES, SHADOW_NONE);
  EXPECT_EQ(s.windowLevel, 1);
  EXPECT_EQ(s.windows[0].top, 2);
}

TEST_F(ScreenTest, WindowRelativePrintingAndTitles) {
  s.OpenWindow(6, 4, 18, 51, 15, 1, FRAME_HALF_SIDES, SHADOW_RIGHT);
  // Twenty characters on 51 columns start at 4 + 15.5 = 19.5, rounded to 20. With _cp the umlaut
  // in the next title fills one cell.
  s.PrintWindowTitle(TITLE_TOP_CENTRE, " Die Tastenbelegung "_cp, 14, 4);
  EXPECT_EQ(Text(6, 20, 39), " Die Tastenbelegung ");
  EXPECT_EQ(Attr(6, 20), 0x4E);
  s.PrintWindowTitle(TITLE_BOTTOM_CENTRE, " Zurück mit Esc "_cp, 14, 4);
  EXPECT_EQ(Text(23, 22, 37), " Zurück mit Esc ");

  // Side titles keep two columns from the edge: they start at 4 + 2 = 6 or end at 54 - 2 = 52.
  struct Case {
    int position, row, col;
  } cases[] = {{1, 6, 6}, {3, 6, 50}, {4, 23, 6}, {6, 23, 50}};  // "abc" on 51-wide window
  for (const auto& c : cases) {
    s.PrintWindowTitle(static_cast<TitlePosition>(c.position), "abc", 7, 0);
    EXPECT_EQ(Text(c.row, c.col, c.col + 2), "abc") << c.position;
  }
  TextScreen beforeBad = s.text;
  s.PrintWindowTitle(static_cast<TitlePosition>(7), "zzz", 7, 0);
  EXPECT_EQ(s.text.Utf8(), beforeBad.Utf8());

  s.PrintInWindow(2, 3, "in", 10, 1);
  EXPECT_EQ(Text(8, 7, 8), "in");
  s.PrintCentredInWindow(4, "mid", 10, 1);  // (51-3)/2 + 4 = 28
  EXPECT_EQ(Text(10, 28, 30), "mid");

  // Clearing uses the window's own 15 on 1, not the 10 on 1 that was printed last.
  s.ClearWindow();
  EXPECT_EQ(Text(8, 5, 53), std::string(49, ' '));
  EXPECT_EQ(Attr(8, 7), 0x1F);
  EXPECT_EQ(s.ReadScreenChar(8, 4), 0xDB);  // frame untouched
  EXPECT_EQ(s.ReadScreenChar(6, 20), ' ');  // title on the frame stays
  s.CloseWindow();
}

TEST_F(ScreenTest, PrintListPageStopsAtLimitOrEmptyName) {
  auto page = [&](const std::vector<std::string>& names, int first) {
    s.ClearScreen();
    s.OpenWindow(2, 10, 16, 40, 15, 1, FRAME_FULL_SIDES, SHADOW_NONE);
    // Marks the ten list rows so that those the page leaves alone can be told from printed ones.
    for (int r = 6; r <= 15; ++r) s.PrintInWindow(r - 2, 9, "#############", 7, 0);
    s.PrintListPage(names, first, 14, 1);
    int printed = 0;
    for (int r = 6; r <= 15; ++r)
      if (Text(r, 19, 31) != "#############") ++printed;
    s.CloseWindow();
    return printed;
  };
  std::vector<std::string> many(600);
  for (std::size_t i = 1; i < many.size(); ++i) many[i] = "F" + std::to_string(i) + ".SAL";
  EXPECT_EQ(page(many, 1), 10);
  // Index 0 is not listed and the page stops after entry 512: from 505 that leaves eight names,
  // from 513 none.
  EXPECT_EQ(page(many, 505), 8);
  EXPECT_EQ(page(many, 513), 0);
  std::vector<std::string> gap = {"", "A.SAL", "B.SAL", "", "D.SAL"};
  EXPECT_EQ(page(gap, 1), 2);
  std::vector<std::string> shortList = {"", "A.SAL", "B.SAL", "C.SAL"};
  EXPECT_EQ(page(shortList, 2), 2);

  // A name is printed over 13 blanks in the list colours.
  s.OpenWindow(2, 10, 16, 40, 15, 1, FRAME_FULL_SIDES, SHADOW_NONE);
  s.PrintInWindow(4, 9, "XXXXXXXXXXXXX", 7, 0);
  s.PrintListPage(shortList, 1, 14, 1);
  EXPECT_EQ(Text(6, 19, 31), "A.SAL        ");
  EXPECT_EQ(Attr(6, 31), 0x1E);
  EXPECT_EQ(Text(8, 19, 23), "C.SAL");
  s.CloseWindow();
}

TEST_F(ScreenTest, RepaintListRowRecoloursFourteenCells) {
  s.OpenWindow(2, 10, 16, 40, 15, 1, FRAME_FULL_SIDES, SHADOW_NONE);
  s.PrintInWindow(5, 8, " NAME.SAL     ", 14, 1);
  std::string before = Text(7, 1, 80);
  // Row 5 of a window at row 2 is screen row 7. The cells run from column 10 + 8 = 18 to 31, and
  // only their attributes change, to 1 on 7 = 0x71.
  s.RepaintListRow(2, 10, 5, 1, 7);
  EXPECT_EQ(Text(7, 1, 80), before);
  EXPECT_EQ(Attr(7, 18), 0x71);
  EXPECT_EQ(Attr(7, 31), 0x71);
  EXPECT_EQ(Attr(7, 17), 0x1F);
  EXPECT_EQ(Attr(7, 32), 0x1F);
  s.CloseWindow();
}

}  // namespace
