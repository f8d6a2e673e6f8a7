// The cash report as text for a terminal of 80 columns: the same parts as the PDF, the chart
// in block characters of code page 437 (in UTF-8).
#pragma once

#include <string>
#include <vector>

#include "report/year_report.h"

inline constexpr std::size_t REPORT_COLUMNS = 80;

// The whole report, every line at most REPORT_COLUMNS characters wide (UTF-8).
std::string ReportText(const YearReport& report);

// The chart alone: per chart at most as many months as fit, in rows of block characters.
std::vector<std::string> ChartLines(const YearReport& report);

// Text broken at blanks into lines of at most width characters (a word longer than that is
// cut); one empty line for empty text.
std::vector<std::string> Wrapped(const std::string& utf8, std::size_t width);
// Characters of UTF-8 text.
std::size_t Columns(const std::string& utf8);
