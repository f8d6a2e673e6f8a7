// The figures of the cash report over the months of one account: the overview and its checks,
// each month's totals with what its log says, the income and expenses by category, the cash
// counts of the period and the scale of the chart. Pure: what the logs hold comes in read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "books/category_rules.h"
#include "books/month_set.h"
#include "books/summary.h"
#include "changelog/cash_counts.h"
#include "ledger/number_format.h"
#include "platform/clock.h"

// What a month's log says, read beside its file.
struct MonthLogFacts {
  std::string verifyState;  // as --verify says it ("in Ordnung", "2 Befunde", "kein Protokoll")
  std::string chainHead;    // as --verify names it
  std::vector<LoggedCashCount> counts;
};

struct ReportMonth {
  std::string name;       // the file as given
  std::string label;      // "Januar 2026" (UTF-8), or the header's words when no date
  std::string shortName;  // "Jan", for the chart
  std::string year;       // "2026"
  int bookings = 0;
  MonthTotals totals;
  std::string verifyState;
  std::string chainHead;
};

struct CategoryLine {
  std::string name;  // UTF-8
  int bookings = 0;
  int64_t sum = 0;      // cents, positive on both sides
  int shareTenths = 0;  // of the side's total, in tenths of a percent, rounded
};

struct CountLine {
  std::string date;        // TT.MM.JJJJ of the day counted, or the month when it has no date
  std::string countedBy;   // "Anna" or "Anna und Bert"
  int64_t counted = 0;     // Ist
  int64_t book = 0;        // Soll
  int64_t difference = 0;  // Ist minus Soll
};

// The value axis of the chart: from bottom to top in steps of step (all in cents), a round
// step (1, 2 or 5 times a power of ten) with at most MAX_CHART_STEPS steps; bottom below zero
// only for a value below zero.
struct ChartScale {
  int64_t bottom = 0;
  int64_t top = 0;
  int64_t step = 0;
  bool operator==(const ChartScale&) const = default;
};
inline constexpr int MAX_CHART_STEPS = 6;
ChartScale ChartScaleOf(int64_t lowest, int64_t highest);

struct YearReport {
  std::string account;  // UTF-8, as the first month names it
  std::string period;   // "Januar 2026 bis Dezember 2026", one month alone when it is one
  std::string made;     // TT.MM.JJJJ
  int64_t opening = 0;  // of the first month
  int64_t income = 0;
  int64_t expense = 0;
  int64_t closing = 0;  // of the last month
  int bookings = 0;
  std::vector<ReportMonth> months;  // in the order of time
  std::vector<Finding> checks;      // as --summary checks the balances
  std::string accountChain;         // the head of the account chain, "keine" without one
  std::vector<CategoryLine> incomeCategories;
  std::vector<CategoryLine> expenseCategories;
  std::vector<CountLine> counts;  // in the order of the months, each month's in its log's order
  ChartScale scale;               // over every month's income, expenses and closing balance
};

// facts: one for each month, in the order of months.
YearReport MakeYearReport(const std::vector<MonthFile>& months,
                          const std::vector<MonthLogFacts>& facts, const CategoryRules& rules,
                          std::string accountChain, Date made);

// A share in tenths of a percent as "12,3 %".
std::string ShareText(int tenths);
// The first n characters of UTF-8 text.
std::string FirstCharacters(const std::string& utf8, std::size_t n);
