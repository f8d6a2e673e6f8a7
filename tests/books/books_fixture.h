// Small months for the tests of the commands over month files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "books/month_set.h"
#include "support/months.h"

// A month whose stored balances follow from the amounts (change them afterwards to break one).
inline MonthFile Month(std::string name, std::string_view monthName, std::string year,
                       int32_t opening, const std::vector<EnteredBooking>& lines,
                       std::string account = "Haushalt") {
  return MonthFile{
      std::move(name),
      MonthOf({std::move(account), 1, std::string(monthName), std::move(year), opening}, lines),
      {},
      {},
      {}};
}
