/*
 * Turns a set of month files into a table of totals and a list of findings on their stored
 * balances. WriteSummary first runs the checks, which fill one MonthTotals per month on the way,
 * then builds its rows from them. Both passes follow ChronologicalOrder, but totals are stored by
 * position in the caller's vector, so that position is what ties a row to its sums. CheckMonths
 * runs the same checks without totals, and FindingLines words the result for output.
 */
#include "books/summary.h"

#include <algorithm>
#include <map>
#include <optional>

#include "books/journal_export.h"
#include "ledger/month_names.h"
#include "ledger/number_format.h"
#include "platform/cp437.h"
#include "platform/terminal_text.h"

namespace {

std::string Money(int64_t cents) {
  return FormatMaskTrimmed("#######.##", cents);
}

// Splits a running month number back into month and year: the year is index / 12, the month index
// % 12 counted from 0. 23926 gives 1993 and remainder 10, so month 11 of 1993.
std::string MonthAndYear(int index) {
  return cp437::ToUtf8(MonthName(index % 12 + 1)) + " " + std::to_string(index / 12);
}

// Columns are measured in characters, not bytes.
std::size_t Width(const std::string& utf8) {
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped: "Lücke" has 6 bytes and
  // counts 5.
  std::size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

struct Column {
  std::string heading;
  bool right = false;
};

// The last dated month met of one account. The pointer leads into the caller's months, so it holds
// only while that vector stays unchanged.
struct Previous {
  int index = 0;
  int64_t closing = 0;
  const MonthFile* file = nullptr;
};

// Kept out of the loop over the bookings, which almost never needs it.
Finding BrokenBalance(const std::string& name, int n, int32_t before, const Booking& b) {
  // Widened before adding, since the sum of two 32-bit values may not fit in 32 bits.
  const int64_t expected = int64_t{before} + b.amount;
  return {true, name + ", Buchung " + std::to_string(n) + ": Bestand " + Money(b.balance) +
                    " gespeichert, " + (n == 1 ? "Anfangsbestand " : "Bestand davor ") +
                    Money(before) + " plus Betrag " + Money(b.amount) + " ergibt " +
                    Money(expected)};
}

// The checks of CheckMonths; with totals, also each month's totals by its position in months,
// taken in the same one pass over its bookings.
std::vector<Finding> CheckMonthsTotalling(const std::vector<MonthFile>& months,
                                          std::vector<MonthTotals>* totals) {
  std::vector<Finding> findings;
  // Sized and cleared up front, because the loop writes by position and not in sequence.
  if (totals != nullptr) totals->assign(months.size(), MonthTotals{});
  // By account, as the journal names it: names that differ only in blanks are one account.
  std::map<std::string, Previous> previous;
  for (std::size_t position : ChronologicalOrder(months)) {
    const MonthFile& month = months[position];
    const Ledger& l = month.ledger;
    const std::string name = EscapeControls(month.name);
    MonthTotals t;
    t.opening = l.openingBalance;
    t.closing = l.balanceAfter(l.bookingCount());
    // The totals and the number of broken balances in a loop without a call, which stays
    // tight; the bookings again for the messages only when a balance is broken.
    int32_t stored = l.openingBalance;
    int broken = 0;
    for (const Booking& b : l.bookings) {
      t.income += std::max(b.amount, 0);
      // A negative amount is subtracted and so raises the expense: -500 adds 500. A zero changes
      // neither sum.
      t.expense -= std::min(b.amount, 0);
      // Each balance is checked against the stored one before it, not against a recomputed sum, so
      // one error does not run on through the month. Opening 1000, then +500 stored as 1500 and
      // -200 stored as 1400: only the second is broken (1300 expected), and the third booking
      // starts from 1400.
      broken += int64_t{stored} + b.amount != b.balance;
      stored = b.balance;
    }
    if (broken > 0) {
      stored = l.openingBalance;
      for (int i = 1; i <= l.bookingCount(); ++i) {
        const Booking& b = l.booking(i);
        if (int64_t{stored} + b.amount != b.balance)
          findings.push_back(BrokenBalance(name, i, stored, b));
        stored = b.balance;
      }
    }
    // Stored before the month's date is looked at, so a month without a recognizable date still
    // has its sums in the table.
    if (totals != nullptr) (*totals)[position] = t;
    std::optional<int> index = MonthIndex(l);
    if (!index) {
      // Only a note, not a failure. The month is left out of the account comparison and does not
      // replace the previous month there.
      findings.push_back({false, name + ": Monat \"" + cp437::ToUtf8(l.monthName) + "\" Jahr \"" +
                                     cp437::ToUtf8(l.year) +
                                     "\" nicht erkennbar, am Ende aufgeführt"});
      continue;
    }
    const std::string account = JournalAccount(l.accountName);
    auto before = previous.find(account);
    if (before != previous.end()) {
      const Previous& p = before->second;
      // A gap rules out the comparison of balances, as the missing months may have moved them.
      // After index 10, index 12 reports only 11 as missing, index 14 reports 11 to 13; index 11
      // goes on to the balance check.
      if (*index > p.index + 1) {
        std::string missing = MonthAndYear(p.index + 1);
        if (*index > p.index + 2)
          missing += " bis " + MonthAndYear(*index - 1) + " fehlen";
        else
          missing += " fehlt";
        findings.push_back({false, "Lücke: " + missing + " (zwischen " +
                                       EscapeControls(p.file->name) + " und " + name + ")"});
      } else if (p.closing != l.openingBalance) {
        findings.push_back({true, name + ": Anfangsbestand " + Money(l.openingBalance) +
                                      " ist nicht der Endbestand " + Money(p.closing) + " von " +
                                      EscapeControls(p.file->name)});
      }
    }
    // Replaced even after a gap or a mismatch, so the next month is measured against this one and
    // the same difference is not reported again.
    previous[account] = Previous{*index, t.closing, &month};
  }
  return findings;
}

}  // namespace

// The same sums as in CheckMonthsTotalling, for a single ledger; a change to one must be made in
// the other.
MonthTotals TotalsOf(const Ledger& l) {
  MonthTotals t;
  t.opening = l.openingBalance;
  t.closing = l.balanceAfter(l.bookingCount());
  for (const Booking& b : l.bookings) {
    t.income += std::max(b.amount, 0);
    t.expense -= std::min(b.amount, 0);
  }
  return t;
}

std::vector<Finding> CheckMonths(const std::vector<MonthFile>& months) {
  return CheckMonthsTotalling(months, nullptr);
}

bool WriteSummary(std::ostream& out, const std::vector<MonthFile>& months) {
  const std::vector<Column> columns = {
      {"Datei", false},    {"Monat", false},         {"Jahr", false},
      {"Buchungen", true}, {"Anfangsbestand", true}, {"Einnahmen", true},
      {"Ausgaben", true},  {"Endbestand", true},     {"Protokoll", false}};
  std::vector<MonthTotals> totals;
  const std::vector<Finding> findings = CheckMonthsTotalling(months, &totals);
  std::vector<std::vector<std::string>> rows;
  int64_t income = 0, expense = 0, bookings = 0;
  for (std::size_t position : ChronologicalOrder(months)) {
    const MonthFile& month = months[position];
    const Ledger& l = month.ledger;
    const MonthTotals& t = totals[position];
    income += t.income;
    expense += t.expense;
    bookings += l.bookingCount();
    rows.push_back({EscapeControls(month.name), cp437::ToUtf8(l.monthName), cp437::ToUtf8(l.year),
                    std::to_string(l.bookingCount()), Money(t.opening), Money(t.income),
                    Money(t.expense), Money(t.closing), month.logState});
  }
  // Opening and closing balances stay empty, since adding them up over months means nothing. This
  // row must be the last: it is printed apart, below the second rule.
  rows.push_back(
      {"Summe", "", "", std::to_string(bookings), "", Money(income), Money(expense), "", ""});

  // Widths start at the headings and grow with every row, the sum included. The padding below is
  // an unsigned subtraction and relies on no printed cell being wider than its column.
  std::vector<std::size_t> widths;
  for (const Column& c : columns) widths.push_back(Width(c.heading));
  for (const auto& row : rows) {
    for (std::size_t k = 0; k < row.size(); ++k) widths[k] = std::max(widths[k], Width(row[k]));
  }
  auto line = [&](const std::vector<std::string>& cells) {
    std::string text;
    for (std::size_t k = 0; k < cells.size(); ++k) {
      std::string pad(widths[k] - Width(cells[k]), ' ');
      if (k > 0) text += "  ";
      text += columns[k].right ? pad + cells[k] : cells[k] + pad;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out << text << "\n";
  };
  std::vector<std::string> headings;
  for (const Column& c : columns) headings.push_back(c.heading);
  line(headings);
  // Two blanks between neighbouring columns: nine columns add 16 to the sum of the widths.
  std::size_t total = 2 * (widths.size() - 1);
  for (std::size_t w : widths) total += w;
  const std::string rule(total, '-');
  out << rule << "\n";
  // Stops before the sum row. Without months that row is the only one, and nothing is printed
  // between the rules.
  for (std::size_t r = 0; r + 1 < rows.size(); ++r) line(rows[r]);
  out << rule << "\n";
  line(rows.back());

  out << "\n";
  for (const std::string& text : FindingLines(findings)) out << text << "\n";
  // Notes do not count, and an empty list of findings gives true.
  return std::none_of(findings.begin(), findings.end(), [](const Finding& f) { return f.failure; });
}

// Keeps the order of the findings and adds one closing line that counts failures alone: two
// failures and a note make four lines, the last "2 Fehler in den Beständen." Notes by themselves
// still end in "Alle Bestände stimmen."
std::vector<std::string> FindingLines(const std::vector<Finding>& findings) {
  std::vector<std::string> lines;
  int failures = 0;
  for (const Finding& f : findings) {
    lines.push_back((f.failure ? "Fehler: " : "Hinweis: ") + f.text);
    failures += f.failure;
  }
  if (failures == 0) {
    lines.push_back("Alle Bestände stimmen.");
  } else {
    lines.push_back(std::to_string(failures) + " Fehler in den Beständen.");
  }
  return lines;
}
