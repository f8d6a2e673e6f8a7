// The two forms of the report: the text for 80 columns and the sheets of the PDF.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "books/books_fixture.h"
#include "platform/cp437.h"
#include "report/report_pdf.h"
#include "report/report_text.h"

namespace {

using ::testing::HasSubstr;

const char* const MONTHS[] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                              "Juli",   "August",  "September", "Oktober", "November", "Dezember"};

// Years of months with many categories, long names and counts: what has to stay readable.
YearReport Crowded(int years, int categories) {
  std::vector<MonthFile> months;
  int32_t opening = 100000;
  std::string rules = "[Einnahmen]\n";
  for (int c = 0; c < categories; ++c) {
    rules += "Posten " + std::to_string(c) +
             " = Kategorie mit einem sehr langen Namen, der nicht in eine Spalte passt, Nummer " +
             std::to_string(c) + "\n";
  }
  for (int m = 0; m < 12 * years; ++m) {
    std::vector<EnteredBooking> bookings;
    for (int c = 0; c < categories; ++c)
      bookings.push_back({1000 * (c + 1) + m, 1, "Posten " + std::to_string(c)});
    bookings.push_back({-(50000 + 1000 * m), 2, "Miete"});
    MonthFile month = Month("M" + std::to_string(m) + ".SAL", cp437::FromUtf8(MONTHS[m % 12]),
                            std::to_string(2020 + m / 12), opening, bookings);
    opening = month.ledger.balanceAfter(month.ledger.bookingCount());
    months.push_back(std::move(month));
  }
  std::vector<MonthLogFacts> facts(months.size(), {"in Ordnung", "0123456789abcdef", {}});
  LoggedCashCount count;
  count.count = {{}, 123456, 123400, 15, "Anna Beispielname-Doppelname", "Bert Zweitprüfer"};
  facts[0].counts = {count, count};
  CategoryRules parsed = ParseCategoryRules(rules, "KATEGORIEN.INI").rules;
  return MakeYearReport(months, facts, parsed, "fedcba9876543210", Date{4, 1, 2027});
}

// A year of even months, December's income and expenses the largest of all, every balance 0.
YearReport Even() {
  std::vector<MonthFile> months;
  for (int m = 0; m < 12; ++m) {
    const int32_t amount = m == 11 ? 61000 : 10000;
    months.push_back(Month("M" + std::to_string(m) + ".SAL", cp437::FromUtf8(MONTHS[m]), "2026", 0,
                           {{amount, 1, "Beitrag"}, {-amount, 2, "Miete"}}));
  }
  return MakeYearReport(months, std::vector<MonthLogFacts>(12), {}, "keine", Date{});
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ReportTextTest, EveryPartInOrderWithinEightyColumns) {
  const YearReport r = Crowded(3, 12);
  const std::string text = ReportText(r);
  for (const std::string& line : Lines(text)) EXPECT_LE(Columns(line), REPORT_COLUMNS) << line;
  std::size_t at = 0;
  for (const char* part :
       {"Kassenbericht", "Übersicht", "Monate", "Prüfung der Protokolle",
        "Kette des Kontos: fedcba9876543210", "Einnahmen und Ausgaben je Monat",
        "Einnahmen nach Kategorie", "Ausgaben nach Kategorie", "Kassenstürze", "Kassenwart"}) {
    const std::size_t found = text.find(part, at);
    ASSERT_NE(found, std::string::npos) << part;
    at = found;
  }
  // A long category name goes on over lines of its own; its number is still there whole.
  EXPECT_THAT(text, HasSubstr("Nummer 11"));
  EXPECT_THAT(text, HasSubstr(GermanAmount(r.income)));
  EXPECT_THAT(text, HasSubstr("Beispielname-Doppelname"));
  EXPECT_THAT(text, HasSubstr(GermanAmount(56)));  // the counts' difference
}

TEST(ReportTextTest, TheChartScalesToTheLargestMonthAndNamesEachMonth) {
  const YearReport r = Even();
  ASSERT_EQ(r.scale, (ChartScale{0, 80000, 20000}));
  const std::vector<std::string> chart = ChartLines(r);
  EXPECT_THAT(chart.front(), ::testing::StartsWith("800 ┤"));
  // The first line with a bar holds December's alone, in the last month's place: 610 of 800
  // euros in 16 rows of 50 euros reach the fifth row from the top.
  const auto first = std::find_if(chart.begin(), chart.end(), [](const std::string& line) {
    return line.find("▒") != std::string::npos;
  });
  ASSERT_NE(first, chart.end());
  EXPECT_EQ(first - chart.begin(), 4);
  EXPECT_EQ(first->find("█"), first->rfind("█"));
  EXPECT_EQ(Columns(first->substr(0, first->find("█"))), 3u + 2 + 11 * 4) << *first;
  // The months are named on the line under the axis.
  const auto axis = std::find_if(chart.begin(), chart.end(), [](const std::string& line) {
    return line.find("└") != std::string::npos;
  });
  ASSERT_NE(axis + 1, chart.end());
  const std::string names = *(axis + 1);
  for (const char* shortName : {"Jan", "Feb", "Mär", "Dez"})
    EXPECT_THAT(names, HasSubstr(shortName));
  // Three years go over charts of their own, each within 80 columns.
  const std::vector<std::string> longer = ChartLines(Crowded(3, 2));
  EXPECT_GT(std::count(longer.begin(), longer.end(), ""), 0);
  for (const std::string& line : longer) EXPECT_LE(Columns(line), REPORT_COLUMNS);
}

