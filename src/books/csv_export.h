// The bookings as CSV for German spreadsheets: separator ";", decimal comma, RFC 4180 quoting,
// CR LF line ends, UTF-8.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "books/month_set.h"

// The header row, then one row per booking, the months by year and month.
void WriteCsv(std::ostream& out, const std::vector<MonthFile>& months);
// One field, quoted when it holds ";", a double quote, CR or LF.
std::string CsvField(std::string_view text);
