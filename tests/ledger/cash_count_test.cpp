/*
 * Pins down the arithmetic of a cash count in cents and the lookup of the book balance it is
 * compared with. The index that names a denomination is also its place in Pieces, so a change to
 * the order of denominations shifts the expected figures of the first two tests. The tests share
 * no state; the last one builds its own month.
 */
#include "ledger/cash_count.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/months.h"

namespace {

TEST(CashCount, DenominationsAreNamedAndFoundByTheirValue) {
  for (std::size_t k = 0; k < DENOMINATION_COUNT; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(DenominationOf(DenominationText(k)), k);
  }
  // The round trip above would pass with any order; these lines fix the order itself.
  EXPECT_EQ(DenominationText(0), "500");
  EXPECT_EQ(DenominationText(FIRST_COIN), "2");
  EXPECT_EQ(DenominationText(9), "0,50");
  EXPECT_EQ(DenominationText(14), "0,01");
  struct Case {
    const char* text;
    std::optional<std::size_t> index;
  };
  // Either decimal mark, one or two decimals and leading zeros are accepted, so "050" is the 50 at
  // index 3. A third decimal, a missing side of the mark or a number too long for 64 bits is
  // refused.
  for (const Case& c : std::initializer_list<Case>{{"0.5", 9},
                                                   {"0,05", 12},
                                                   {"2,00", FIRST_COIN},
                                                   {"050", 3},
                                                   {"1000", std::nullopt},
                                                   {"3", std::nullopt},
                                                   {"0,5x", std::nullopt},
                                                   {"0,505", std::nullopt},
                                                   {",50", std::nullopt},
                                                   {"50,", std::nullopt},
                                                   {"", std::nullopt},
                                                   {"-50", std::nullopt},
                                                   {"99999999999999999999", std::nullopt}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DenominationOf(c.text), c.index);
  }
}

TEST(CashCount, TotalAddsThePiecesAndRefusesWhatNoCountIs) {
  Pieces pieces{};
  EXPECT_EQ(CountedTotal(pieces), 0);
  pieces[3] = 3;   // 3 x 50
  pieces[9] = 4;   // 4 x 0,50
  pieces[14] = 7;  // 7 x 0,01
  // 3 x 5000 + 4 x 50 + 7 x 1 = 15207 cents.
  EXPECT_EQ(CountedTotal(pieces), 15207);
  // The sum would still be positive, 15199, so the refusal must come from the count itself.
  pieces[14] = -1;
  EXPECT_EQ(CountedTotal(pieces), std::nullopt);
  pieces[14] = 0;
  // One piece more than fits: the product alone overflows.
  pieces[0] = std::numeric_limits<int64_t>::max() / 50000 + 1;
  EXPECT_EQ(CountedTotal(pieces), std::nullopt);
  // Here each product fits, but their sum does not.
  pieces[0] = std::numeric_limits<int64_t>::max() / 50000;
  pieces[1] = std::numeric_limits<int64_t>::max() / 20000;
  EXPECT_EQ(CountedTotal(pieces), std::nullopt);
}

// Bookings stand in the order of their days: the balance of a day is the one after its last.
TEST(CashCount, BookBalanceIsTheBalanceAfterTheDaysLastBooking) {
  const Ledger month =
      MonthOf({"Kasse", 1, "Januar", "2027", 1000}, {{500, 3, "a"}, {-200, 3, "b"}, {100, 7, "c"}});
  struct Case {
    int day;
    int position;
    int32_t balance;
  };
  // The balances run 1000, 1500, 1300, 1400. Day 0 gives the end of the month like day 31, day 6
  // falls back to the second booking of day 3, and day 2 lies before every booking, so position 0
  // carries the opening balance.
  for (const Case& c : std::initializer_list<Case>{
           {0, 3, 1400}, {31, 3, 1400}, {7, 3, 1400}, {6, 2, 1300}, {3, 2, 1300}, {2, 0, 1000}}) {
    SCOPED_TRACE(c.day);
    const BookBalance b = BookBalanceOn(month, c.day);
    EXPECT_EQ(b.position, c.position);
    EXPECT_EQ(b.balance, c.balance);
  }
}

}  // namespace
