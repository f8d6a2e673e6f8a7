// The booking being entered stays apart from the month until it is complete: what a refusal,
// the table during the entry and a termination from outside make of it.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "booking_desk.h"
#include "ledger/month_format.h"
#include "shell/rescue.h"

namespace {

constexpr int32_t L = BALANCE_LIMIT;

// Stored balances that do not follow from the amounts (as a foreign file may give them): a
// month recomputed behind the user's back no longer matches.
Ledger OddMonth() {
  return StoredMonth({"Giro", 1, "Mai", "1994", L - 2000},
                     {{0, L - 2000, 0, ""}, {500, 7, 5, "B"}, {-300, 3, 6, "C"}});
}

struct RefusalCase {
  const char* name;
  int booking, row;
  int16_t command;
  const char* keys;  // up to the refused amount and Esc in the refusal window
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class RefusedDraft : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusedDraft, LeavesTheMonthAndTheTableExactlyAsTheyWere) {
  const RefusalCase& c = GetParam();
  BookingDesk d;
  d.ledger() = OddMonth();
  d.CursorOn(c.booking, c.row, c.command);
  const Ledger before = d.ledger();
  std::vector<std::string> lines;
  for (int row = TABLE_FIRST_ROW; row <= TABLE_LAST_ROW; ++row) lines.push_back(d.Line(row));

  d.Type(c.keys);
  ASSERT_TRUE(d.Completes([&] { d.Run(); }));
  EXPECT_EQ(d.t.console.beeps, 1);  // the refusal was shown
  EXPECT_EQ(d.ledger(), before);
  EXPECT_FALSE(d.editor().draft.has_value());
  EXPECT_EQ(d.editor().currentBooking, c.booking);
  for (int row = TABLE_FIRST_ROW; row <= TABLE_LAST_ROW; ++row) {
    EXPECT_EQ(d.Line(row), lines[static_cast<std::size_t>(row - TABLE_FIRST_ROW)]) << row;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedDraft,
    ::testing::Values(
        // Amount 0, no day, no text, as a file gave it: it stays, it is not taken for new.
        RefusalCase{"EmptyBookingFromAFile", 1, 11, CMD_INCOME, "3000\r\x1b"},
        RefusalCase{"ChangedBooking", 2, 12, CMD_INCOME, "2500\r\x1b"},
        RefusalCase{"AppendedBooking", 4, 14, CMD_INCOME, "99999999\r\x1b"},
        RefusalCase{"InsertedBooking", 2, 12, CMD_INSERT, "+5000\r\x1b"}),
    [](const auto& info) { return std::string(info.param.name); });

// Waiting for the day, the month is untouched while the table shows the booking as it will be:
// the inserted line, its amount, and the balances after it.
TEST(DraftOnScreen, AtTheDayTheTableShowsTheDraftAndTheMonthWaits) {
  struct Case {
    const char* name;
    int booking, row;
    int16_t command;
    const char* keys;
    std::vector<std::string> lines;  // rows 11 to 15
  };
  const Case cases[] = {
      {"inserted",
       2,
       12,
       CMD_INSERT,
       "+1000\r",
       {"   1 |      1.00|          |       1.00| 1|A",
        "   2 |     10.00|          |      11.00|  |",
        "   3 |      2.00|          |      13.00| 2|B",
        "   4 |      3.00|          |      16.00| 3|C",
        "   5 |      4.00|          |      20.00| 4|D"}},
      {"changed",
       1,
       11,
       CMD_EXPENSE,
       "1000\r",
       {"   1 |          |     10.00|     -10.00| 1|A",
        "   2 |      2.00|          |      -8.00| 2|B",
        "   3 |      3.00|          |      -5.00| 3|C",
        "   4 |      4.00|          |      -1.00| 4|D",
        "   5 |      5.00|          |       4.00| 5|E"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BookingDesk d;
    d.Month(0, {{100, 1, "A"}, {200, 2, "B"}, {300, 3, "C"}, {400, 4, "D"}, {500, 5, "E"}});
    d.CursorOn(c.booking, c.row, c.command);
    const Ledger before = d.ledger();
    d.Type(c.keys);
    ASSERT_FALSE(d.Completes([&] { d.Run(); }));  // waits in the day field
    EXPECT_EQ(d.ledger(), before);
    for (int row = TABLE_FIRST_ROW; row <= TABLE_LAST_ROW; ++row) {
      EXPECT_EQ(d.Line(row), c.lines[static_cast<std::size_t>(row - TABLE_FIRST_ROW)]) << row;
    }
  }
}

// Ended from outside in the middle of an entry, the rescue file holds the completed bookings:
// a booking whose amount is still being typed is not in it, a booking being changed is in it
// as it was, and an accepted amount is.
TEST(DraftRescue, TheRescueFileHoldsTheMonthWithoutTheUnfinishedEntry) {
  struct Case {
    const char* name;
    int booking, row;
    int16_t command;
    const char* keys;
    std::vector<Booking> rescued;  // after the month's own three
  };
  const Ledger month = OddMonth();
  const std::vector<Booking>& as = month.bookings;
  const Case cases[] = {
      {"amount of a new booking", 4, 14, CMD_INCOME, "7", as},
      {"amount of an inserted booking", 2, 12, CMD_INSERT, "-7", as},
      {"amount of a changed booking", 2, 12, CMD_EXPENSE, "3", as},
      {"amount of the empty booking from a file", 1, 11, CMD_INCOME, "12", as},
      {"day of a changed booking",
       2,
       12,
       CMD_EXPENSE,
       "100\r",
       {as[0], {-100, L - 2100, 5, "B"}, {-300, L - 2400, 6, "C"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BookingDesk d;
    d.ledger() = month;
    BeginMonthEdit(d.p().monthEdit, d.ledger(), /*isNew=*/true);
    d.CursorOn(c.booking, c.row, c.command);
    d.Type(c.keys);
    d.t.console.terminateWith = SIGTERM;
    const auto end = RunRescuing(d.p(), [&] { d.Run(); });
    ASSERT_TRUE(end.has_value());
    ASSERT_TRUE(end->rescue.written);
    Ledger expected = month;
    expected.bookings = c.rescued;
    EXPECT_EQ(d.t.ReadHostFile(std::filesystem::relative(end->rescue.hostPath, d.t.root)),
              MonthFileBytes(expected));
  }
}

}  // namespace
