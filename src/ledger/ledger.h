// One month of one account in memory, and the rules its running balances follow.
#pragma once

#include <array>
#include <cstdint>
#include <string>

constexpr int MAX_BOOKINGS = 999;
constexpr int32_t BALANCE_LIMIT = 99999999;  // 999,999.99 in cents
constexpr int BOOKINGS_PER_PAGE = 28;
constexpr int TEXT_LENGTH = 27;
constexpr int AMOUNT_DIGITS = 8;

// Four parallel arrays: amounts, days and texts indexed from 1, balances from 0 with the
// opening balance in slot 0. Slots beyond bookingCount hold 0 or empty.
struct Ledger {
  std::string accountName;
  int16_t firstPage = 0;
  std::string monthName;
  std::string year;
  int16_t bookingCount = 0;
  std::array<int32_t, MAX_BOOKINGS + 1> amounts{};
  std::array<int32_t, MAX_BOOKINGS + 1> balances{};
  std::array<int16_t, MAX_BOOKINGS + 1> days{};
  std::array<std::string, MAX_BOOKINGS + 1> texts{};

  int32_t& openingBalance() { return balances[0]; }
  int32_t openingBalance() const { return balances[0]; }

  bool operator==(const Ledger&) const = default;
};

// Every slot of the four arrays 0 or empty, opening balance included; header untouched.
void ClearBookings(Ledger& ledger);
void RecomputeBalances(Ledger& ledger, int firstChanged);
// 0 when every balance from firstChanged on lies within the limit; otherwise the excess
// (positive: too large by that many cents; negative: the smallest balance plus the limit).
int32_t CheckBalanceLimits(const Ledger& ledger, int firstChanged);
int16_t PageOfBooking(const Ledger& ledger, int n);
// Changes booking n to amount and recomputes the balances from it. 0 when every balance from
// n on stays within the limits; otherwise the excess (as CheckBalanceLimits gives it), and the
// ledger is as it was.
int32_t TryChangeAmount(Ledger& ledger, int n, int32_t amount);
// Removes booking n unless a later balance would then leave the limits. 0 when it is gone;
// otherwise the excess, and the ledger is as it was. A booking of 0 moves no balance, so it
// always goes (only balances a file left beyond the limits could fail the check).
int32_t TryRemoveBooking(Ledger& ledger, int n);
// Removes booking p (later ones move down, the freed last slot is cleared); bookingCount - 1.
void RemoveBooking(Ledger& ledger, int p);
// Inserts an empty booking at p (p..bookingCount move up); bookingCount + 1. Needs room.
void InsertEmptyBooking(Ledger& ledger, int p);
