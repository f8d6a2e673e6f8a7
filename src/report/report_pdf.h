// The cash report as sheets of A4 for the PDF: the head, the overview and the months, the chart
// in vector graphics, the categories, the counts and the signatures; a table that does not fit
// goes on over the next sheet with its headings again, and every sheet names its number.
#pragma once

#include <vector>

#include "platform/printer/drawing.h"
#include "report/year_report.h"

std::vector<DrawnPage> ReportPages(const YearReport& report);
