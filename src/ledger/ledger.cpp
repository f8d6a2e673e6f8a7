#include "ledger/ledger.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

void ClearBookings(Ledger& ledger) {
  ledger.bookings.clear();
  ledger.openingBalance = 0;
}

namespace {

// The highest and lowest of a run of balances, and what the higher or lower goes beyond the
// limits by.
struct BalanceRange {
  int32_t hi = -BALANCE_LIMIT;
  int32_t lo = BALANCE_LIMIT;

  void Take(int32_t balance) {
    hi = std::max(hi, balance);
    lo = std::min(lo, balance);
  }
  int32_t Excess() const {
    int32_t excess = 0;
    // Computed in 64 bits: a stored balance near the 32-bit edge must not overflow the
    // difference.
    if (hi > BALANCE_LIMIT)
      excess = static_cast<int32_t>(std::min<int64_t>(int64_t{hi} - BALANCE_LIMIT, INT32_MAX));
    if (lo < -BALANCE_LIMIT)
      excess = static_cast<int32_t>(std::max<int64_t>(int64_t{lo} + BALANCE_LIMIT, INT32_MIN));
    return excess;
  }
};

}  // namespace

int32_t BalanceAfterAmount(int32_t before, int32_t amount) {
  // Balances read from a file are taken as stored and may be anything a 32-bit field holds;
  // saturate instead of wrapping so that an overflow can never come back inside the limits.
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{before} + amount,
                                                  std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

void RecomputeBalances(Ledger& ledger, int firstChanged) {
  const int first = std::max(firstChanged, 1);
  if (first > ledger.bookingCount()) return;
  int32_t before = ledger.balanceAfter(first - 1);
  for (auto b = ledger.bookings.begin() + (first - 1); b != ledger.bookings.end(); ++b) {
    b->balance = BalanceAfterAmount(before, b->amount);
    before = b->balance;
  }
}

int FirstBalanceNotFollowing(const Ledger& ledger) {
  int32_t before = ledger.openingBalance;
  for (int n = 1; n <= ledger.bookingCount(); ++n) {
    const Booking& b = ledger.booking(n);
    if (b.balance != BalanceAfterAmount(before, b.amount)) return n;
    before = b.balance;
  }
  return 0;
}

int32_t CheckBalanceLimits(const Ledger& ledger, int firstChanged) {
  BalanceRange range;
  for (int i = std::max(firstChanged, 0); i <= ledger.bookingCount(); ++i) {
    range.Take(ledger.balanceAfter(i));
  }
  return range.Excess();
}

int16_t PageOfBooking(const Ledger& ledger, int n) {
  // Floor division: booking 0 (the opening line) belongs to the page before the first.
  const int offset = n - 1;
  const int pages = offset >= 0 ? offset / BOOKINGS_PER_PAGE
                                : -((-offset + BOOKINGS_PER_PAGE - 1) / BOOKINGS_PER_PAGE);
  return static_cast<int16_t>(ledger.firstPage + pages);
}

int32_t TryChangeAmount(Ledger& ledger, int n, int32_t amount) {
  int32_t& slot = ledger.booking(n).amount;
  const int32_t before = slot;
  slot = amount;
  RecomputeBalances(ledger, n);
  const int32_t excess = CheckBalanceLimits(ledger, n);
  if (excess != 0) {
    slot = before;
    RecomputeBalances(ledger, n);
  }
  return excess;
}

int32_t CheckBooking(const Ledger& ledger, int n, int32_t amount, bool inserted) {
  // The balances from n on as RecomputeBalances would make them, run through without a copy of
  // the month.
  BalanceRange range;
  int32_t balance = BalanceAfterAmount(ledger.balanceAfter(n - 1), amount);
  range.Take(balance);
  const auto end = ledger.bookings.end();
  for (auto b = ledger.bookings.begin() + (inserted ? n - 1 : n); b < end; ++b) {
    balance = BalanceAfterAmount(balance, b->amount);
    range.Take(balance);
  }
  return range.Excess();
}

int32_t TryCommitBooking(Ledger& ledger, int n, const Booking& booking, bool inserted) {
  Booking old;
  if (inserted) {
    ledger.bookings.insert(ledger.bookings.begin() + (n - 1), booking);
  } else {
    old = std::exchange(ledger.booking(n), booking);
  }
  // Recomputed and checked in one pass; the balances it replaces are kept aside, so that a
  // refusal gives the month back exactly as it was, balances a file left wrong included.
  const auto first = ledger.bookings.begin() + (n - 1);
  const auto count = static_cast<std::size_t>(ledger.bookings.end() - first);
  const auto replaced = std::make_unique_for_overwrite<int32_t[]>(count);
  int32_t* kept = replaced.get();
  BalanceRange range;
  int32_t before = ledger.balanceAfter(n - 1);
  for (auto b = first; b != ledger.bookings.end(); ++b) {
    *kept++ = b->balance;
    b->balance = BalanceAfterAmount(before, b->amount);
    range.Take(b->balance);
    before = b->balance;
  }
  const int32_t excess = range.Excess();
  if (excess == 0) return 0;
  for (std::size_t k = 0; k < count; ++k)
    first[static_cast<std::ptrdiff_t>(k)].balance = replaced[k];
  if (inserted) {
    ledger.bookings.erase(ledger.bookings.begin() + (n - 1));
  } else {
    ledger.booking(n) = std::move(old);
  }
  return excess;
}

int32_t TryRemoveBooking(Ledger& ledger, int n) {
  // With its amount at 0 every later balance is what it would be without the booking.
  if (ledger.booking(n).amount != 0) {
    const int32_t excess = TryChangeAmount(ledger, n, 0);
    if (excess != 0) return excess;
  }
  RemoveBooking(ledger, n);
  RecomputeBalances(ledger, n);
  return 0;
}

void RemoveBooking(Ledger& ledger, int p) {
  if (p < 1 || p > ledger.bookingCount()) return;
  ledger.bookings.erase(ledger.bookings.begin() + (p - 1));
}

void InsertEmptyBooking(Ledger& ledger, int p) {
  const int count = ledger.bookingCount();
  if (count >= MAX_BOOKINGS || p < 1 || p > count + 1) return;
  ledger.bookings.insert(ledger.bookings.begin() + (p - 1), Booking{});
}
