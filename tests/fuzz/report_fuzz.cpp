// Feeds arbitrary bytes as a month file to the cash report, alone and twice over (the same
// month a year later). Its figures add up: the categories of each side to the side's total, the
// months' totals to the overview, and the chart's scale holds every month; the text keeps to 80
// columns and is UTF-8 throughout; every text of the PDF's sheets stands on the sheet.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/month_format.h"
#include "platform/terminal_text.h"
#include "report/report_pdf.h"
#include "report/report_text.h"

namespace {

// The abort is what makes the fuzzer keep the input as a failure. The detail can hold bytes from
// that input, so it is escaped before it reaches the terminal.
void Fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "report check failed: %s\n%s\n", what, EscapeControls(detail).c_str());
  std::abort();
}

// Parsed on the first call and then shared by every later input, so results depend on the input
// alone.
const CategoryRules& Rules() {
  static const CategoryRules rules =
      ParseCategoryRules("[Einnahmen]\nA* = Erste\n*e* = Zweite\n[Ausgaben]\n*a* = Dritte\n",
                         "KATEGORIEN.INI")
          .rules;
  return rules;
}

bool Utf8(std::string_view text) {
  for (std::size_t k = 0; k < text.size();) {
    const auto c = static_cast<unsigned char>(text[k]);
    // The lead byte gives the length of the sequence: 0xC3 >> 5 is 6, so two bytes follow the
    // pattern. A stray continuation byte such as 0xA4 fits no case and gets 0.
    const std::size_t n = c < 0x80         ? 1
                          : (c >> 5) == 6  ? 2
                          : (c >> 4) == 14 ? 3
                          : (c >> 3) == 30 ? 4
                                           : 0;
    // The length test also keeps the loop below from reading past the end when the text stops
    // inside a sequence.
    if (n == 0 || k + n > text.size()) return false;
    for (std::size_t i = 1; i < n; ++i)
      if ((static_cast<unsigned char>(text[k + i]) & 0xC0) != 0x80) return false;
    k += n;
  }
  return true;
}

void Check(const std::vector<MonthFile>& months) {
  // The report takes one entry of log facts for each month, hence the vector of the same length.
  // The fixed date, 4 January 2027, keeps a failing input repeatable.
  const YearReport r =
      MakeYearReport(months, std::vector<MonthLogFacts>(months.size(), {"in Ordnung", "keine", {}}),
                     Rules(), "keine", Date{4, 1, 2027});
  int64_t income = 0, expense = 0;
  for (const CategoryLine& c : r.incomeCategories) income += c.sum;
  for (const CategoryLine& c : r.expenseCategories) expense += c.sum;
  if (income != r.income || expense != r.expense) Fail("categories do not add up to the sides");
  int64_t monthsIncome = 0;
  for (const ReportMonth& m : r.months) {
    monthsIncome += m.totals.income;
    // The closing balance is held to the same scale as the two sides, so the scale must reach
    // below zero when a month closes negative.
    for (int64_t v : {m.totals.income, m.totals.expense, m.totals.closing})
      if (v < r.scale.bottom || v > r.scale.top) Fail("a month beyond the chart's scale");
  }
  if (monthsIncome != r.income) Fail("months do not add up to the overview");
  if ((r.scale.top - r.scale.bottom) / r.scale.step > MAX_CHART_STEPS) Fail("too many steps");

  const std::string text = ReportText(r);
  if (!Utf8(text)) Fail("the text is no UTF-8", text);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (Columns(line) > REPORT_COLUMNS) Fail("a line wider than 80 columns", line);

  for (const DrawnPage& page : ReportPages(r)) {
    for (const DrawnText& t : page.texts) {
      if (!Utf8(t.utf8)) Fail("a text of the sheets is no UTF-8", t.utf8);
      const double width = TextWidth(t.utf8, t.size, t.weight);
      // x is the left edge, the right edge or the middle, depending on the alignment: with x 100
      // and width 30 the text starts at 100, 70 or 85.
      const double left = t.align == Align::Left    ? t.x
                          : t.align == Align::Right ? t.x - width
                                                    : t.x - width / 2;
      // The half unit on the right absorbs rounding in the measured width. Vertically only the
      // baseline is tested, not the height of the letters.
      if (left < 0 || left + width > SHEET_WIDTH + 0.5 || t.baseline < 0 ||
          t.baseline > SHEET_HEIGHT)
        Fail("a text beyond its sheet", t.utf8);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const ParsedMonth parsed =
      ParseMonthFile(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!parsed.ledger) return 0;
  const MonthFile month{"MAI94.SAL", *parsed.ledger, {}, {}, {}};
  Check({month});
  MonthFile later = month;
  later.name = "MAI95.SAL";
  // The copy differs only in name and year. It goes in first, so the report also meets months that
  // are not handed over by ascending year. An input whose own year is 9999 yields the same month
  // twice.
  later.ledger.year = "9999";
  Check({later, month});
  return 0;
}
