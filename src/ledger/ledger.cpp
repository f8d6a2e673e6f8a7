#include "ledger/ledger.h"

#include <algorithm>
#include <limits>

void ClearBookings(Ledger& ledger) {
  ledger.amounts.fill(0);
  ledger.balances.fill(0);
  ledger.days.fill(0);
  for (auto& text : ledger.texts) text.clear();
  ledger.bookingCount = 0;
}

void RecomputeBalances(Ledger& ledger, int firstChanged) {
  const int first = std::max(firstChanged, 1);
  for (int i = first; i <= ledger.bookingCount; ++i) {
    // Balances read from a file are taken as stored and may be anything a 32-bit field holds;
    // saturate instead of wrapping so that an overflow can never come back inside the limits.
    const int64_t sum = int64_t{ledger.amounts[i]} + ledger.balances[i - 1];
    ledger.balances[i] = static_cast<int32_t>(std::clamp<int64_t>(
        sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  }
}

int32_t CheckBalanceLimits(const Ledger& ledger, int firstChanged) {
  int32_t hi = -BALANCE_LIMIT;
  int32_t lo = BALANCE_LIMIT;
  for (int i = std::max(firstChanged, 0); i <= ledger.bookingCount; ++i) {
    hi = std::max(hi, ledger.balances[i]);
    lo = std::min(lo, ledger.balances[i]);
  }
  int32_t excess = 0;
  // Computed in 64 bits: a stored balance near the 32-bit edge must not overflow the difference.
  if (hi > BALANCE_LIMIT)
    excess = static_cast<int32_t>(std::min<int64_t>(int64_t{hi} - BALANCE_LIMIT, INT32_MAX));
  if (lo < -BALANCE_LIMIT)
    excess = static_cast<int32_t>(std::max<int64_t>(int64_t{lo} + BALANCE_LIMIT, INT32_MIN));
  return excess;
}

int16_t PageOfBooking(const Ledger& ledger, int n) {
  // Floor division: booking 0 (the opening line) belongs to the page before the first.
  const int offset = n - 1;
  const int pages = offset >= 0 ? offset / BOOKINGS_PER_PAGE
                                : -((-offset + BOOKINGS_PER_PAGE - 1) / BOOKINGS_PER_PAGE);
  return static_cast<int16_t>(ledger.firstPage + pages);
}

int32_t TryChangeAmount(Ledger& ledger, int n, int32_t amount) {
  int32_t& slot = ledger.amounts[static_cast<std::size_t>(n)];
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

int32_t TryRemoveBooking(Ledger& ledger, int n) {
  // With its amount at 0 every later balance is what it would be without the booking.
  const int32_t amount = ledger.amounts[static_cast<std::size_t>(n)];
  if (amount != 0) {
    const int32_t excess = TryChangeAmount(ledger, n, 0);
    if (excess != 0) return excess;
  }
  RemoveBooking(ledger, n);
  RecomputeBalances(ledger, n);
  return 0;
}

void RemoveBooking(Ledger& ledger, int p) {
  const int count = ledger.bookingCount;
  if (p < 1 || p > count) return;
  for (int i = p; i < count; ++i) {
    ledger.amounts[i] = ledger.amounts[i + 1];
    ledger.balances[i] = ledger.balances[i + 1];
    ledger.days[i] = ledger.days[i + 1];
    ledger.texts[i] = std::move(ledger.texts[i + 1]);
  }
  ledger.amounts[count] = 0;
  ledger.balances[count] = 0;
  ledger.days[count] = 0;
  ledger.texts[count].clear();
  ledger.bookingCount = static_cast<int16_t>(count - 1);
}

void InsertEmptyBooking(Ledger& ledger, int p) {
  const int count = ledger.bookingCount;
  if (count >= MAX_BOOKINGS || p < 1 || p > count + 1) return;
  for (int i = count; i >= p; --i) {
    ledger.amounts[i + 1] = ledger.amounts[i];
    ledger.balances[i + 1] = ledger.balances[i];
    ledger.days[i + 1] = ledger.days[i];
    ledger.texts[i + 1] = std::move(ledger.texts[i]);
  }
  ledger.amounts[p] = 0;
  ledger.balances[p] = 0;
  ledger.days[p] = 0;
  ledger.texts[p].clear();
  ledger.bookingCount = static_cast<int16_t>(count + 1);
}
