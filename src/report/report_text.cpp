/*
 * Lays a YearReport out as plain text. ReportText writes the sections in order into one stream:
 * its tables go through Table, which wraps each cell with Wrapped and lines it up with Padded, and
 * the chart comes from ChartLines as finished lines. Widths are counted in characters by Columns,
 * not in bytes, so umlauts and block glyphs, which take several bytes in UTF-8, stay aligned. Many
 * column widths are measured from the filled rows, so the rows have to be complete before WidthOf
 * sees them.
 */
#include "report/report_text.h"

#include <algorithm>
#include <sstream>

#include "ledger/number_format.h"

namespace {

constexpr const char* FULL = "█";
constexpr const char* SHADE = "▒";
constexpr const char* MARK = "■";
constexpr const char* HALF = "▌";
constexpr const char* LOWER = "▄";
constexpr const char* LIGHT = "░";
constexpr int CHART_ROWS = 16;
constexpr std::size_t GROUP = 4;  // income, expenses, balance, a blank

// Text at or over width comes back whole, not cut, so a caller that needs the limit wraps first.
// The early return also keeps the unsigned width - have from wrapping round.
std::string Padded(const std::string& text, std::size_t width, bool right) {
  const std::size_t have = Columns(text);
  if (have >= width) return text;
  const std::string pad(width - have, ' ');
  return right ? pad + text : text + pad;
}

std::string Repeated(const char* glyph, std::size_t n) {
  std::string out;
  for (std::size_t k = 0; k < n; ++k) out += glyph;
  return out;
}

std::string Trimmed(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

void Heading(std::ostringstream& out, const std::string& title) {
  out << "\n" << title << "\n" << std::string(Columns(title), '-') << "\n";
}

// Whole euros with separators for the axis: the steps are whole euros.
std::string AxisAmount(int64_t cents) {
  std::string text = FormatMaskTrimmed("#,###", cents / 100);
  std::replace(text.begin(), text.end(), ',', '.');
  return text;
}

struct Column {
  std::string heading;
  std::size_t width;
  bool right;
};

// A table: every cell wrapped to its column (a long text over more lines), two blanks between.
void Table(std::ostringstream& out, const std::vector<Column>& columns,
           const std::vector<std::vector<std::string>>& rows) {
  // Writes line k of a row: a cell with fewer lines gives blanks there, so the columns after it
  // keep their place.
  auto line = [&](const std::vector<std::vector<std::string>>& cells, std::size_t k) {
    std::string text;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (c > 0) text += "  ";
      const std::string cell = k < cells[c].size() ? cells[c][k] : "";
      text += Padded(cell, columns[c].width, columns[c].right);
    }
    out << Trimmed(text) << "\n";
  };
  std::vector<std::vector<std::string>> headings;
  for (const Column& c : columns) headings.push_back({c.heading});
  line(headings, 0);
  // Two blanks go between neighbours: widths 16 and 5 give a rule of 2 + 21 = 23 dashes. columns
  // must not be empty, because size() - 1 is unsigned.
  std::size_t total = 2 * (columns.size() - 1);
  for (const Column& c : columns) total += c.width;
  out << std::string(total, '-') << "\n";
  for (const auto& row : rows) {
    std::vector<std::vector<std::string>> cells;
    std::size_t height = 1;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      cells.push_back(Wrapped(row[c], columns[c].width));
      height = std::max(height, cells.back().size());
    }
    for (std::size_t k = 0; k < height; ++k) line(cells, k);
  }
}

// The widest of the cells of a column and its heading, at most limit.
std::size_t WidthOf(const std::vector<std::vector<std::string>>& rows, std::size_t c,
                    const std::string& heading, std::size_t limit) {
  std::size_t width = Columns(heading);
  for (const auto& row : rows) width = std::max(width, Columns(row[c]));
  return std::min(width, limit);
}

// A share as a bar of up to ten cells, half cells included.
std::string ShareBar(int tenths) {
  // Rounds to the nearest of 20 halves: 170 gives 3900 / 1000 = 3, one full cell and a half; 24
  // gives 980 / 1000 = 0, no bar; 1000 gives 20, ten full cells.
  const int halves = (tenths * 20 + 500) / 1000;
  return Repeated(FULL, static_cast<std::size_t>(halves / 2)) + (halves % 2 ? HALF : "");
}