std::string TextOf(const std::vector<DrawnPage>& pages) {
  std::string all;
  for (const DrawnPage& p : pages)
    for (const DrawnText& t : p.texts) all += t.utf8 + "\n";
  return all;
}

TEST(ReportPdfTest, SheetsHoldEveryFigureWithinTheirBounds) {
  const YearReport r = Crowded(2, 40);
  const std::vector<DrawnPage> pages = ReportPages(r);
  ASSERT_GT(pages.size(), 2u);
  const std::string text = TextOf(pages);
  for (const std::string& figure :
       {GermanAmount(r.opening), GermanAmount(r.income), GermanAmount(r.expense),
        GermanAmount(r.closing), std::string("Kassenprüfer"), std::string("Kassenwart"),
        "Seite 1 von " + std::to_string(pages.size())}) {
    EXPECT_THAT(text, HasSubstr(figure));
  }
  for (const CategoryLine& c : r.incomeCategories) {
    EXPECT_THAT(text, HasSubstr(GermanAmount(c.sum)));
    EXPECT_THAT(text, HasSubstr(ShareText(c.shareTenths)));
  }
  for (const DrawnPage& p : pages) {
    for (const DrawnText& t : p.texts) {
      const double width = TextWidth(t.utf8, t.size, t.weight);
      const double left = t.align == Align::Left    ? t.x
                          : t.align == Align::Right ? t.x - width
                                                    : t.x - width / 2;
      EXPECT_GE(left, 40) << t.utf8;
      EXPECT_LE(left + width, SHEET_WIDTH - 40) << t.utf8;
      EXPECT_GT(t.baseline, 40) << t.utf8;
      EXPECT_LT(t.baseline, SHEET_HEIGHT - 20) << t.utf8;
    }
  }
  // The category table goes over a sheet: its headings stand again on the next.
  int headings = 0;
  for (const DrawnPage& p : pages)
    headings += std::count_if(p.texts.begin(), p.texts.end(),
                              [](const DrawnText& t) { return t.utf8 == "Kategorie"; }) > 0;
  EXPECT_GE(headings, 2);
}

// A number of four digits and more stays whole in its cell: the column grows, the text
// columns give the room.
TEST(ReportPdfTest, AFigureIsNeverBrokenOverLines) {
  const YearReport r = Crowded(3, 40);
  ASSERT_GT(r.bookings, 999);
  const std::vector<DrawnPage> pages = ReportPages(r);
  for (const std::string& figure : {std::to_string(r.bookings), GermanAmount(r.income)}) {
    const bool whole = std::any_of(pages.begin(), pages.end(), [&](const DrawnPage& p) {
      return std::any_of(p.texts.begin(), p.texts.end(),
                         [&](const DrawnText& t) { return t.utf8 == figure; });
    });
    EXPECT_TRUE(whole) << figure;
  }
}

TEST(ReportPdfTest, TheBarsStandOnTheAxisAndScaleToTheLargestMonth) {
  const std::vector<DrawnPage> pages = ReportPages(Even());
  // The bars are the areas of the chart's page but the legend's squares and the line's points.
  std::vector<DrawnArea> bars;
  for (const DrawnPage& p : pages) {
    for (const DrawnArea& a : p.areas) {
      if (a.width > 5 && !(a.width == 9 && a.height == 7)) bars.push_back(a);
    }
  }
  ASSERT_EQ(bars.size(), 24u);
  const double zero = bars.front().y + bars.front().height;
  for (const DrawnArea& a : bars) EXPECT_NEAR(a.y + a.height, zero, 1e-9);
  // December's 610 euros of a scale to 800 over the chart's 190 points; the others 100 euros.
  EXPECT_NEAR(bars.back().height, 190 * 610.0 / 800.0, 1e-6);
  EXPECT_NEAR(bars.front().height, 190 * 100.0 / 800.0, 1e-6);
}

TEST(ReportPdfTest, RenderedAsOnePdf) {
  std::string pdf;
  const bool made =
      RenderDrawing(ReportPages(Crowded(1, 2)), "Kassenbericht", 0, [&](std::string_view bytes) {
        pdf += bytes;
        return true;
      });
  if (!made) GTEST_SKIP() << "cairo is not installed";
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_THAT(pdf, HasSubstr("%%EOF"));
}

}  // namespace
