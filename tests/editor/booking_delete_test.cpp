/*
 * Deletes bookings through the editor command and checks the question, the answer, the refusal and
 * the recomputed balances. Each test fills a month, puts the cursor on a booking and queues the
 * answer before the command runs. Completes is false when the command still waits for a key, which
 * is how an open question or message is caught on the screen. Amounts are in hundredths, so 300 is
 * shown as 3.00.
 */
#include <gtest/gtest.h>

#include "booking_desk.h"
#include "platform/cp437.h"

namespace {

// The balances run 1000, 3000, 2700, 2000, and the cursor stands on "Brot" in row 12.
void ThreeBookings(BookingDesk& d) {
  d.Month(1000, {{2000, 1, "Lohn"}, {-300, 2, "Brot"}, {-700, 3, "Kino"}});
  d.CursorOn(2, 12, CMD_DELETE);
}

TEST(DeleteBooking, AsksFirst) {
  BookingDesk d;
  ThreeBookings(d);
  // No answer is scripted, so the command must stop with the question still showing.
  ASSERT_FALSE(d.Completes([&] { d.Run(); }));
  EXPECT_EQ(d.Inner(17), cp437::ToUtf8("Wollen Sie diese Buchung wirklich löschen ?"_cp));
  EXPECT_NE(d.t.Row(19).find(" Ja / Nein "), std::string::npos);  // on the bottom frame
}

TEST(DeleteBooking, AnswerDecides) {
  struct Case {
    const char* key;
    bool deletes;
  };
  // Esc counts as no, and the letters work in either case.
  for (const Case& c : {Case{"n", false}, Case{"N", false}, Case{"\x1b", false}, Case{"j", true},
                        Case{"J", true}}) {
    SCOPED_TRACE(c.key);
    BookingDesk d;
    ThreeBookings(d);
    d.Type(c.key);
    ASSERT_TRUE(d.Completes([&] { d.Run(); }));
    EXPECT_EQ(d.p().screen.windowLevel, 0);
    EXPECT_EQ(d.t.Row(17).find("Wollen"), std::string::npos);
    if (!c.deletes) {
      EXPECT_EQ(d.Amounts(), (std::vector<int32_t>{2000, -300, -700}));
      EXPECT_EQ(d.Line(12), "   2 |          |      3.00|      27.00| 2|Brot");
      continue;
    }
    EXPECT_EQ(d.Amounts(), (std::vector<int32_t>{2000, -700}));
    // The opening balance comes first; without the -300 the rest is 1000 + 2000 = 3000, then 3000
    // - 700 = 2300.
    EXPECT_EQ(d.Balances(), (std::vector<int32_t>{1000, 3000, 2300}));
    EXPECT_EQ(d.ledger().booking(2).text, "Kino");
    // Nothing of the deleted booking stays behind the last one.
    EXPECT_EQ(d.ledger().bookings.size(), 2u);
    // The cursor keeps its line and now stands on the booking that followed.
    EXPECT_EQ(d.editor().currentBooking, 2);
    EXPECT_EQ(d.Line(12), "   2 |          |      7.00|      23.00| 3|Kino");
    EXPECT_EQ(d.Line(13), "     |          |          |           |  |");
  }
}

TEST(DeleteBooking, RefusedWhenLaterBalanceWouldFallBelowLimit) {
  // Without the first booking the balances would be -60000000 and -110000000. The message names
  // 10000001 as the shortfall, so the lowest balance allowed is -99999999.
  const std::vector<EnteredBooking> month = {
      {60000000, 1, "Gewinn"}, {-60000000, 2, "A"}, {-50000000, 3, "B"}};
  {
    BookingDesk d;
    d.Month(0, month);
    d.CursorOn(1, 11, CMD_DELETE);
    d.Type("j");
    // Stops with the refusal on the screen to read its text; the second run below adds the Esc
    // that closes it.
    ASSERT_FALSE(d.Completes([&] { d.Run(); }));
    EXPECT_EQ(d.Inner(17),
              cp437::ToUtf8("Diese Buchung kann nicht gelöscht werden, weil sonst"_cp));
    EXPECT_EQ(d.Inner(19), "bei einer der nachfolgenden Buchungen der Bestand");
    EXPECT_EQ(d.Inner(21), "um den Betrag von 100000.01 zu klein werden würde.");
    EXPECT_EQ(d.t.console.beeps, 1);
  }
  BookingDesk d;
  d.Month(0, month);
  d.CursorOn(1, 11, CMD_DELETE);
  // Taken after the table is drawn, so it also shows whether the windows gave back what they
  // covered.
  const TextScreen before = d.p().screen.text;
  d.Type("j\x1b");
  ASSERT_TRUE(d.Completes([&] { d.Run(); }));
  EXPECT_EQ(d.Amounts(), (std::vector<int32_t>{60000000, -60000000, -50000000}));
  EXPECT_EQ(d.Balances(), (std::vector<int32_t>{0, 60000000, 0, -50000000}));
  EXPECT_EQ(d.p().screen.text.Utf8(), before.Utf8());
}

TEST(DeleteBooking, OnlyBookingLeavesEmptyMonthWithOpeningBalance) {
  BookingDesk d;
  d.Month(12345, {{-45, 7, "Porto"}});
  d.CursorOn(1, 11, CMD_DELETE);
  d.Type("J");
  ASSERT_TRUE(d.Completes([&] { d.Run(); }));
  EXPECT_EQ(d.ledger().bookingCount(), 0);
  // The opening balance belongs to the month, not to a booking, and must outlast the last one.
  EXPECT_EQ(d.ledger().openingBalance, 12345);
  EXPECT_TRUE(d.ledger().bookings.empty());
  EXPECT_EQ(d.Line(11), "     |          |          |           |  |");
}

TEST(DeleteBooking, NothingOnTheEmptyLine) {
  BookingDesk d;
  d.Month(0, {{100, 1, "A"}});
  // One line past the only booking, where there is nothing to delete.
  d.CursorOn(2, 12, CMD_DELETE);
  ASSERT_TRUE(d.Completes([&] { d.Run(); }));  // no question asked
  EXPECT_EQ(d.ledger().bookingCount(), 1);
}

TEST(DeleteBooking, SilentlyAsksNoQuestion) {
  BookingDesk d;
  ThreeBookings(d);
  // Calls DeleteBooking itself, not the editor command, and with no keys queued any question would
  // make Completes false.
  ASSERT_TRUE(d.Completes([&] { DeleteBooking(d.desk(), DeleteQuestion::Silently); }));
  EXPECT_EQ(d.Amounts(), (std::vector<int32_t>{2000, -700}));
}

// A balance a file left beyond the limits must not pin a booking that moves nothing: a new
// booking refused there goes again, and a stored booking of 0 can be deleted.
TEST(DeleteBooking, ABookingOfZeroGoesEvenBeyondTheLimits) {
  {
    BookingDesk d;
    d.Month(150000000, {});
    d.CursorOn(1, 11, CMD_INCOME);
    d.Type("100\r\x1b");  // the amount, then Esc in the refusal window
    ASSERT_TRUE(d.Completes([&] { d.Run(); }));
    EXPECT_EQ(d.ledger().bookingCount(), 0);
    EXPECT_EQ(d.p().screen.windowLevel, 0);
    // The single beep is the refusal's; taking the new booking away again adds none.
    EXPECT_EQ(d.t.console.beeps, 1);
  }
  BookingDesk d;
  d.Month(150000000, {{0, 3, "Notiz"}, {100, 4, "B"}});
  d.CursorOn(1, 11, CMD_DELETE);
  d.Type("j");
  ASSERT_TRUE(d.Completes([&] { d.Run(); }));
  EXPECT_EQ(d.Amounts(), (std::vector<int32_t>{100}));
  EXPECT_EQ(d.ledger().booking(1).text, "B");
  // No beep means no refusal, although the balance of 150000000 stays as high as before.
  EXPECT_EQ(d.t.console.beeps, 0);
}

}  // namespace
