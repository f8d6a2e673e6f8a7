/*
 * Gathers the figures of the report from the month files, their log facts and the category rules.
 * MakeYearReport walks the months once in the order of time, fills a row for each, adds its
 * bookings to the income or expense Side and its cash counts to the list, and tracks the lowest
 * and highest values. Shares and ChartScaleOf run after the walk, because they need the finished
 * totals and extremes.
 */
#include "report/year_report.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "ledger/month_names.h"
#include "ledger/number_format.h"
#include "platform/cp437.h"

namespace {

std::string DateText(int day, int month, int year) {
  char text[40];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", day, month, year);
  return text;
}

// order holds the sequence for the report, lines the running sums by name. Shares walks order, so
// a category has to be listed there to appear.
struct Side {
  std::vector<std::string> order;
  std::map<std::string, CategoryLine> lines;
};

Side SideOf(const CategoryRules& rules, bool income) {
  Side side;
  side.order = CategoryOrder(rules, income);
  for (const std::string& name : side.order) side.lines[name].name = name;
  return side;
}

// The categories that hold a booking, in the file's order, each with its share of total.
std::vector<CategoryLine> Shares(const Side& side, int64_t total) {
  std::vector<CategoryLine> out;
  for (const std::string& name : side.order) {
    CategoryLine line = side.lines.at(name);
    if (line.bookings == 0) continue;
    // Rounded to the nearest: 1 of 3 gives (2000 + 3) / 6 = 333, 2 of 3 give 4003 / 6 = 667. Each
    // line is rounded alone, so the shares need not add up to 1000.
    line.shareTenths = total == 0 ? 0 : static_cast<int>((line.sum * 2000 + total) / (2 * total));
    out.push_back(std::move(line));
  }
  return out;
}

}  // namespace

// Takes a first byte and then its continuation bytes, so no character is split: 3 characters of
// "März" are 4 bytes. Shorter text comes back whole.
std::string FirstCharacters(const std::string& utf8, std::size_t n) {
  std::size_t end = 0;
  for (std::size_t count = 0; end < utf8.size() && count < n; ++count) {
    ++end;
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
  }
  return utf8.substr(0, end);
}

std::string ShareText(int tenths) {
  return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " %";
}

// Tries steps of 100, 200, 500, 1000 cents and so on and takes the first that spans the range in
// few enough steps. For 0 to 123456, 20000 would need 7 steps and 50000 needs 3, so top is 150000.
ChartScale ChartScaleOf(int64_t lowest, int64_t highest) {
  const int64_t low = std::min<int64_t>(0, lowest), high = std::max<int64_t>(0, highest);
  // Whole euros at least: an axis in cents helps nobody.
  for (int64_t power = 100;; power *= 10) {
    for (int64_t factor : {1, 2, 5}) {
      const int64_t step = power * factor;
      // At least one step, so that a report of zeros gets an axis from 0 to 100 and ChartLines has
      // no zero divisor.
      const int64_t top = std::max<int64_t>((high + step - 1) / step, 1);
      const int64_t bottom = low < 0 ? -((-low + step - 1) / step) : 0;
      if (top - bottom <= MAX_CHART_STEPS) return {bottom * step, top * step, step};
    }
  }
}

YearReport MakeYearReport(const std::vector<MonthFile>& months,
                          const std::vector<MonthLogFacts>& facts, const CategoryRules& rules,
                          std::string accountChain, Date made) {
  YearReport report;
  report.made = DateText(made.day, made.month, made.year);
  report.accountChain = std::move(accountChain);
  report.checks = CheckMonths(months);
  Side income = SideOf(rules, true), expense = SideOf(rules, false);
  int64_t lowest = 0, highest = 0;
  const std::vector<std::size_t> order = ChronologicalOrder(months);
  for (std::size_t position : order) {
    const MonthFile& month = months[position];
    const Ledger& l = month.ledger;
    ReportMonth row;
    row.name = month.name;
    row.bookings = l.bookingCount();
    row.totals = TotalsOf(l);
    // facts runs parallel to months as passed in, so it is indexed by position and not by the
    // row's place in time.
    row.verifyState = facts[position].verifyState;
    row.chainHead = facts[position].chainHead;
    const std::optional<int> index = MonthIndex(l);
    if (index) {
      const std::string name = cp437::ToUtf8(MonthName(*index % 12 + 1));
      row.year = std::to_string(*index / 12);
      row.label = name + " " + row.year;
      row.shortName = FirstCharacters(name, 3);
    } else {
      row.year = cp437::ToUtf8(l.year);
      row.label = cp437::ToUtf8(l.monthName) + " " + row.year;
      row.shortName = FirstCharacters(cp437::ToUtf8(l.monthName), 3);
    }
    for (const Booking& b : l.bookings) {
      // A booking of zero belongs to neither side and would otherwise count as an expense.
      if (b.amount == 0) continue;
      Side& side = b.amount > 0 ? income : expense;
      CategoryLine& line = side.lines[CategoryOf(rules, b.text, b.amount > 0)];
      // Widened before the sign is turned, so that the negation cannot overflow a narrower type.
      line.sum += b.amount > 0 ? int64_t{b.amount} : -int64_t{b.amount};
      ++line.bookings;
    }
    for (const LoggedCashCount& logged : facts[position].counts) {
      const CashCountRecord& c = logged.count;
      CountLine count;
      count.date = index && c.day > 0 ? DateText(c.day, *index % 12 + 1, *index / 12) : row.label;
      count.countedBy = c.countedBy.empty() ? logged.user : c.countedBy;
      if (!c.secondPerson.empty()) count.countedBy += " und " + c.secondPerson;
      count.counted = c.counted;
      count.book = c.bookBalance;
      count.difference = c.counted - c.bookBalance;
      report.counts.push_back(std::move(count));
    }
    report.income += row.totals.income;
    report.expense += row.totals.expense;
    report.bookings += row.bookings;
    lowest = std::min({lowest, row.totals.closing});
    highest = std::max({highest, row.totals.income, row.totals.expense, row.totals.closing});
    // Comes last in the turn: the move empties row, whose label and totals are read above.
    report.months.push_back(std::move(row));
  }
  if (!report.months.empty()) {
    const Ledger& first = months[order.front()].ledger;
    const std::string account = cp437::ToUtf8(first.accountName);
    const std::size_t from = account.find_first_not_of(' ');
    if (from != std::string::npos)
      report.account = account.substr(from, account.find_last_not_of(' ') + 1 - from);
    // Balances are taken from the two ends of the period, not added up like income and expenses.
    report.opening = report.months.front().totals.opening;
    report.closing = report.months.back().totals.closing;
    report.period = report.months.front().label;
    if (report.months.size() > 1) report.period += " bis " + report.months.back().label;
  }
  report.incomeCategories = Shares(income, report.income);
  report.expenseCategories = Shares(expense, report.expense);
  report.scale = ChartScaleOf(lowest, highest);
  return report;
}
