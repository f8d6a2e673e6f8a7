// The cash counts a month's log holds: for the report of a period what was counted, when and by
// whom, in the order of the log; for a count's booking, which number it is among them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "changelog/audit.h"
#include "changelog/change_log_records.h"

struct LoggedCashCount {
  int number = 0;    // the record's number in the log
  std::string time;  // when it was written (ISO 8601)
  std::string user;  // the login name that wrote it
  CashCountRecord count;
};

// Every line of the log that is a cash count record; other lines, and lines that cannot be
// read, are passed over (the audit names them). Reads the lines to their end.
std::vector<LoggedCashCount> CashCountsOf(LogLines& lines);

// Whether a line of a log is a cash count by its kind.
bool NamesACashCount(std::string_view line);
// How many lines of the log are cash counts; lines read to the end.
int CashCountsInLog(LogLines& lines);
