/*
 * Builds month files in memory, makes a year report of them and compares its figures.
 * MakeYearReport takes one entry of log facts for each month, matched by position in the order
 * given, while the report holds months and counts in the order of time. Amounts are in cents and
 * shares in tenths of a percent. The chart's scale is tried on its own with chosen bounds, then
 * once more through a whole report.
 */
#include "report/year_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "books/books_fixture.h"
#include "platform/cp437.h"

namespace {

using ::testing::ElementsAre;
using ::testing::Field;

CategoryRules Rules() {
  return ParseCategoryRules(
             "[Einnahmen]\nBeitrag* = Beiträge\nSpende* = Spenden\n"
             "[Ausgaben]\nMiete* = Miete\n",
             "KATEGORIEN.INI")
      .rules;
}

std::vector<MonthLogFacts> Facts(std::size_t n) {
  return std::vector<MonthLogFacts>(n, MonthLogFacts{"in Ordnung", "0123456789abcdef", {}});
}

// ist is what was counted, soll what the books say; the user is set so that a count without a name
// still has someone to show.
LoggedCashCount Counted(int day, int64_t ist, int64_t soll, std::string by, std::string second) {
  LoggedCashCount c;
  c.user = "anna";
  c.count.day = day;
  c.count.counted = ist;
  c.count.bookBalance = soll;
  c.count.countedBy = std::move(by);
  c.count.secondPerson = std::move(second);
  return c;
}

TEST(YearReportTest, OverviewCategoriesAndCountsOverMonthsGivenInAnyOrder) {
  // January runs 10000 + 2000 - 1000 + 0 = 11000, which February opens with, and February ends at
  // 11000 + 3000 - 1000 = 13000. With no jump in between, the checks have to stay empty.
  std::vector<MonthFile> months;
  months.push_back(Month("FEB26.SAL", "Februar", "2026", 11000,
                         {{3000, 2, "Spende Fest"}, {-1000, 3, "Porto"}}, "Vereinskasse "));
  months.push_back(Month("JAN26.SAL", "Januar", "2026", 10000,
                         {{2000, 1, "Beitrag Anna"}, {-1000, 5, "Miete Januar"}, {0, 6, "Null"}},
                         " Vereinskasse"));
  // facts[0] belongs to February, as that month was pushed first.
  std::vector<MonthLogFacts> facts = Facts(2);
  facts[0].counts = {Counted(28, 12900, 13000, "Bert", "Carla")};
  facts[1].counts = {Counted(5, 11000, 11000, "", "")};
  const YearReport r = MakeYearReport(months, facts, Rules(), "fedcba9876543210", Date{4, 1, 2027});

  // The two spellings differ in blanks at the ends and count as one account.
  EXPECT_EQ(r.account, "Vereinskasse");
  EXPECT_EQ(r.period, "Januar 2026 bis Februar 2026");
  EXPECT_EQ(r.made, "04.01.2027");
  EXPECT_EQ(r.opening, 10000);
  EXPECT_EQ(r.income, 5000);
  EXPECT_EQ(r.expense, 2000);
  EXPECT_EQ(r.closing, 13000);
  EXPECT_EQ(r.bookings, 5);
  EXPECT_THAT(r.months, ElementsAre(Field(&ReportMonth::name, "JAN26.SAL"),
                                    Field(&ReportMonth::name, "FEB26.SAL")));
  EXPECT_EQ(r.months[1].shortName, "Feb");
  EXPECT_EQ(r.months[0].totals.closing, 11000);
  EXPECT_THAT(r.checks, ElementsAre());
  // Shares of the side's total; a category without a booking is left out, the zero amount too.
  EXPECT_THAT(
      r.incomeCategories,
      ElementsAre(
          AllOf(Field(&CategoryLine::name, "Beiträge"), Field(&CategoryLine::sum, 2000),
                Field(&CategoryLine::bookings, 1), Field(&CategoryLine::shareTenths, 400)),
          AllOf(Field(&CategoryLine::name, "Spenden"), Field(&CategoryLine::shareTenths, 600))));
  // No rule covers Porto, so its 1000 falls to Sonstige Ausgaben: 1000 of 2000 is 500 tenths.
  EXPECT_THAT(
      r.expenseCategories,
      ElementsAre(AllOf(Field(&CategoryLine::name, "Miete"), Field(&CategoryLine::sum, 1000)),
                  AllOf(Field(&CategoryLine::name, "Sonstige Ausgaben"),
                        Field(&CategoryLine::shareTenths, 500))));
  // The counts in the order of time, the day's date from the month, who counted.
  ASSERT_EQ(r.counts.size(), 2u);
  EXPECT_EQ(r.counts[0].date, "05.01.2026");
  EXPECT_EQ(r.counts[0].countedBy, "anna");  // no name given: the log's user
  EXPECT_EQ(r.counts[1].date, "28.02.2026");
  EXPECT_EQ(r.counts[1].countedBy, "Bert und Carla");
  EXPECT_EQ(r.counts[1].difference, -100);
}

TEST(YearReportTest, TheChecksAreThoseOfTheSummary) {
  std::vector<MonthFile> months;
  // January closes at 9900 but February opens at 5000, and March is missing before April: two
  // findings, of which one counts as an error.
  months.push_back(Month("JAN26.SAL", "Januar", "2026", 10000, {{-100, 1, "a"}}));
  months.push_back(Month("FEB26.SAL", "Februar", "2026", 5000, {}));
  months.push_back(Month("APR26.SAL", "April", "2026", 5000, {}));
  const YearReport r = MakeYearReport(months, Facts(3), {}, "keine", Date{});
  const std::vector<Finding> summary = CheckMonths(months);
  ASSERT_EQ(r.checks.size(), 2u);
  for (std::size_t k = 0; k < summary.size(); ++k) EXPECT_EQ(r.checks[k].text, summary[k].text);
  EXPECT_THAT(FindingLines(r.checks).back(), "1 Fehler in den Beständen.");
}

TEST(YearReportTest, SharesRoundToTheNearestTenth) {
  std::vector<MonthFile> months;
  // No rule covers a, so the three cents form a line of their own. 3 of 303 is 0.99 %, or 9.9
  // tenths, which rounds to 10; cutting off would give 9.
  months.push_back(
      Month("JAN26.SAL", "Januar", "2026", 0, {{1, 1, "a"}, {1, 1, "a"}, {1, 1, "a"}}));
  std::vector<EnteredBooking> thirds = {{100, 1, "Beitrag"}, {200, 1, "Spende"}};
  months.push_back(Month("FEB26.SAL", "Februar", "2026", 3, std::move(thirds)));
  const YearReport r = MakeYearReport(months, Facts(2), Rules(), "keine", Date{});
  // 100 of 303 is 33.0 %, 200 of 303 is 66.0 %, 3 of 303 is 1.0 %.
  EXPECT_THAT(r.incomeCategories, ElementsAre(Field(&CategoryLine::shareTenths, 330),
                                              Field(&CategoryLine::shareTenths, 660),
                                              Field(&CategoryLine::shareTenths, 10)));
  EXPECT_EQ(ShareText(r.incomeCategories[0].shareTenths), "33,0 %");
}

TEST(YearReportTest, TheChartScaleIsRoundAndHoldsEveryValue) {
  struct Case {
    int64_t lowest, highest;
    ChartScale scale;
  };
  // Bounds are whole multiples of the step: 123456 with steps of 50000 needs a top of 150000, and
  // -5000 with steps of 20000 a bottom of -20000. One cent over 500000 adds a step. The last case
  // takes the largest signed 32-bit amount, whose top no longer fits that type.
  const Case cases[] = {
      {0, 0, {0, 100, 100}},             // an empty year still has an axis
      {0, 99, {0, 100, 100}},            // whole euros at least
      {0, 500000, {0, 500000, 100000}},  // the largest month on the top line
      {0, 500001, {0, 600000, 100000}},
      {0, 123456, {0, 150000, 50000}},
      {-5000, 100000, {-20000, 100000, 20000}},  // a balance below zero
      {0, 2147483647, {0, 2500000000, 500000000}},
  };
  for (const Case& c : cases) {
    const ChartScale s = ChartScaleOf(c.lowest, c.highest);
    EXPECT_EQ(s, c.scale) << c.lowest << " " << c.highest;
    EXPECT_LE((s.top - s.bottom) / s.step, MAX_CHART_STEPS);
    EXPECT_TRUE(s.bottom <= c.lowest && s.top >= c.highest);
  }
}

TEST(YearReportTest, TheScaleFollowsTheLargestMonth) {
  std::vector<MonthFile> months;
  // The expense of 310000 is the highest value and February's closing, 80000 - 310000 = -230000,
  // the lowest. In steps of 200000 these go out to 400000 and -400000.
  months.push_back(Month("JAN26.SAL", "Januar", "2026", 0, {{90000, 1, "a"}, {-10000, 2, "b"}}));
  months.push_back(Month("FEB26.SAL", "Februar", "2026", 80000, {{-310000, 1, "c"}}));
  const YearReport r = MakeYearReport(months, Facts(2), {}, "keine", Date{});
  EXPECT_EQ(r.scale, (ChartScale{-400000, 400000, 200000}));
}

}  // namespace
