/*
 * Checks how the booking table, its cursor marker, the page number and the status line are drawn
 * from ledger and editor state, without any keys. The fixture starts a configured program; a test
 * fills the ledger, calls a drawing function and reads text or colours back by row and column. The
 * table occupies rows 11 to 15.
 */
#include "editor/booking_table.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "support/test_program.h"

namespace {

class BookingTableTest : public ::testing::Test {
 protected:
  void SetUp() override { t.StartLikeConfigured(); }

  void Add(int32_t amount, int16_t day, std::string_view text) {
    Ledger& l = t.p().ledger;
    l.bookings.push_back(Booking{amount, 0, day, std::string(text)});
    RecomputeBalances(l, l.bookingCount());
  }
  // Columns 2 to 78 of a table row: the fields and the blank columns between them.
  std::string Line(int row) { return t.Text(row, 2, 78); }
  TestProgram t;
};

TEST_F(BookingTableTest, LinesShowEveryColumnAndBlankRowsBeyondTheLastBooking) {
  Add(99999999, 7, "Gehalt");
  Add(-99999999, 31, "Zinsen, \"Soll\"");
  // Separators stand in the unwritten columns; they must survive clearing.
  for (int row = 11; row <= 15; ++row) t.p().screen.PrintAt(row, 1, std::string(79, '|'), 7, 0);
  ShowTableRows(t.desk(), 1);

  // From column 2 on: number in 2 to 6, income in 8 to 17, expense in 20 to 29, balance in 32 to
  // 42, day in 47 and 48, text in 52 to 78. The bars remain where nothing is drawn.
  EXPECT_EQ(Line(11),
            "   1 |999,999.99||          || 999,999.99|||| 7|||Gehalt                     ");
  EXPECT_EQ(Line(12),
            "   2 |          ||999,999.99||       0.00||||31|||Zinsen, \"Soll\"             ");
  for (int row = 13; row <= 15; ++row)
    EXPECT_EQ(Line(row),
              "     |          ||          ||           ||||  |||                           ")
        << row;

  Add(0, 0, "");
  ShowTableRows(t.desk(), 1);
  // An inserted, not yet entered booking: 0.00 as income; day 0 leaves the day columns alone.
  EXPECT_EQ(Line(13),
            "   3 |      0.00||          ||       0.00||||  |||                           ");
}

TEST_F(BookingTableTest, BalancesAtOrBelowZeroAreLightRed) {
  Add(1, 1, "a");          // 0.01
  Add(-1, 1, "b");         // 0.00
  Add(-99999999, 1, "c");  // -999,999.99 fills the column
  ShowTableRows(t.desk(), 1);
  const Palette& c = t.p().screen.palette;
  EXPECT_EQ(t.Attr(11, 32), MakeAttribute(c.white, c.black));
  // A balance of 0.00 already counts as red. Column 42 is the last of the balance, where the
  // right-aligned number ends.
  EXPECT_EQ(t.Attr(12, 42), MakeAttribute(c.lightRed, c.black));
  EXPECT_EQ(t.Text(13, 32, 42), "-999,999.99");
  EXPECT_EQ(t.Attr(13, 32), MakeAttribute(c.lightRed, c.black));
  EXPECT_EQ(t.Attr(13, 52), MakeAttribute(c.white, c.black));
}

TEST_F(BookingTableTest, TextsStopAtTheFrameAndStayWhole) {
  // 30 characters, 3 more than the 27 columns of the text. The X put into column 79 stands for the
  // frame and must not be overwritten, nor may the ledger lose the part that is not shown.
  const std::string longText = "123456789012345678901234567XYZ";
  Add(5, 1, longText);
  Add(5, 1, "kurz");
  t.p().screen.PrintAt(11, 79, "X", 7, 0);
  ShowTableRows(t.desk(), 1);
  EXPECT_EQ(t.Text(11, 52, 79), "123456789012345678901234567X");
  EXPECT_EQ(t.p().ledger.booking(1).text, longText);
  // A shorter text after a longer one leaves no rest behind.
  ShowTableRows(t.desk(), 2);
  EXPECT_EQ(t.Text(11, 52, 78), "kurz" + std::string(23, ' '));
}

TEST_F(BookingTableTest, BookingNumberNineHundredNinetyNineAndTheMarker) {
  Ledger& l = t.p().ledger;
  l.bookings.resize(MAX_BOOKINGS);
  EditorState& e = t.p().editor;
  e.currentBooking = MAX_BOOKINGS;
  e.cursorRow = 15;
  // Row 15 is four rows below the first, so booking 999 there puts 999 - 4 = 995 at the top.
  ShowTableRows(t.desk(), TopBooking(t.desk()));
  EXPECT_EQ(t.Text(11, 2, 6), " 995 ");
  EXPECT_EQ(t.Text(15, 2, 6), " 999 ");

  ShowCursorMarker(t.desk());
  const Palette& c = t.p().screen.palette;
  EXPECT_EQ(t.Text(15, 2, 6), "[+/-]");
  EXPECT_EQ(t.Attr(15, 2), MakeAttribute(c.white, c.black));
  // Adding 16 to the colour makes it blink: the middle of the marker blinks, the bracket does not.
  EXPECT_EQ(t.Attr(15, 4), MakeAttribute(c.white + 16, c.black));
  ShowLineNumber(t.desk());
  EXPECT_EQ(t.Text(15, 2, 6), " 999 ");

  e.currentBooking = 3;  // the empty line after two bookings
  l.bookings.resize(2);
  ShowCursorMarker(t.desk());
  ShowLineNumber(t.desk());
  EXPECT_EQ(t.Text(15, 2, 6), "     ");
}

TEST_F(BookingTableTest, PageIndicatorAndStatusLine) {
  Ledger& l = t.p().ledger;
  l.firstPage = 3;
  // A page holds 28 bookings: (29 - 1) / 28 gives 1 full page before this booking, and 3 + 1 = 4.
  t.p().editor.currentBooking = 29;
  ShowPageIndicator(t.desk());
  EXPECT_EQ(t.Text(6, 10, 13), "   4");

  const Palette& c = t.p().screen.palette;
  ShowStatus(t.desk(), "Esc = Ende       F1 = Hilfe");
  EXPECT_EQ(t.Text(24, 28, 54), "Esc = Ende       F1 = Hilfe");
  EXPECT_EQ(t.Attr(24, 28), MakeAttribute(c.brightWhite, c.green));
  ClearStatus(t.desk());
  EXPECT_EQ(t.Text(24, 6, 75), std::string(70, ' '));
}

}  // namespace
