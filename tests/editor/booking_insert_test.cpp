/*
 * Checks inserting a booking at the cursor: the blank line it opens, the entry that begins once a
 * sign is typed, and how a refused one is undone. FiveBookings sets up the month that three of the
 * tests share, with the cursor on booking 2; the numbers and balances of the later bookings show
 * whether they were shifted correctly.
 */
#include <gtest/gtest.h>

#include "booking_desk.h"
#include "platform/cp437.h"

namespace {

void FiveBookings(BookingDesk& d) {
  d.Month(0, {{100, 1, "A"}, {200, 2, "B"}, {300, 3, "C"}, {400, 4, "D"}, {500, 5, "E"}});
  d.CursorOn(2, 12, CMD_INSERT);
}

TEST(InsertBooking, OpensBlankLineAndPushesLaterBookingsDown) {
  BookingDesk d;
  FiveBookings(d);
  ASSERT_FALSE(d.Completes([&] { d.Run(); }));
  EXPECT_EQ(d.Inner(24, 1, 80), cp437::ToUtf8("Buchung einfügen"_cp));
  EXPECT_EQ(d.Line(11), "   1 |      1.00|          |       1.00| 1|A");
  EXPECT_EQ(d.Line(12), "[+/-]|          |          |           |  |");
  // Booking 2 is already counted as 3, but its balance is still 1.00 + 2.00, since the blank line
  // has no amount yet. E has moved below row 15, the last of the table.
  EXPECT_EQ(d.Line(13), "   3 |      2.00|          |       3.00| 2|B");
  EXPECT_EQ(d.Line(15), "   5 |      4.00|          |      10.00| 4|D");
}

TEST(InsertBooking, EnteredBookingRecomputesLaterBalances) {
  BookingDesk d;
  FiveBookings(d);
  d.Type("+1000\r\rNeu\r");
  EditorExit result{};
  ASSERT_TRUE(d.Completes([&] { result = d.Run(); }));
  EXPECT_EQ(result, EditorExit::Stay);
  EXPECT_EQ(d.ledger().bookingCount(), 6);
  EXPECT_EQ(d.Amounts(), (std::vector<int32_t>{100, 1000, 200, 300, 400, 500}));
  EXPECT_EQ(d.Balances(), (std::vector<int32_t>{0, 100, 1100, 1300, 1600, 2000, 2500}));
  EXPECT_EQ(d.ledger().booking(2).day, 1);  // the day of the booking before
  EXPECT_EQ(d.ledger().booking(2).text, "Neu");
  EXPECT_EQ(d.ledger().booking(6).text, "E");
  EXPECT_EQ(d.editor().currentBooking, 3);
}

TEST(InsertBooking, OnlyPlusOrMinusLeaveTheBlankLine) {
  BookingDesk d;
  FiveBookings(d);
  d.Press(keys::kEsc);
  d.Press(keys::kUp);
  d.Press(keys::F(1));
  d.Press(keys::kDel);
  d.Press(keys::kPgDn);
  // The five keys before this must do nothing, so the - still finds the line blank and begins an
  // expense of 0.50.
  d.Type("-50\r\r\r");
  ASSERT_TRUE(d.Completes([&] { d.Run(); }));
  EXPECT_EQ(d.Amounts(), (std::vector<int32_t>{100, -50, 200, 300, 400, 500}));
  EXPECT_EQ(d.editor().currentBooking, 3);
  EXPECT_EQ(d.editor().cursorRow, 13);
}

TEST(InsertBooking, RefusedAmountTakesTheInsertedLineAway) {
  BookingDesk d;
  // Inserting 1000 first would give 99999000 + 1000 = 100000000, one above the limit of 99999999.
  // After Esc the old booking 1 has to be back in row 11 under its old number.
  d.Month(99999000, {{500, 1, "A"}, {-500, 2, "B"}});
  d.CursorOn(1, 11, CMD_INSERT);
  d.Type("+1000\r\x1b");
  ASSERT_TRUE(d.Completes([&] { d.Run(); }));
  EXPECT_EQ(d.Amounts(), (std::vector<int32_t>{500, -500}));
  EXPECT_EQ(d.Balances(), (std::vector<int32_t>{99999000, 99999500, 99999000}));
  EXPECT_EQ(d.Line(11), "   1 |      5.00|          | 999,995.00| 1|A");
}

TEST(InsertBooking, SilentlyRefusedOnEmptyLineAndInFullMonth) {
  struct Case {
    const char* name;
    int bookings, cursor, row;
  };
  for (const Case& c : {Case{"empty line", 3, 4, 14}, Case{"full month", 999, 500, 13}}) {
    SCOPED_TRACE(c.name);
    BookingDesk d;
    d.Month(0, std::vector<EnteredBooking>(static_cast<std::size_t>(c.bookings), {1, 1, "x"}));
    d.CursorOn(c.cursor, c.row, CMD_INSERT);
    const std::string lineBefore = d.Line(c.row);
    Reaction reaction{};
    // Called directly instead of through Run, so that the returned Reaction can be seen; with no
    // keys queued, a wait for input would make Completes false.
    ASSERT_TRUE(d.Completes([&] { reaction = InsertBooking(d.desk()); }));  // reads no key
    EXPECT_EQ(d.ledger().bookingCount(), c.bookings);
    EXPECT_EQ(reaction, Reaction::ReadKey);
    EXPECT_EQ(d.Line(c.row), lineBefore);
    EXPECT_EQ(d.Inner(24, 1, 80), cp437::ToUtf8("Buchung einfügen"_cp));
  }
}

}  // namespace
