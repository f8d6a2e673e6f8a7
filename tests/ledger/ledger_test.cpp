#include "ledger/ledger.h"

#include <gtest/gtest.h>

#include "support/months.h"

namespace {

// A month with the given amounts and balances recomputed from the opening balance.
Ledger MakeLedger(int32_t opening, std::initializer_list<int32_t> amounts) {
  std::vector<EnteredBooking> entries;
  for (int32_t a : amounts) {
    const int n = static_cast<int>(entries.size()) + 1;
    entries.push_back({a, static_cast<int16_t>(n), "B" + std::to_string(n)});
  }
  return MonthOf({"", 0, "", "", opening}, entries);
}

TEST(LedgerBalances, RecomputeStartsAtTheChangedBooking) {
  Ledger ledger = MakeLedger(1000, {100, -50, 25});
  EXPECT_EQ(ledger.balanceAfter(1), 1100);
  EXPECT_EQ(ledger.balanceAfter(3), 1075);

  ledger.booking(1).balance = 7;  // stale earlier balance must be left alone
  ledger.booking(2).amount = 10;
  RecomputeBalances(ledger, 2);
  EXPECT_EQ(ledger.balanceAfter(1), 7);
  EXPECT_EQ(ledger.balanceAfter(2), 17);
  EXPECT_EQ(ledger.balanceAfter(3), 42);
}

TEST(LedgerBalances, CursorOnEmptyLineChangesNothingAndChecksClean) {
  Ledger ledger = MakeLedger(0, {BALANCE_LIMIT});
  ledger.booking(1).balance = BALANCE_LIMIT + 5;  // out of range, but before firstChanged
  RecomputeBalances(ledger, 2);
  EXPECT_EQ(ledger.balanceAfter(1), BALANCE_LIMIT + 5);
  EXPECT_EQ(CheckBalanceLimits(ledger, 2), 0);
}

TEST(LedgerBalances, LimitChecksAtTheEdges) {
  struct Case {
    int32_t opening;
    std::initializer_list<int32_t> amounts;
    int firstChanged;
    // Signed distance from the allowed range: 0 inside it, positive above, negative below. An
    // opening of -50 and an amount of -100,000,000 end 51 below the lower limit of -99,999,999.
    int32_t excess;
  };
  const Case cases[] = {
      {0, {BALANCE_LIMIT}, 1, 0},          {0, {-BALANCE_LIMIT}, 1, 0},
      {1, {BALANCE_LIMIT}, 1, 1},         // 100,000,000
      {-50, {-100000000}, 1, -51},        // -100,000,050
      {0, {BALANCE_LIMIT, 1, -2}, 1, 1},  // the peak in the middle counts
      {0, {BALANCE_LIMIT, 1, -2}, 3, 0},  // only from firstChanged on
      {0, {-BALANCE_LIMIT, -1, 5}, 2, -1}, {0, {}, 1, 0},
  };
  for (const Case& c : cases) {
    Ledger ledger = MakeLedger(c.opening, c.amounts);
    EXPECT_EQ(CheckBalanceLimits(ledger, c.firstChanged), c.excess)
        << "opening " << c.opening << " from " << c.firstChanged;
  }
}

TEST(LedgerBalances, StoredExtremesNeitherWrapNorOverflow) {
  // Values a file may carry: the running sum leaves 32 bits; it must stay out of range.
  Ledger ledger =
      StoredMonth({"", 0, "", "", INT32_MAX}, {{INT32_MAX, 0, 0, ""}, {INT32_MAX, 0, 0, ""}});
  RecomputeBalances(ledger, 1);
  EXPECT_GT(CheckBalanceLimits(ledger, 1), 0);
  ledger.openingBalance = INT32_MIN;
  ledger.booking(1).amount = INT32_MIN;
  ledger.booking(2).amount = 0;
  RecomputeBalances(ledger, 1);
  EXPECT_LT(CheckBalanceLimits(ledger, 1), 0);
}

TEST(LedgerPages, FloorDivisionByTwentyEight) {
  Ledger ledger;
  ledger.firstPage = 3;
  // The page is firstPage plus (n - 1) / 28 rounded down. Booking 0 gives -1 / 28, which must
  // round to -1 and so page 2; plain C++ division would cut it to 0 and give page 3. For 999 it is
  // 3 + 35 = 38.
  const std::pair<int, int> cases[] = {{0, 2},  {1, 3},  {28, 3},  {29, 4},
                                       {56, 4}, {57, 5}, {999, 38}};
  for (auto [n, page] : cases) EXPECT_EQ(PageOfBooking(ledger, n), page) << "booking " << n;
}

TEST(LedgerEdits, RemoveShiftsTheLaterBookingsDownAndLeavesNothingBehind) {
  Ledger ledger = MakeLedger(0, {10, 20, 30});
  RemoveBooking(ledger, 2);
  EXPECT_EQ(ledger.bookingCount(), 2);
  EXPECT_EQ(ledger.booking(2).amount, 30);
  EXPECT_EQ(ledger.booking(2).day, 3);
  EXPECT_EQ(ledger.booking(2).text, "B3");
  EXPECT_EQ(ledger.balanceAfter(2), 60);
  // Nothing of the old third booking stays behind the last one.
  EXPECT_EQ(ledger.bookings, (std::vector<Booking>{{10, 10, 1, "B1"}, {30, 60, 3, "B3"}}));

  Ledger single = MakeLedger(500, {10});
  RemoveBooking(single, 1);
  EXPECT_EQ(single.bookingCount(), 0);
  EXPECT_EQ(single.openingBalance, 500);
  RemoveBooking(single, 1);  // no booking 1 left: nothing happens
  EXPECT_EQ(single.bookingCount(), 0);
}

TEST(LedgerEdits, InsertOpensAnEmptySlotAndRefusesWhenFull) {
  Ledger ledger = MakeLedger(0, {10, 20, 30, 40, 50});
  InsertEmptyBooking(ledger, 2);
  EXPECT_EQ(ledger.bookingCount(), 6);
  EXPECT_EQ(ledger.booking(2).amount, 0);
  EXPECT_EQ(ledger.booking(2).day, 0);
  EXPECT_EQ(ledger.booking(2).text, "");
  EXPECT_EQ(ledger.booking(3).amount, 20);
  EXPECT_EQ(ledger.booking(6).text, "B5");
  EXPECT_EQ(ledger.balanceAfter(6), 150);

  Ledger full;
  full.bookings.resize(MAX_BOOKINGS);
  full.booking(MAX_BOOKINGS).amount = 77;
  InsertEmptyBooking(full, 1);
  EXPECT_EQ(full.bookingCount(), MAX_BOOKINGS);
  EXPECT_EQ(full.booking(MAX_BOOKINGS).amount, 77);
}

// A booking checked and committed in one go must be judged exactly as the month judges it when
// the booking is put in first and its amount changed: the same excess, the same month after.
TEST(LedgerCommit, CheckAndCommitAgreeWithChangingTheAmountInPlace) {
  constexpr int32_t L = BALANCE_LIMIT;
  struct Case {
    const char* name;
    Ledger month;
    int n;
    int32_t amount;
    bool inserted;
    int32_t excess;
  };
  const Case cases[] = {
      {"change in the middle", MakeLedger(1000, {100, -50, 25}), 2, 500, false, 0},
      {"change lifts a later balance", MakeLedger(0, {L - 10, 5, 3}), 1, L, false, 8},
      {"insert lifts the last balance", MakeLedger(L - 100, {50, 40}), 1, 20, true, 10},
      {"insert lowers the later ones", MakeLedger(-L + 5, {-3}), 1, -10, true, -8},
      {"insert before the last", MakeLedger(-L + 5, {-3, 1}), 2, -10, true, -8},
      {"append on the last line", MakeLedger(0, {L - 1}), 2, 2, true, 1},
      {"append to an empty month", MakeLedger(0, {}), 1, -L, true, 0},
      // Too large at one booking and too small at a later one: the low side is named.
      {"both sides", MakeLedger(0, {5, -2 * L - 2}), 1, L + 1, false, -1},
      // Stored balances that do not follow the amounts: the check runs on the amounts.
      {"stored balances ignored",
       StoredMonth({"", 0, "", "", 0}, {{10, 10, 1, "A"}, {10, L + 50, 2, "B"}}), 1, 20, false, 0},
      {"a stored edge saturates",
       StoredMonth({"", 0, "", "", INT32_MAX - 10}, {{INT32_MAX, INT32_MAX, 1, "A"}}), 1, 100, true,
       INT32_MAX - L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ledger reference = c.month;
    if (c.inserted) InsertEmptyBooking(reference, c.n);
    ASSERT_EQ(TryChangeAmount(reference, c.n, c.amount), c.excess);

    EXPECT_EQ(CheckBooking(c.month, c.n, c.amount, c.inserted), c.excess);
    Ledger committed = c.month;
    const Booking booking{c.amount, 0, 9, "Neu"};
    EXPECT_EQ(TryCommitBooking(committed, c.n, booking, c.inserted), c.excess);
    if (c.excess != 0) {
      EXPECT_EQ(committed, c.month);  // as it was, stored balances and all
      continue;
    }
    reference.booking(c.n).day = 9;
    reference.booking(c.n).text = "Neu";
    EXPECT_EQ(committed, reference);
  }
}

TEST(LedgerEdits, ClearDropsTheBookingsButKeepsTheHeader) {
  Ledger ledger = MakeLedger(123, {1, 2});
  ledger.accountName = "Giro";
  ClearBookings(ledger);
  EXPECT_EQ(ledger.bookingCount(), 0);
  EXPECT_EQ(ledger.openingBalance, 0);
  EXPECT_TRUE(ledger.bookings.empty());
  EXPECT_EQ(ledger.accountName, "Giro");
}

}  // namespace
