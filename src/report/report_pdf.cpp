/*
 * Lays a YearReport out as drawn pages, from the title and overview through months, chart,
 * categories and cash counts to the signature lines. ReportPages sets the order; the sections draw
 * through one Sheets object, whose y is the shared height at which the next thing goes, growing
 * downwards. Sections ask Need for room before they draw, which may begin a new sheet, and then
 * move y past what they drew. Finish comes last, as the footers need the final number of sheets,
 * and hands the pages over.
 */
#include "report/report_pdf.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ledger/number_format.h"
#include "report/report_text.h"

namespace {

constexpr double LEFT = 56;
constexpr double RIGHT = SHEET_WIDTH - 56;
constexpr double TOP = 56;
// The foot rule and the sheet number stand at SHEET_HEIGHT - 44 and - 32, below this limit, which
// leaves them room of their own.
constexpr double BOTTOM = SHEET_HEIGHT - 64;
constexpr double BODY = 9;
constexpr double LINE = 12.5;  // the height of a line of body text
constexpr Colour GREY{0.45, 0.45, 0.45};
constexpr Colour RULE{0.7, 0.7, 0.7};
constexpr Colour INCOME{0.22, 0.56, 0.33};
constexpr Colour EXPENSE{0.80, 0.32, 0.24};
constexpr Colour BALANCE{0.13, 0.29, 0.66};
constexpr double CHART_HEIGHT = 190;
// 190 + 62 = 252. Chart puts its legend's baseline 16 + 190 + 40 = 246 below where it starts, so
// changed distances there must be matched here.
constexpr double CHART_ROOM = CHART_HEIGHT + 62;  // with its labels and legend

// The sheets as they are filled from the top, a new one when what comes does not fit.
class Sheets {
 public:
  Sheets() { pages_.emplace_back(); }
  DrawnPage& page() { return pages_.back(); }
  double y = TOP;
  // Room for height more below y, on a new sheet if need be; true when a sheet was begun.
  bool Need(double height) {
    // A height beyond a whole sheet still begins just one. A new sheet can move the pages in
    // memory, so a DrawnPage reference taken before a call to Need must not be used after it.
    if (y + height <= BOTTOM) return false;
    pages_.emplace_back();
    y = TOP;
    return true;
  }
  // keep: the height of what must stand on the heading's sheet with it.
  void Heading(const std::string& title, double keep = 3 * LINE) {
    // With the default keep this asks for 32.5 + 37.5 = 70 points; the heading itself uses 32.5,
    // LINE above the title's place and 1.6 LINE from there on.
    Need(2.6 * LINE + keep);  // a heading never stands alone at the foot of a sheet
    y += LINE;
    page().Text(LEFT, y + 11, title, 12, Weight::Bold);
    y += 1.6 * LINE;
  }
  void Line(const std::string& text, double size = BODY, Weight weight = Weight::Normal,
            Colour colour = {}) {
    // Room is asked for line by line, so a long text may run on to the next sheet. The step is
    // LINE whatever the size.
    for (const std::string& part : Fitted(text, RIGHT - LEFT, size, weight)) {
      Need(LINE);
      page().Text(LEFT, y + size, part, size, weight, Align::Left, colour);
      y += LINE;
    }
  }
  // Call once, after all drawing: the total is known only then, and pages_ is moved out, which
  // leaves nothing for page() to return.
  std::vector<DrawnPage> Finish(const std::string& foot) {
    const std::size_t count = pages_.size();
    for (std::size_t k = 0; k < count; ++k) {
      DrawnPage& p = pages_[k];
      p.Line(LEFT, SHEET_HEIGHT - 44, RIGHT, SHEET_HEIGHT - 44, 0.4, RULE);
      // One line beside the sheet's number, however long the account's name.
      p.Text(LEFT, SHEET_HEIGHT - 32, Fitted(foot, RIGHT - LEFT - 70, 7.5, Weight::Normal).front(),
             7.5, Weight::Normal, Align::Left, GREY);
      p.Text(RIGHT, SHEET_HEIGHT - 32,
             "Seite " + std::to_string(k + 1) + " von " + std::to_string(count), 7.5,
             Weight::Normal, Align::Right, GREY);
    }
    return std::move(pages_);
  }

