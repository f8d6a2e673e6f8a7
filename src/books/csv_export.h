// The bookings as CSV for German spreadsheets: separator ";", decimal comma, RFC 4180 quoting,
// CR LF line ends, UTF-8.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "books/month_set.h"

// How text cells go out: as the data are, or guarded against a spreadsheet reading a cell that
// begins with "=", "+", "-" or "@" as a formula (a single quote put before it).
enum class CsvCells { AsData, FormulaSafe };

// The header row, then one row per booking, the months by year and month.
void WriteCsv(std::ostream& out, const std::vector<MonthFile>& months,
              CsvCells cells = CsvCells::AsData);
// One field, quoted when it holds ";", a double quote, CR or LF.
std::string CsvField(std::string_view text);