void Categories(std::ostringstream& out, const std::string& title,
                const std::vector<CategoryLine>& lines, int64_t total) {
  Heading(out, title);
  if (lines.empty()) {
    out << "keine\n";
    return;
  }
  std::vector<std::vector<std::string>> rows;
  for (const CategoryLine& l : lines) {
    rows.push_back({l.name, std::to_string(l.bookings), GermanAmount(l.sum),
                    ShareText(l.shareTenths), ShareBar(l.shareTenths)});
  }
  // Added up here because the booking count in YearReport is not split into income and expenses;
  // total is the figure the shares were worked out against.
  int bookings = 0;
  for (const CategoryLine& l : lines) bookings += l.bookings;
  rows.push_back({"Summe", std::to_string(bookings), GermanAmount(total), "", ""});
  // Needed before the name's width, which gets the rest: with 16 here the other columns and the
  // four gaps take 9 + 16 + 7 + 10 + 8 = 50, which leaves 30.
  const std::size_t amount = WidthOf(rows, 2, "Summe", 16);
  // The name takes what the numbers leave of the 80 columns.
  const std::size_t name = std::min<std::size_t>(WidthOf(rows, 0, "Kategorie", 40),
                                                 REPORT_COLUMNS - (9 + amount + 7 + 10 + 4 * 2));
  Table(out,
        {{"Kategorie", name, false},
         {"Buchungen", 9, true},
         {"Summe", amount, true},
         {"Anteil", 7, true},
         {"", 10, false}},
        rows);
}

}  // namespace