  // Text broken into lines that fit width at size (a word wider than that is cut).
  static std::vector<std::string> Fitted(const std::string& text, double width, double size,
                                         Weight weight) {
    // Wrapped works in characters: start from what certainly fits and narrow until it does.
    std::size_t columns = std::max<std::size_t>(1, static_cast<std::size_t>(width / (size * 0.45)));
    // The first guess takes a character as 0.45 of the size: 244 points at 8.5 give 63 columns,
    // then 56, 50, 45 and so on until each line measures within width. At 1 column the lines go
    // back even if too wide, so the loop ends.
    for (;;) {
      std::vector<std::string> lines = Wrapped(text, columns);
      const bool fits = std::all_of(lines.begin(), lines.end(), [&](const std::string& l) {
        return TextWidth(l, size, weight) <= width;
      });
      if (fits || columns == 1) return lines;
      columns = columns * 9 / 10 > 0 && columns * 9 / 10 < columns ? columns * 9 / 10 : columns - 1;
    }
  }

 private:
  std::vector<DrawnPage> pages_;
};

struct Column {
  std::string heading;
  double width;  // in points
  Align align;
};

// A table whose rows may span lines (a long text wrapped in its cell); on a new sheet its
// headings stand again. The last row in bold when total.
void Table(Sheets& s, std::vector<Column> columns,
           const std::vector<std::vector<std::string>>& rows, bool total, double size = 8.5) {
  // A figure is never broken over lines: a right-aligned column grows to its widest cell (in
  // bold, as the total is), and the widest text column gives the room up, its texts wrapped.
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (columns[c].align != Align::Right) continue;
    // The 6 points match what the cells are narrowed by when wrapped below, so a figure that sets
    // the width also fits it.
    double need = TextWidth(columns[c].heading, size, Weight::Bold) + 6;
    for (const std::vector<std::string>& row : rows)
      need = std::max(need, TextWidth(row[c], size, Weight::Bold) + 6);
    if (need <= columns[c].width) continue;
    auto widest = columns.end();
    // Looked up anew for each figure column, since an earlier one may have shrunk the widest. With
    // text columns of 64 and 96, a figure column of 56 that needs 60 takes 4 from the 96; the
    // table's whole width stays the same.
    for (auto it = columns.begin(); it != columns.end(); ++it) {
      if (it->align != Align::Right && (widest == columns.end() || it->width > widest->width))
        widest = it;
    }
    const double more = need - columns[c].width;
    // A text column is not squeezed below 40 points; the figure column then keeps the width it was
    // given.
    if (widest == columns.end() || widest->width - more < 40) continue;
    widest->width -= more;
    columns[c].width = need;
  }
  const double line = size * 1.4;
  double right = LEFT;
  for (const Column& c : columns) right += c.width;
  // Draws on the sheet that is current when called, so it must come after the Need that may begin
  // one.
  auto headings = [&] {
    double x = LEFT;
    for (const Column& c : columns) {
      const double at = c.align == Align::Right ? x + c.width - 4 : x;
      s.page().Text(at, s.y + size, c.heading, size, Weight::Bold, c.align, GREY);
      x += c.width;
    }
    s.y += line + 1;
    s.page().Line(LEFT, s.y - 2, right, s.y - 2, 0.5, RULE);
    s.y += 2;
  };
  // The headings take line + 3 and the first line of a row the rest, so the headings are not left
  // alone at the foot.
  s.Need(2 * line + 3);
  headings();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const bool bold = total && r + 1 == rows.size();
    const Weight weight = bold ? Weight::Bold : Weight::Normal;
    std::vector<std::vector<std::string>> cells;
    std::size_t height = 1;
    // Each row must hold a cell for every column. Wrapping comes before drawing because the
    // tallest cell decides how much room the row asks for.
    for (std::size_t c = 0; c < columns.size(); ++c) {
      cells.push_back(Sheets::Fitted(rows[r][c], columns[c].width - 6, size, weight));
      height = std::max(height, cells.back().size());
    }
    // The row is asked for whole, so it is not split between sheets; the extra 3 points cover the
    // rule above a total.
    if (s.Need(static_cast<double>(height) * line + (bold ? 3 : 0))) headings();
    if (bold) {
      s.page().Line(LEFT, s.y - 1, right, s.y - 1, 0.5, RULE);
      s.y += 2;
    }
    for (std::size_t k = 0; k < height; ++k) {
      double x = LEFT;
      for (std::size_t c = 0; c < columns.size(); ++c) {
        if (k < cells[c].size()) {
          const double at = columns[c].align == Align::Right ? x + columns[c].width - 4 : x;
          s.page().Text(at, s.y + size, cells[c][k], size, weight, columns[c].align);
        }
        x += columns[c].width;
      }
      s.y += line;
    }
  }
}

