// The cash counts a month's log holds: a count's booking is named after its number among them.
#pragma once

#include <string_view>

#include "changelog/audit.h"

// Whether a line of a log is a cash count by its kind.
bool NamesACashCount(std::string_view line);
// How many lines of the log are cash counts; lines read to the end.
int CashCountsInLog(LogLines& lines);
