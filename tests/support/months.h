// Months for the tests and benchmarks, built as the program holds them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ledger/ledger.h"

// One booking as the user enters it; its balance follows from the ones before.
struct EnteredBooking {
  int32_t amount = 0;
  int16_t day = 0;
  std::string text;  // code page 437
};

// A month with this header whose balances run from the opening balance through the amounts.
// The entries are taken over: their texts are moved, not copied.
inline Ledger MonthOf(MonthHeader header, std::vector<EnteredBooking> entries) {
  Ledger month;
  month.header() = std::move(header);
  month.bookings.reserve(entries.size());
  for (EnteredBooking& e : entries)
    month.bookings.push_back(Booking{e.amount, 0, e.day, std::move(e.text)});
  RecomputeBalances(month, 1);
  return month;
}

// A month with the bookings as given, stored balances included, for the months whose balances
// do not follow from their amounts.
inline Ledger StoredMonth(MonthHeader header, std::vector<Booking> bookings) {
  Ledger month;
  month.header() = std::move(header);
  month.bookings = std::move(bookings);
  return month;
}
