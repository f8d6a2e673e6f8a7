// One month of one account in memory, and the rules its running balances follow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int MAX_BOOKINGS = 999;
constexpr int32_t BALANCE_LIMIT = 99999999;  // 999,999.99 in cents
constexpr int BOOKINGS_PER_PAGE = 28;
constexpr int TEXT_LENGTH = 27;
constexpr int AMOUNT_DIGITS = 8;

// One booking; the balance is the one after it. Texts in code page 437.
struct Booking {
  int32_t amount = 0;
  int32_t balance = 0;
  int16_t day = 0;
  std::string text;
  bool operator==(const Booking&) const = default;
};

// The five header fields of a month: the Ledger's own (its base), so that the change log can
// hold and compare a header alone.
struct MonthHeader {
  std::string accountName;
  int16_t firstPage = 0;
  std::string monthName;
  std::string year;
  int32_t openingBalance = 0;
  bool operator==(const MonthHeader&) const = default;
};

// A month: its header and only the bookings it has, so that the commands over thousands of
// months hold no empty slots. Bookings are counted from 1 as the table shows them.
struct Ledger : MonthHeader {
  std::vector<Booking> bookings;

  MonthHeader& header() { return *this; }
  const MonthHeader& header() const { return *this; }
  int16_t bookingCount() const { return static_cast<int16_t>(bookings.size()); }
  // Booking n, 1 to bookingCount().
  Booking& booking(int n) { return bookings[static_cast<std::size_t>(n - 1)]; }
  const Booking& booking(int n) const { return bookings[static_cast<std::size_t>(n - 1)]; }
  // The balance after booking n; n = 0 gives the opening balance.
  int32_t balanceAfter(int n) const { return n == 0 ? openingBalance : booking(n).balance; }

  bool operator==(const Ledger&) const = default;
};

// No bookings and an opening balance of 0; the rest of the header untouched.
void ClearBookings(Ledger& ledger);
// The balance after a booking of amount on before, held at the ends of 32 bits.
int32_t BalanceAfterAmount(int32_t before, int32_t amount);
void RecomputeBalances(Ledger& ledger, int firstChanged);
// The first booking whose stored balance is not the one the opening balance and the amounts
// give (as RecomputeBalances would make it); 0 when all of them are. A month typed in the
// program always gives 0; a file made by hand need not.
int FirstBalanceNotFollowing(const Ledger& ledger);
// 0 when every balance from firstChanged on lies within the limit; otherwise the excess
// (positive: too large by that many cents; negative: the smallest balance plus the limit).
int32_t CheckBalanceLimits(const Ledger& ledger, int firstChanged);
int16_t PageOfBooking(const Ledger& ledger, int n);
// Changes booking n to amount and recomputes the balances from it. 0 when every balance from
// n on stays within the limits; otherwise the excess (as CheckBalanceLimits gives it), and the
// ledger is as it was.
int32_t TryChangeAmount(Ledger& ledger, int n, int32_t amount);
// The balance check of a booking of amount at n, without changing the ledger: inserted at n
// (n up to bookingCount + 1, later ones moving up) or in place of booking n. 0 or the excess
// exactly as TryChangeAmount would give it for the same change.
int32_t CheckBooking(const Ledger& ledger, int n, int32_t amount, bool inserted);
// Puts booking in at n as CheckBooking places it (inserted needs room) and recomputes the
// balances from it. 0 when it stands; otherwise the excess, and the ledger is as it was.
int32_t TryCommitBooking(Ledger& ledger, int n, const Booking& booking, bool inserted);
// Removes booking n unless a later balance would then leave the limits. 0 when it is gone;
// otherwise the excess, and the ledger is as it was. A booking of 0 moves no balance, so it
// always goes (only balances a file left beyond the limits could fail the check).
int32_t TryRemoveBooking(Ledger& ledger, int n);
// Removes booking p (later ones move down); bookingCount - 1. Nothing when there is no p.
void RemoveBooking(Ledger& ledger, int p);
// Inserts an empty booking at p (p..bookingCount move up); bookingCount + 1. Needs room.
void InsertEmptyBooking(Ledger& ledger, int p);
