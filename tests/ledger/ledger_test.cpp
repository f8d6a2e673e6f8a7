/*
 * Checks the balance arithmetic, page numbers and array edits of a month's ledger. Bookings count
 * from 1 and slot 0 of the balances holds the opening balance, so each balance is the one before
 * it plus the booking's amount. RecomputeBalances rewrites them from a given booking onward, and
 * CheckBalanceLimits tells how far they leave the allowed range. Removing and inserting shift the
 * stored balances without recomputing them.
 */
#include "ledger/ledger.h"

#include <gtest/gtest.h>

namespace {

// A month with the given amounts and balances recomputed from the opening balance.
Ledger MakeLedger(int32_t opening, std::initializer_list<int32_t> amounts) {
  Ledger ledger;
  ledger.openingBalance() = opening;
  for (int32_t a : amounts) {
    ++ledger.bookingCount;
    ledger.amounts[ledger.bookingCount] = a;
    // Day and text carry the booking's own number, so after a shift a test can tell which booking
    // a slot now holds.
    ledger.days[ledger.bookingCount] = static_cast<int16_t>(ledger.bookingCount);
    ledger.texts[ledger.bookingCount] = "B" + std::to_string(ledger.bookingCount);
  }
  RecomputeBalances(ledger, 1);
  return ledger;
}

TEST(LedgerBalances, RecomputeStartsAtTheChangedBooking) {
  Ledger ledger = MakeLedger(1000, {100, -50, 25});
  EXPECT_EQ(ledger.balances[1], 1100);
  EXPECT_EQ(ledger.balances[3], 1075);

  ledger.balances[1] = 7;  // stale earlier balance must be left alone
  ledger.amounts[2] = 10;
  // Builds on the stored balance before booking 2, right or not: 7 + 10 = 17, then 17 + 25 = 42.
  RecomputeBalances(ledger, 2);
  EXPECT_EQ(ledger.balances[1], 7);
  EXPECT_EQ(ledger.balances[2], 17);
  EXPECT_EQ(ledger.balances[3], 42);
}

TEST(LedgerBalances, CursorOnEmptyLineChangesNothingAndChecksClean) {
  Ledger ledger = MakeLedger(0, {BALANCE_LIMIT});
  ledger.balances[1] = BALANCE_LIMIT + 5;  // out of range, but before firstChanged
  // Booking 2 is the empty line after the only booking, so there is nothing from there on to
  // recompute or to check.
  RecomputeBalances(ledger, 2);
  EXPECT_EQ(ledger.balances[1], BALANCE_LIMIT + 5);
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
  Ledger ledger = MakeLedger(0, {});
  ledger.bookingCount = 2;
  ledger.balances[0] = INT32_MAX;
  ledger.amounts[1] = INT32_MAX;
  ledger.amounts[2] = INT32_MAX;
  RecomputeBalances(ledger, 1);
  EXPECT_GT(CheckBalanceLimits(ledger, 1), 0);
  // Wrapped to 32 bits, INT32_MIN + INT32_MIN would be 0, and with a second amount of 0 the month
  // would seem to be in range. The result has to stay negative instead.
  ledger.balances[0] = INT32_MIN;
  ledger.amounts[1] = INT32_MIN;
  ledger.amounts[2] = 0;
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

TEST(LedgerEdits, RemoveShiftsAllFourArraysAndClearsTheFreedSlot) {
  Ledger ledger = MakeLedger(0, {10, 20, 30});
  RemoveBooking(ledger, 2);
  EXPECT_EQ(ledger.bookingCount, 2);
  EXPECT_EQ(ledger.amounts[2], 30);
  EXPECT_EQ(ledger.days[2], 3);
  EXPECT_EQ(ledger.texts[2], "B3");
  // The old balance of booking 3, moved down as it was. The amounts 10 and 30 add up to 40, so a
  // caller has to run RecomputeBalances from the removed position afterwards.
  EXPECT_EQ(ledger.balances[2], 60);
  EXPECT_EQ(ledger.amounts[3], 0);
  EXPECT_EQ(ledger.balances[3], 0);
  EXPECT_EQ(ledger.days[3], 0);
  EXPECT_EQ(ledger.texts[3], "");

  Ledger single = MakeLedger(500, {10});
  RemoveBooking(single, 1);
  EXPECT_EQ(single.bookingCount, 0);
  EXPECT_EQ(single.openingBalance(), 500);
}

TEST(LedgerEdits, InsertOpensAnEmptySlotAndRefusesWhenFull) {
  Ledger ledger = MakeLedger(0, {10, 20, 30, 40, 50});
  InsertEmptyBooking(ledger, 2);
  EXPECT_EQ(ledger.bookingCount, 6);
  EXPECT_EQ(ledger.amounts[2], 0);
  EXPECT_EQ(ledger.days[2], 0);
  EXPECT_EQ(ledger.texts[2], "");
  EXPECT_EQ(ledger.amounts[3], 20);
  EXPECT_EQ(ledger.texts[6], "B5");
  // Again the old last balance, 10 + 20 + 30 + 40 + 50, shifted along with its booking.
  EXPECT_EQ(ledger.balances[6], 150);

  Ledger full;
  full.bookingCount = MAX_BOOKINGS;
  full.amounts[MAX_BOOKINGS] = 77;
  // On a full ledger nothing moves; a shift would push the last booking out.
  InsertEmptyBooking(full, 1);
  EXPECT_EQ(full.bookingCount, MAX_BOOKINGS);
  EXPECT_EQ(full.amounts[MAX_BOOKINGS], 77);
}

TEST(LedgerEdits, ClearEmptiesEverySlotButKeepsTheHeader) {
  Ledger ledger = MakeLedger(123, {1, 2});
  ledger.accountName = "Giro";
  ClearBookings(ledger);
  EXPECT_EQ(ledger.bookingCount, 0);
  // The opening balance is cleared with the bookings, although the account name stays.
  EXPECT_EQ(ledger.openingBalance(), 0);
  EXPECT_EQ(ledger.amounts[1], 0);
  EXPECT_EQ(ledger.texts[2], "");
  EXPECT_EQ(ledger.accountName, "Giro");
}

}  // namespace