// Takes cents and shows whole euros: 1234500 becomes 12345, and a comma between thousands becomes
// the German point.
std::string AxisAmount(int64_t cents) {
  std::string text = FormatMaskTrimmed("#,###", cents / 100);
  std::replace(text.begin(), text.end(), ',', '.');
  return text;
}

// Income and expenses per month as bars side by side, the closing balance as a line over them.
void Chart(Sheets& s, const YearReport& r) {
  constexpr double HEIGHT = CHART_HEIGHT;
  constexpr double AXIS = 62;  // the amounts left of the plot
  s.Need(CHART_ROOM);
  // Taken after Need, which may have begun a new sheet; nothing below may begin another while p is
  // in use.
  DrawnPage& p = s.page();
  const double x0 = LEFT + AXIS, x1 = RIGHT - 4;
  const double top = s.y + 16, bottom = top + HEIGHT;
  const ChartScale& scale = r.scale;
  // Higher values lie nearer to top. On a scale from -100000 to 300000 the value 0 lies 100000 /
  // 400000 * 190 = 47.5 points above bottom. scale.top must be greater than scale.bottom.
  const auto yOf = [&](int64_t value) {
    return bottom - static_cast<double>(value - scale.bottom) /
                        static_cast<double>(scale.top - scale.bottom) * HEIGHT;
  };
  p.Text(LEFT, top - 6, "Euro", 7.5, Weight::Bold, Align::Left, GREY);
  // Needs a step above 0 to end. The zero line is drawn heavier only when the steps from
  // scale.bottom meet 0 exactly.
  for (int64_t t = scale.bottom; t <= scale.top; t += scale.step) {
    const double y = yOf(t);
    p.Line(x0, y, x1, y, t == 0 ? 0.8 : 0.3, t == 0 ? Colour{} : RULE);
    p.Text(x0 - 5, y + 2.5, AxisAmount(t), 7.5, Weight::Normal, Align::Right);
  }
  p.Line(x0, top, x0, bottom, 0.8);
  const std::size_t n = r.months.size();
  const double slot = (x1 - x0) / static_cast<double>(std::max<std::size_t>(n, 1));
  const double bar = slot * 0.32;
  // Every month named while there is room for its name; otherwise every k-th.
  const std::size_t every = slot >= 20 ? 1 : static_cast<std::size_t>(std::ceil(20 / slot));
  // With a slot of 8 points, every is ceil(20 / 8) = 3, so names stand 24 points apart, and 8 *
  // 0.4 = 3.2 is raised to the smallest label size, 5.5.
  const double labelSize = std::min(7.5, std::max(5.5, slot * 0.4));
  DrawnLine balance{{}, 1.6, BALANCE, false};
  std::string yearBefore;
  for (std::size_t m = 0; m < n; ++m) {
    const ReportMonth& month = r.months[m];
    const double x = x0 + slot * static_cast<double>(m);
    // The bars stand on the zero line, which lies above the plot's foot when scale.bottom is
    // negative. Together they span 16 to 80 percent of the slot.
    const double zero = yOf(0);
    const double in = yOf(month.totals.income), out = yOf(month.totals.expense);
    p.Area(x + slot * 0.16, in, bar, zero - in, INCOME);
    p.Area(x + slot * 0.16 + bar, out, bar, zero - out, EXPENSE);
    const double centre = x + slot / 2;
    balance.points.emplace_back(centre, yOf(month.totals.closing));
    // yearBefore changes only at named months, so a year that begins at an unnamed one is still
    // written under the next name.
    if (m % every == 0) {
      p.Text(centre, bottom + 10, month.shortName, labelSize, Weight::Normal, Align::Centre);
      if (month.year != yearBefore)
        p.Text(centre, bottom + 19, FirstCharacters(month.year, 4), labelSize, Weight::Normal,
               Align::Centre, GREY);
      yearBefore = month.year;
    }
  }
  p.lines.push_back(balance);
  // Squares of 4 points centred on the values; they also mark a single month, whose one point
  // makes no line.
  for (const auto& [x, y] : balance.points) p.Area(x - 2, y - 2, 4, 4, BALANCE);
  p.Text(x1, bottom + 30, "Monat", 7.5, Weight::Bold, Align::Right, GREY);
  // The legend beneath.
  const double legend = bottom + 40;
  double x = x0;
  for (const auto& [colour, name] : {std::pair{INCOME, "Einnahmen"}, std::pair{EXPENSE, "Ausgaben"},
                                     std::pair{BALANCE, "Endbestand"}}) {
    p.Area(x, legend - 7, 9, 7, colour);
    p.Text(x + 13, legend, name, 8);
    x += 20 + TextWidth(name, 8) + 14;
  }
  s.y = legend + LINE;
}

