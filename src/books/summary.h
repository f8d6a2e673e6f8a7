// A year at a glance: one line per month with its totals, and the checks that the stored
// balances add up.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "books/month_set.h"

struct MonthTotals {
  int64_t opening = 0;
  int64_t income = 0;
  int64_t expense = 0;  // as a positive sum
  int64_t closing = 0;  // the last stored balance, the opening one without bookings
};

MonthTotals TotalsOf(const Ledger& month);

struct Finding {
  bool failure = false;  // a check failed; otherwise a note (a gap, an unknown month)
  std::string text;
};

// The checks over the months in chronological order: every stored balance against the one
// before it plus the amount; each month's opening balance against the closing balance of the
// month before it of the same account (as the journal names it); the months missing between
// them.
std::vector<Finding> CheckMonths(const std::vector<MonthFile>& months);

// Each finding as a line ("Fehler: ...", "Hinweis: ..."), then the verdict: "Alle Bestände
// stimmen." or the number of failures.
std::vector<std::string> FindingLines(const std::vector<Finding>& findings);

// The table, then the findings. True when no check failed.
bool WriteSummary(std::ostream& out, const std::vector<MonthFile>& months);