// Skips the continuation bytes (10xxxxxx), so "ü" with its two bytes counts once. Each code point
// is taken as one column wide.
std::size_t Columns(const std::string& utf8) {
  std::size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

// Fills each line with as many words as fit. The stream splits at white space, so runs of blanks
// shrink to one and leading ones vanish. width must be at least 1: with 0 the cutting loop would
// take nothing off the word and not end.
std::vector<std::string> Wrapped(const std::string& utf8, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream words(utf8);
  std::string word;
  auto cut = [&](std::string& w) {
    // A word wider than the column goes over lines of its own, cut at characters.
    while (Columns(w) > width) {
      lines.push_back(FirstCharacters(w, width));
      // size() is in bytes, as erase needs. The rest of the word opens the next line: at width 6,
      // "abcdefgh ij" gives "abcdef" and "gh ij".
      w.erase(0, lines.back().size());
    }
  };
  while (words >> word) {
    if (line.empty()) {
      cut(word);
      line = word;
    } else if (Columns(line) + 1 + Columns(word) <= width) {
      line += " " + word;
    } else {
      // Has to go out before cut, which appends to lines itself; otherwise the pieces would come
      // ahead of it.
      lines.push_back(line);
      cut(word);
      line = word;
    }
  }
  // line is empty here only when the text held no word; the one empty line lets ReportText still
  // print the label of an empty value.
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

// Needs a scale as ChartScaleOf makes it, with step and top - bottom above zero, since both end up
// in divisors. The months are split into charts of perChart, one below the other on the same axis;
// without months only the legend comes out.
std::vector<std::string> ChartLines(const YearReport& report) {
  std::vector<std::string> out;
  const ChartScale& s = report.scale;
  const int steps = static_cast<int>((s.top - s.bottom) / s.step);
  // Each step gets the same whole number of rows, so the ticks fall on row edges: 3 steps give 5
  // rows each, 15 in all; 6 steps give 2 each, 12 in all.
  const int rowsPerStep = CHART_ROWS / steps;
  const int rows = steps * rowsPerStep;
  const double band = static_cast<double>(s.step) / rowsPerStep;  // cents per row
  std::size_t label = 1;
  for (int64_t t = s.bottom; t <= s.top; t += s.step)
    label = std::max(label, Columns(AxisAmount(t)));
  // The 2 is for the blank and the axis line: a label of 5 leaves 73 / 4 = 18 groups, capped at
  // 16. From a label of 15 on, fewer than 16 fit.
  const std::size_t perChart = std::min<std::size_t>(16, (REPORT_COLUMNS - label - 2) / GROUP);
  for (std::size_t first = 0; first < report.months.size(); first += perChart) {
    const std::size_t last = std::min(report.months.size(), first + perChart);
    if (first > 0) out.push_back("");
    // Runs once more than there are bar rows: the turn with r == rows draws the base line with the
    // label of bottom and leaves the loop.
    for (int r = 0; r <= rows; ++r) {
      const double high = static_cast<double>(s.top) - r * band;  // the row's upper edge
      const double low = high - band;
      std::string line;
      const bool tick = r % rowsPerStep == 0;
      line += Padded(tick ? AxisAmount(static_cast<int64_t>(high)) : "", label, true);
      if (r == rows) {
        line += " └" + Repeated("─", (last - first) * GROUP);
        out.push_back(line);
        break;
      }
      line += tick ? " ┤" : " │";
      for (std::size_t m = first; m < last; ++m) {
        const MonthTotals& t = report.months[m].totals;
        // A bar fills a row above zero that it reaches three quarters of the way, and shows
        // its lighter glyph where it reaches a quarter: a small month still shows.
        auto bar = [&](int64_t value, const char* glyph, const char* part) {
          // Bars stand on zero, so the rows below it stay blank; half a cent of slack absorbs
          // rounding in the row that begins at zero.
          if (low < -0.5) return " ";
          // With a band of 5000 and a value of 7000, the row from 0 has fill 1.4 and gets the full
          // glyph, the row from 5000 has 0.4 and gets the lighter one, and the row from 10000 is
          // negative and stays blank.
          const double fill = (static_cast<double>(value) - low) / band;
          return fill >= 0.75 ? glyph : fill >= 0.25 ? part : " ";
        };
        const auto closing = static_cast<double>(t.closing);
        // A row owns its lower edge but not its upper one, so a balance on an edge is marked once.
        // The topmost row has none above it, hence atTop.
        const bool mark = closing < high && closing >= low;
        const bool atTop = r == 0 && closing >= high;
        line += bar(t.income, FULL, LOWER);
        line += bar(t.expense, SHADE, LIGHT);
        line += mark || atTop ? MARK : " ";
        line += " ";
      }
      out.push_back(Trimmed(line));
    }
    std::string names(label + 2, ' '), years(label + 2, ' ');
    std::string yearBefore;
    for (std::size_t m = first; m < last; ++m) {
      const ReportMonth& month = report.months[m];
      names += Padded(FirstCharacters(month.shortName, GROUP - 1), GROUP, false);
      // The year shows where it changes and again at the start of each chart, so a continued chart
      // can be read alone.
      const bool fresh = month.year != yearBefore || m == first;
      years += Padded(fresh ? FirstCharacters(month.year, GROUP) : "", GROUP, false);
      yearBefore = month.year;
    }
    out.push_back(Trimmed(names));
    out.push_back(Trimmed(years));
  }
  out.push_back(std::string(label + 2, ' ') + FULL + " Einnahmen  " + SHADE + " Ausgaben  " + MARK +
                " Endbestand (Euro)");
  out.push_back(std::string(label + 2, ' ') + LOWER + " " + LIGHT +
                " der Wert reicht in die Zeile hinein");
  return out;
}

std::string ReportText(const YearReport& r) {
  std::ostringstream out;
  out << "Kassenbericht\n=============\n";
  for (const auto& [label, value] :
       {std::pair{"Konto:", r.account}, std::pair{"Zeitraum:", r.period},
        std::pair{"Erstellt:", r.made}}) {
    // The label stands on the first line only; further lines start with 11 blanks and so line up
    // under the value.
    std::string head = Padded(label, 11, false);
    for (const std::string& part : Wrapped(value, REPORT_COLUMNS - 11)) {
      out << Trimmed(head + part) << "\n";
      head = std::string(11, ' ');
    }
  }

  Heading(out, "Übersicht");
  const std::string first = r.months.empty() ? "" : " " + r.months.front().label;
  const std::string last = r.months.empty() ? "" : " " + r.months.back().label;
  const std::vector<std::pair<std::string, int64_t>> overview = {
      {"Anfangsbestand" + first, r.opening},
      {"Einnahmen", r.income},
      {"Ausgaben", r.expense},
      {"Endbestand" + last, r.closing}};
  std::size_t width = 0, amount = 0;
  for (const auto& [label, value] : overview)
    amount = std::max(amount, Columns(GermanAmount(value)));
  for (const auto& [label, value] : overview) width = std::max(width, Columns(label));
  // A month whose header names no date may have a long label: it goes over lines.
  width = std::min(width, REPORT_COLUMNS - 2 - amount);
  for (const auto& [label, value] : overview) {
    const std::vector<std::string> parts = Wrapped(label, width);
    for (std::size_t k = 0; k < parts.size(); ++k) {
      // A wrapped label carries its figure on the last of its lines.
      const std::string figure = k + 1 == parts.size() ? GermanAmount(value) : "";
      out << Trimmed(Padded(parts[k], width, false) + "  " + Padded(figure, amount, true)) << "\n";
    }
  }
  out << "\n";
  for (const std::string& line : FindingLines(r.checks)) {
    for (const std::string& part : Wrapped(line, REPORT_COLUMNS)) out << part << "\n";
  }

  Heading(out, "Monate");
  std::vector<std::vector<std::string>> rows;
  for (const ReportMonth& m : r.months) {
    rows.push_back({m.label, std::to_string(m.bookings), GermanAmount(m.totals.opening),
                    GermanAmount(m.totals.income), GermanAmount(m.totals.expense),
                    GermanAmount(m.totals.closing)});
  }
  // Opening and closing stay blank: they are balances at a point in time, and adding them over the
  // months would give no meaningful figure.
  rows.push_back({"Summe", std::to_string(r.bookings), "", GermanAmount(r.income),
                  GermanAmount(r.expense), ""});
  std::vector<Column> columns = {{"Monat", WidthOf(rows, 0, "Monat", 16), false},
                                 {"Buch.", WidthOf(rows, 1, "Buch.", 5), true}};
  // c is also the cell's index in a row; the two empty HEADINGS stand for the columns already set
  // above.
  for (std::size_t c = 2; c < 6; ++c) {
    static const char* const HEADINGS[] = {"", "", "Anfang", "Einnahmen", "Ausgaben", "Ende"};
    columns.push_back({HEADINGS[c], WidthOf(rows, c, HEADINGS[c], 14), true});
  }
  Table(out, columns, rows);

  Heading(out, "Prüfung der Protokolle");
  rows.clear();
  for (const ReportMonth& m : r.months)
    rows.push_back({m.label, m.name, m.verifyState, m.chainHead});
  Table(out,
        {{"Monat", WidthOf(rows, 0, "Monat", 16), false},
         {"Datei", WidthOf(rows, 1, "Datei", 14), false},
         {"Prüfung", WidthOf(rows, 2, "Prüfung", 24), false},
         {"Kette", 16, false}},
        rows);
  out << "Kette des Kontos: " << r.accountChain << "\n";

  Heading(out, "Einnahmen und Ausgaben je Monat");
  for (const std::string& line : ChartLines(r)) out << line << "\n";

  Categories(out, "Einnahmen nach Kategorie", r.incomeCategories, r.income);
  Categories(out, "Ausgaben nach Kategorie", r.expenseCategories, r.expense);

  Heading(out, "Kassenstürze");
  if (r.counts.empty()) {
    out << "keine im Zeitraum\n";
  } else {
    rows.clear();
    for (const CountLine& c : r.counts) {
      rows.push_back({c.date, c.countedBy, GermanAmount(c.counted), GermanAmount(c.book),
                      GermanAmount(c.difference)});
    }
    Table(out,
          {{"Datum", 10, false},
           {"Gezählt von", 24, false},
           {"Ist", WidthOf(rows, 2, "Ist", 14), true},
           {"Soll", WidthOf(rows, 3, "Soll", 14), true},
           {"Differenz", WidthOf(rows, 4, "Differenz", 14), true}},
          rows);
  }

  Heading(out, "Unterschriften");
  // Both fields come to 34 characters (11 + 23 and 13 + 21), so they end flush and leave 6 blanks
  // before the second signature.
  const std::string place = "Ort, Datum " + std::string(23, '_');
  const std::string sign = "Unterschrift " + std::string(21, '_');
  out << "\n" << Padded("Kassenwart", 40, false) << "Kassenprüfer\n\n";
  out << Padded(place, 40, false) << place << "\n\n";
  out << Padded(sign, 40, false) << sign << "\n";
  return out.str();
}