void Categories(Sheets& s, const std::string& title, const std::vector<CategoryLine>& lines,
                int64_t total) {
  s.Heading(title);
  if (lines.empty()) {
    s.Line("keine");
    return;
  }
  std::vector<std::vector<std::string>> rows;
  // Bookings are added up here, while the sum of the amounts is the total the caller passes in.
  int bookings = 0;
  for (const CategoryLine& l : lines) {
    rows.push_back(
        {l.name, std::to_string(l.bookings), GermanAmount(l.sum), ShareText(l.shareTenths)});
    bookings += l.bookings;
  }
  rows.push_back({"Summe", std::to_string(bookings), GermanAmount(total), ""});
  Table(s,
        {{"Kategorie", 250, Align::Left},
         {"Buchungen", 70, Align::Right},
         {"Summe", 95, Align::Right},
         {"Anteil", 68, Align::Right}},
        rows, true);
}

void Signatures(Sheets& s) {
  s.Heading("Unterschriften");
  s.Need(5 * LINE);
  // Both columns measure from the same s.y, which moves only once, at the end. The rules lie 35
  // and 62.5 points below it and stop 24 short of the column's width, which keeps the two
  // signatures apart.
  const double half = (RIGHT - LEFT) / 2;
  for (const auto& [x, role] :
       {std::pair{LEFT, "Kassenwart"}, std::pair{LEFT + half, "Kassenprüfer"}}) {
    s.page().Text(x, s.y + BODY, role, BODY, Weight::Bold);
    for (const auto& [below, what] :
         {std::pair{2.8, "Ort, Datum"}, std::pair{5.0, "Unterschrift"}}) {
      const double y = s.y + below * LINE;
      s.page().Line(x, y, x + half - 24, y, 0.5);
      s.page().Text(x, y + 9, what, 7.5, Weight::Normal, Align::Left, GREY);
    }
  }
  s.y += 6 * LINE;
}

}  // namespace

