// Small months for the tests of the commands over month files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "books/month_set.h"
#include "ledger/ledger.h"

struct Line {
  int32_t amount = 0;
  int16_t day = 0;
  std::string text;  // code page 437
};

// A month whose stored balances follow from the amounts (change them afterwards to break one).
inline MonthFile Month(std::string name, std::string_view monthName, std::string year,
                       int32_t opening, const std::vector<Line>& lines,
                       std::string account = "Haushalt") {
  Ledger l;
  l.accountName = std::move(account);
  l.firstPage = 1;
  l.monthName = std::string(monthName);
  l.year = std::move(year);
  l.openingBalance() = opening;
  for (const Line& line : lines) {
    const auto n = static_cast<std::size_t>(++l.bookingCount);
    l.amounts[n] = line.amount;
    l.days[n] = line.day;
    l.texts[n] = line.text;
  }
  RecomputeBalances(l, 1);
  return MonthFile{std::move(name), RecordOfLedger(std::move(l)), {}, {}, {}};
}