std::vector<DrawnPage> ReportPages(const YearReport& r) {
  Sheets s;
  s.page().Text(LEFT, s.y + 20, "Kassenbericht", 22, Weight::Bold);
  s.y += 36;
  // The label is drawn once; a long value wraps beside it, 80 points in, and each of its lines
  // moves y on.
  for (const auto& [label, value] : {std::pair{"Konto", r.account}, std::pair{"Zeitraum", r.period},
                                     std::pair{"Erstellt am", r.made}}) {
    s.page().Text(LEFT, s.y + BODY, label, BODY, Weight::Normal, Align::Left, GREY);
    for (const std::string& part : Sheets::Fitted(value, RIGHT - LEFT - 80, BODY, Weight::Bold)) {
      s.page().Text(LEFT + 80, s.y + BODY, part, BODY, Weight::Bold);
      s.y += LINE;
    }
  }

  s.Heading("Übersicht");
  const std::string first = r.months.empty() ? "" : " " + r.months.front().label;
  const std::string last = r.months.empty() ? "" : " " + r.months.back().label;
  Table(s, {{"", 300, Align::Left}, {"Euro", 110, Align::Right}},
        {{"Anfangsbestand" + first, GermanAmount(r.opening)},
         {"Einnahmen", GermanAmount(r.income)},
         {"Ausgaben", GermanAmount(r.expense)},
         {"Endbestand" + last, GermanAmount(r.closing)}},
        true, BODY);
  s.y += 4;
  for (const std::string& line : FindingLines(r.checks)) s.Line(line);

  s.Heading("Monate");
  std::vector<std::vector<std::string>> rows;
  for (const ReportMonth& m : r.months) {
    rows.push_back({m.label, std::to_string(m.bookings), GermanAmount(m.totals.opening),
                    GermanAmount(m.totals.income), GermanAmount(m.totals.expense),
                    GermanAmount(m.totals.closing), m.verifyState, m.chainHead});
  }
  // Opening and closing balances are states, not amounts to add up, so their cells stay empty in
  // the sum row.
  rows.push_back({"Summe", std::to_string(r.bookings), "", GermanAmount(r.income),
                  GermanAmount(r.expense), "", "", ""});
  // The widths add up to 72 + 26 + 4 * 56 + 64 + 96 = 482. Table does not check them against
  // RIGHT, so what one column gains here another must give up.
  Table(s,
        {{"Monat", 72, Align::Left},
         {"Buch.", 26, Align::Right},
         {"Anfang", 56, Align::Right},
         {"Einnahmen", 56, Align::Right},
         {"Ausgaben", 56, Align::Right},
         {"Ende", 56, Align::Right},
         {"Prüfung", 64, Align::Left},
         {"Kette", 96, Align::Left}},
        rows, true, 7.5);
  s.y += 4;
  s.Line("Kette des Kontos: " + r.accountChain, 8);

  // Asks for heading and chart together, 32.5 + 252 points, so that the Need in Chart finds its
  // room and both share a sheet.
  s.Heading("Einnahmen und Ausgaben je Monat", CHART_ROOM);
  Chart(s, r);

  Categories(s, "Einnahmen nach Kategorie", r.incomeCategories, r.income);
  Categories(s, "Ausgaben nach Kategorie", r.expenseCategories, r.expense);

  s.Heading("Kassenstürze");
  if (r.counts.empty()) {
    s.Line("keine im Zeitraum");
  } else {
    rows.clear();
    for (const CountLine& c : r.counts) {
      rows.push_back({c.date, c.countedBy, GermanAmount(c.counted), GermanAmount(c.book),
                      GermanAmount(c.difference)});
    }
    // Passed without a total: each row is a count of its own, so the last one is set like the
    // others.
    Table(s,
          {{"Datum", 62, Align::Left},
           {"Gezählt von", 170, Align::Left},
           {"Ist", 84, Align::Right},
           {"Soll", 84, Align::Right},
           {"Differenz", 83, Align::Right}},
          rows, false);
  }
  Signatures(s);
  return s.Finish("Kassenbericht " + r.account + ", " + r.period + ", erstellt am " + r.made);
}
