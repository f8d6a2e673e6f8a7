// Feeds arbitrary bytes as a month file to every export. A month the reader takes goes alone,
// and together with the month that follows it (opening with its closing balance), through the
// CSV table, the journal, the summary and the DATEV batch, and each output is read back:
// - CSV: well-formed RFC 4180 with ";", UTF-8, the header and one record of 12 fields per
//   booking holding the booking's values;
// - journal: no control bytes, one transaction per booking in month order with dates that never
//   go back, every transaction balanced, the stored balances as assertions, which hold exactly
//   when the summary finds no error;
// - summary: an error for each stored balance that does not follow, and no other;
// - DATEV: Windows-1252, CR LF records with well-quoted fields, a header of 31 fields with 8-digit
//   dates, one record of 125 fields for each booking that moves money, written whenever nothing
//   stands in the way and never when something does; no booking without a contra account dropped
//   unnamed; a text over 60 cut there and whole in Zusatzinformation 1, stand-ins named.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "books/csv_export.h"
#include "books/datev_export.h"
#include "books/journal_export.h"
#include "books/summary.h"
#include "books/windows1252.h"
#include "fuzz/read_back.h"
#include "ledger/month_format.h"
#include "ledger/month_names.h"
#include "platform/cp437.h"
#include "platform/terminal_text.h"

namespace {

// The abort makes the fuzzer keep the current input as a crash. The detail is often a whole export
// built from fuzz bytes, so its control characters are escaped before it reaches the terminal.
void Fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "books check failed: %s\n%s\n", what, EscapeControls(detail).c_str());
  std::abort();
}

// A fixed moment keeps the batch header predictable: CheckDatev expects it back as
// "20250205093007042", which is year, month, day, hour, minute, second and milliseconds.
const BatchMoment MOMENT{Date{5, 2, 2025}, 9, 30, 7, 42};

// Both settings are parsed on the first call, whichever one is asked for, and then live as long as
// the process, so the returned reference stays valid and later inputs don't parse again.
const DatevSettings& Settings(bool withDefaults) {
  static const auto read = [](const char* text) {
    SettingsReading r = ParseDatevSettings(text, "DATEV.INI");
    if (!r.settings) Fail("the fuzz settings are refused", r.errors.front());
    return *r.settings;
  };
  // Every booking has a contra account.
  static const DatevSettings full = read(
      "Beraternummer = 29098\nMandantennummer = 55003\nWirtschaftsjahresbeginn = 01.01.\n"
      "Sachkontenlaenge = 5\nKontenrahmen = SKR04\nEinnahmen = 84000\nAusgaben = 498000\n"
      "[Gegenkonten]\nPorto* = 49100 9\n*Miete* = 421000\n");
  // Only the rules: bookings they miss must be named.
  static const DatevSettings rules = read(
      "Beraternummer = 1001\nMandantennummer = 1\nWirtschaftsjahresbeginn = 01.07.\n"
      "Kontenrahmen = SKR03\nKasse = 1010\n[Gegenkonten]\nPorto* = 4910\n"
      "*B\xC3\xA4"
      "cker* = 4650 9\nLohn = 8400\n");
  return withDefaults ? full : rules;
}

// Refers to a booking without copying it. The vector that holds the month must outlive this and
// must not be changed meanwhile. Bookings are numbered from 1.
struct Booked {
  const MonthFile* file;
  int booking;
};

// The ledger follows when each stored balance equals the balance before it plus the amount. The
// sum is made in 64 bits because two 32-bit values can overflow.
bool Chains(const Ledger& l) {
  for (int i = 1; i <= l.bookingCount(); ++i) {
    const auto s = static_cast<std::size_t>(i);
    if (int64_t{l.balanceAfter(s - 1)} + l.booking(s).amount != l.booking(s).balance) return false;
  }
  return true;
}

// Applies the same test as Chains but counts the bookings that fail it, each comparison adding 0
// or 1. The result is 0 exactly when Chains is true.
int Broken(const Ledger& l) {
  int n = 0;
  for (int i = 1; i <= l.bookingCount(); ++i) {
    const auto s = static_cast<std::size_t>(i);
    n += int64_t{l.balanceAfter(s - 1)} + l.booking(s).amount != l.booking(s).balance;
  }
  return n;
}

// The month after m, with m's bookings, its stored balances moved to open at m's closing.
std::optional<MonthFile> Following(const MonthFile& m) {
  // A month index is the year times 12 plus the month from 0, so May 1994 is 23932. December 9999,
  // index 119999, gets no follower because the year would need a fifth digit.
  const std::optional<int> index = MonthIndex(m.ledger);
  if (!index || *index + 1 >= 10000 * 12) return std::nullopt;
  MonthFile next = m;
  // The name starts with "=" and holds a semicolon, quotes and a letter outside ASCII, so CheckCsv
  // meets formula protection, quoting and encoding in one cell.
  next.name =
      "=N\xC3\x84"
      "CHST;\"2\".SAL";
  // December 1994 has index 23939. The next one, 23940, gives remainder 0 and so month 1, and
  // 23940 / 12 gives 1995.
  next.ledger.monthName = std::string(MonthName((*index + 1) % 12 + 1));
  char year[8];
  std::snprintf(year, sizeof year, "%04d", (*index + 1) / 12);
  next.ledger.year = year;
  // Adding one shift to the opening and to each stored balance leaves the differences between them
  // as they were. An opening of 100 and a closing of 250 give a shift of 150 and a new opening of
  // 250. The new month therefore has as many broken balances as the old one, which the entry point
  // relies on.
  const int64_t shift = int64_t{TotalsOf(m.ledger).closing} - m.ledger.openingBalance;
  auto move = [shift](int32_t& balance) {
    const int64_t moved = balance + shift;
    // A balance that no longer fits 32 bits means there is no following month; it must not wrap
    // into a wrong value.
    if (moved > INT32_MAX || moved < INT32_MIN) return false;
    balance = static_cast<int32_t>(moved);
    return true;
  };
  if (!move(next.ledger.openingBalance)) return std::nullopt;
  for (Booking& b : next.ledger.bookings)
    if (!move(b.balance)) return std::nullopt;
  return next;
}

// Cents with a decimal comma and no thousands separator: "-1234,56".
std::string Comma(int64_t cents) {
  char text[32];
  // The sign is removed in unsigned arithmetic, where even the smallest 64-bit value can be
  // negated. -123456 becomes 123456, then "1234" and "56" behind the minus.
  const uint64_t magnitude = cents < 0 ? 0 - static_cast<uint64_t>(cents) : cents;
  std::snprintf(text, sizeof text, "%s%llu,%02llu", cents < 0 ? "-" : "",
                static_cast<unsigned long long>(magnitude / 100),
                static_cast<unsigned long long>(magnitude % 100));
  return text;
}

std::string KeptUtf8(std::string_view cp437) {
  // Control bytes are expected in the CSV as they are, not as the CP437 glyphs they could also
  // stand for. The other bytes are converted through the glyph table.
  std::string out;
  for (unsigned char b : cp437)
    out += b < 0x20 || b == 0x7F ? std::string(1, static_cast<char>(b)) : cp437::GlyphUtf8(b);
  return out;
}

// A month without a log numbers its receipts by position.
std::string PositionalReceipt(int year, int month, int booking) {
  // Booking 7 of May 1994 gives "199405-007". From 1000 on the number takes more digits and is not
  // shortened.
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d-%03d", year, month, booking);
  return text;
}

// The months come in reverse order while the bookings are listed in month order, so comparing
// record by record also checks the sorting.
void CheckCsv(const std::vector<MonthFile>& months, const std::vector<Booked>& bookings,
              CsvCells cells) {
  std::ostringstream stream;
  WriteCsv(stream, months, cells);
  const std::string out = stream.str();
  if (!CleanUtf8(out, true)) Fail("CSV is no UTF-8", out);
  const std::optional<Records> records = CsvRecords(out);
  if (!records) Fail("CSV is not well-formed", out);
  if (records->size() != bookings.size() + 1) Fail("CSV records are not bookings + header", out);
  const std::vector<std::string> header = {"Datei",   "Konto",   "Monat", "Jahr",
                                           "Nr",      "Tag",     "Datum", "Einnahme",
                                           "Ausgabe", "Bestand", "Text",  "Beleg"};
  if ((*records)[0] != header) Fail("CSV header", out);
  // Only text cells pass through here. Amounts don't, so a balance such as "-1234,56" keeps its
  // minus without an apostrophe and remains a number.
  auto cell = [cells](std::string text) {
    if (cells == CsvCells::FormulaSafe && !text.empty() &&
        std::string_view("=+-@").find(text[0]) != std::string_view::npos)
      text.insert(0, "'");
    return text;
  };
  for (std::size_t r = 0; r < bookings.size(); ++r) {
    const Ledger& l = bookings[r].file->ledger;
    const int i = bookings[r].booking;
    const auto s = static_cast<std::size_t>(i);
    const auto month = MonthNumber(l.monthName);
    const auto year = YearNumber(l.year);
    const int32_t amount = l.booking(s).amount;
    // The date needs a readable month and a year from FIRST_DATED_YEAR on, the receipt only a
    // readable month and year. An amount of 0 leaves income and expense empty. An expense is shown
    // without its sign, and is widened before negation because the smallest 32-bit value has no
    // positive counterpart.
    const std::vector<std::string> expected = {
        cell(bookings[r].file->name),
        cell(KeptUtf8(l.accountName)),
        cell(KeptUtf8(l.monthName)),
        cell(KeptUtf8(l.year)),
        std::to_string(i),
        std::to_string(l.booking(s).day),
        month && year && *year >= FIRST_DATED_YEAR ? GermanDate(*year, *month, l.booking(s).day)
                                                   : "",
        amount > 0 ? Comma(amount) : "",
        amount < 0 ? Comma(-int64_t{amount}) : "",
        Comma(l.booking(s).balance),
        cell(KeptUtf8(l.booking(s).text)),
        month && year ? PositionalReceipt(*year, *month, i) : ""};
    // Record 0 is the header, so booking r is found in record r + 1.
    if ((*records)[r + 1] != expected) Fail("CSV record differs from its booking", out);
  }
}

// Amounts are in cents. The asserted balance is empty when the line has no " = " part, which is
// different from an asserted 0.
struct Posting {
  std::string account;
  int64_t amount = 0;
  std::optional<int64_t> asserted;
};

struct Transaction {
  std::string date;
  std::string rest;  // after the date
  std::vector<std::string> comments;
  std::vector<Posting> postings;
};

// Takes a line with four blanks of indentation apart. "    Kasse  12.34 = 56.78" gives the account
// "Kasse", 1234 cents and an asserted balance of 5678 cents.
Posting ReadPosting(const std::string& line, const std::string& journal) {
  const std::string body = line.substr(4);
  // A single blank may belong to an account name, so two blanks are what ends it.
  const std::size_t gap = body.find("  ");
  if (gap == std::string::npos) Fail("posting without two blanks before its amount", journal);
  Posting p;
  p.account = body.substr(0, gap);
  // In plain-text journals a leading bracket marks a virtual posting, "*" or "!" a status and ";"
  // a comment, so a name that starts with one would be read as something else.
  if (p.account.empty() || std::string_view("([*!; ").find(p.account[0]) != std::string::npos ||
      p.account.find('\t') != std::string::npos || p.account.find(';') != std::string::npos)
    Fail("journal account name", journal);
  std::string tail = body.substr(body.find_first_not_of(' ', gap));
  const std::size_t equals = tail.find(" = ");
  const auto amount = Cents(tail.substr(0, equals), '.', true);
  if (!amount) Fail("journal amount", journal);
  p.amount = *amount;
  if (equals != std::string::npos) {
    p.asserted = Cents(tail.substr(equals + 3), '.', true);
    if (!p.asserted) Fail("journal assertion", journal);
  }
  return p;
}

// The flag "open" tells whether indented lines have a transaction to belong to. A dated line sets
// it and an empty or comment line clears it. An indented line outside a transaction is a failure,
// as is any other line.
std::vector<Transaction> JournalTransactions(const std::string& journal) {
  // The final line break is also what lets the loop find an end for each line. An empty journal
  // fails here too.
  if (journal.empty() || journal.back() != '\n') Fail("journal ends inside a line", journal);
  std::vector<Transaction> all;
  bool open = false;
  std::size_t start = 0;
  while (start < journal.size()) {
    const std::size_t end = journal.find('\n', start);
    const std::string line = journal.substr(start, end - start);
    start = end + 1;
    if (line.empty() || line[0] == ';') {
      open = false;
    } else if (line[0] >= '0' && line[0] <= '9') {
      // The date is the first ten characters, and a blank must follow unless the line ends there.
      if (line.size() > 10 && line[10] != ' ') Fail("journal date", journal);
      all.push_back(
          {line.substr(0, 10), line.substr(std::min<std::size_t>(10, line.size())), {}, {}});
      open = true;
    } else if (open && line.rfind("    ; ", 0) == 0) {
      all.back().comments.push_back(line.substr(6));
    } else if (open && line.rfind("    ", 0) == 0 && line.size() > 4 && line[4] != ' ') {
      all.back().postings.push_back(ReadPosting(line, journal));
    } else {
      Fail("journal line that neither program reads", journal);
    }
  }
  return all;
}

// The journal day of each booking: its own day while days go on and exist, otherwise the
// one before (the 1st before any real day).
std::vector<int> ExpectedDays(const Ledger& l, int year, int month) {
  // Slot 0 is a filler, so a booking's number from 1 can be used directly as its index.
  std::vector<int> days(1);
  int current = 1;
  for (int i = 1; i <= l.bookingCount(); ++i) {
    const int day = l.booking(i).day;
    // Stored days 3, 2, 31 and 5 in April become 3, 3, 3 and 5: the 2 would go back, and April has
    // no 31st.
    if (day >= current && day <= DaysInMonth(year, month)) current = day;
    days.push_back(current);
  }
  return days;
}

// Returns whether all balance assertions hold.
bool CheckJournal(const std::vector<MonthFile>& ordered, const std::vector<MonthFile>& given) {
  std::ostringstream stream;
  const std::vector<std::string> skipped = WriteJournal(stream, given);
  const std::string out = stream.str();
  if (!CleanUtf8(out, false)) Fail("journal holds a control byte or is no UTF-8", out);
  std::vector<Booked> expected;
  std::vector<std::vector<int>> days;
  std::size_t left = 0;
  // Works out from the months in order what the journal should hold. A month that can't be dated
  // adds nothing to the expected bookings or days and is only counted as left out.
  for (const MonthFile& m : ordered) {
    const auto index = MonthIndex(m.ledger);
    if (!index || *index / 12 < FIRST_DATED_YEAR) {
      ++left;
      continue;
    }
    for (int i = 1; i <= m.ledger.bookingCount(); ++i) expected.push_back({&m, i});
    days.push_back(ExpectedDays(m.ledger, *index / 12, *index % 12 + 1));
  }
  if (skipped.size() != left) Fail("journal leaves out other months than it cannot date", out);

  const std::vector<Transaction> all = JournalTransactions(out);
  std::size_t next = 0, monthOf = 0;
  const MonthFile* previous = nullptr;
  std::string lastDate, cash;
  // The running balance is built from the cash postings across all months, starting at 0, so an
  // opening balance has to enter it through a transaction of its own.
  int64_t running = 0;
  bool holds = true;
  for (const Transaction& t : all) {
    int64_t sum = 0;
    for (const Posting& p : t.postings) sum += p.amount;
    if (t.postings.empty() || sum != 0) Fail("journal transaction does not balance", out);
    // Comparing the dates as text is enough because year, month and day have fixed widths and
    // stand in that order.
    if (t.date < lastDate) Fail("journal dates go back", out);
    lastDate = t.date;
    const Posting& first = t.postings.front();
    if (cash.empty()) cash = first.account;
    if (first.account != cash) Fail("one account, two names in the journal", out);
    // The root is the part before the first colon, or the whole name without one. A cash account
    // under "Ausgaben" would mix with the counter account of the expenses.
    const std::string root = cash.substr(0, cash.find(':'));
    if (root == "Einnahmen" || root == "Ausgaben" || root == "Eigenkapital")
      Fail("cash account among the counter accounts", out);
    running += first.amount;
    // A wrong assertion is no failure here, because the input may hold balances that don't follow.
    // It is remembered and returned, and the caller compares it with Chains.
    if (first.asserted) holds = holds && running == *first.asserted;
    for (std::size_t k = 1; k < t.postings.size(); ++k) {
      if (t.postings[k].account == cash || t.postings[k].asserted)
        Fail("a counter posting on the cash account or asserted", out);
    }
    // Opening balances match no booking, so they are left out of the comparison with the expected
    // list.
    if (t.rest.rfind(" Anfangsbestand ", 0) == 0) {
      if (t.date.substr(8) != "01") Fail("opening balance not on the 1st", out);
      continue;
    }
    if (next >= expected.size()) Fail("journal has more bookings than the months", out);
    const Booked b = expected[next++];
    // Moves to the next entry of "days" when a booking comes from another month. This keeps step
    // because the months of a set have equally many bookings, Following having copied them.
    if (previous && previous != b.file) ++monthOf;
    previous = b.file;
    const Ledger& l = b.file->ledger;
    const auto s = static_cast<std::size_t>(b.booking);
    const std::string code = " (" + std::to_string(b.booking) + ")";
    if (t.rest.rfind(code, 0) != 0) Fail("journal booking out of order", out);
    const auto index = *MonthIndex(l);
    if (t.date != IsoDate(index / 12, index % 12 + 1, days[monthOf][s]))
      Fail("journal date of a booking", out);
    // The assertion must be the stored balance, even where it is wrong. An amount of 0 is expected
    // on "Einnahmen", since only negative amounts go to "Ausgaben".
    if (t.postings.size() != 2 || first.amount != l.booking(s).amount ||
        first.asserted != l.booking(s).balance ||
        t.postings[1].account != (l.booking(s).amount < 0 ? "Ausgaben" : "Einnahmen"))
      Fail("journal postings differ from the booking", out);
    // The description: the text without blanks at its ends and with "," for ";"; the stored
    // day and the whole text as comments where they differ.
    std::string rest = t.rest.substr(code.size());
    // The day note ends the dated line and is removed before the description is compared. A
    // booking text can't pass for it, because the description has commas in place of semicolons.
    const std::string dayNote = "  ; Tag: " + std::to_string(l.booking(s).day);
    const bool noted = rest.size() >= dayNote.size() &&
                       rest.compare(rest.size() - dayNote.size(), dayNote.size(), dayNote) == 0;
    if (noted) rest.resize(rest.size() - dayNote.size());
    if (noted != (days[monthOf][s] != l.booking(s).day)) Fail("journal day comment", out);
    const std::string text = cp437::ToUtf8(l.booking(s).text);
    std::string description = text;
    std::replace(description.begin(), description.end(), ';', ',');
    // A text of blanks alone has no first other character; the minimum then erases all of it. "
    // Porto; Mai " becomes "Porto, Mai", and as that differs from the stored text, the whole text
    // is expected in a comment.
    description.erase(0, std::min(description.size(), description.find_first_not_of(' ')));
    description.erase(description.find_last_not_of(' ') + 1);
    if (rest != (description.empty() ? "" : " " + description)) Fail("journal description", out);
    const std::vector<std::string> textComment =
        description == text ? std::vector<std::string>{}
                            : std::vector<std::string>{"Text: \"" + text + "\""};
    if (t.comments != textComment) Fail("journal text comment", out);
  }
  // The loop stops at bookings beyond the expected ones; this finds those that are absent.
  if (next != expected.size()) Fail("journal has fewer bookings than the months", out);
  return holds;
}

// "broken" is the number of wrong balances over all the given months together. The return value,
// the error lines and the closing line must agree with it.
void CheckSummary(const std::vector<MonthFile>& months, int broken) {
  std::ostringstream stream;
  const bool consistent = WriteSummary(stream, months);
  const std::string out = stream.str();
  if (!CleanUtf8(out, false)) Fail("summary holds a control byte or is no UTF-8", out);
  if (consistent != (broken == 0)) Fail("summary result", out);
  // The search needs a line break before "Fehler: " and the colon after it, so a closing line such
  // as "3 Fehler in ..." is not counted as an error.
  std::size_t errors = 0, at = 0;
  while ((at = out.find("\nFehler: ", at)) != std::string::npos) ++errors, ++at;
  if (errors != static_cast<std::size_t>(broken)) Fail("summary errors", out);
  const std::string last = broken == 0
                               ? "Alle Best\xC3\xA4nde stimmen.\n"
                               : std::to_string(broken) + " Fehler in den Best\xC3\xA4nden.\n";
  if (out.size() < last.size() || out.compare(out.size() - last.size(), last.size(), last) != 0)
    Fail("summary last line", out);
}

// Whether every character of the text has its own form in Windows-1252.
bool Exact(std::string_view cp437Text) {
  return std::all_of(cp437Text.begin(), cp437Text.end(), [](char c) {
    return windows1252::FROM_CP437[static_cast<unsigned char>(c)] >= 0;
  });
}

std::string Yyyymmdd(int year, int month, int day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
  return text;
}

void CheckDatev(const std::vector<MonthFile>& ordered, const std::vector<MonthFile>& given,
                bool withDefaults, bool locked) {
  // Works in two passes. The first predicts from the bookings whether the batch must be refused
  // and how many notes it gets; the second reads an accepted batch record by record.
  const DatevSettings& settings = Settings(withDefaults);
  const std::vector<MonthLockState> locks(
      given.size(), MonthLockState{locked ? MonthLock::Locked : MonthLock::Open, {}});
  const DatevBatch batch = MakeDatevBatch(given, locks, settings, MOMENT);
  const std::string& out = batch.bytes;

  // What must stop the batch, and what lets it through.
  bool dated = true, accountExact = true;
  // The count of notes starts at 1, for one that an accepted batch is expected to have whatever
  // its bookings are.
  std::size_t moving = 0, uncovered = 0, notes = 1;
  std::vector<int> indexes;
  for (const MonthFile& m : ordered) {
    const auto index = MonthIndex(m.ledger);
    dated = dated && index.has_value();
    if (!index) continue;
    indexes.push_back(*index);
    // The batch has one header for all months, so only the account name of the first dated month
    // matters.
    if (indexes.size() == 1) accountExact = Exact(m.ledger.accountName);
    const int lastDay = DaysInMonth(*index / 12, *index % 12 + 1);
    for (int i = 1; i <= m.ledger.bookingCount(); ++i) {
      const auto s = static_cast<std::size_t>(i);
      // The day is judged before the amount, so a booking over 0 on the 31st of April adds two
      // notes: one for its day, one for being left out.
      notes += m.ledger.booking(s).day < 1 || m.ledger.booking(s).day > lastDay;
      if (m.ledger.booking(s).amount == 0) {
        ++notes;
        continue;
      }
      ++moving;
      if (!ContraAccountOf(settings, m.ledger.booking(s).text, m.ledger.booking(s).amount > 0))
        ++uncovered;
      const std::string& text = m.ledger.booking(s).text;  // stand-ins, a cut: a note each
      notes += std::size_t{!Exact(text)} + std::size_t{text.size() > MAX_BOOKING_TEXT};
    }
  }
  const int fiscal = settings.fiscalYearMonth - 1;
  // Goes back to the month in which the fiscal year began. With a July start, March 1995 (index
  // 23942) is 8 months in, which gives 23934, July 1994. Adding 12 keeps the remainder from being
  // negative.
  auto fiscalStart = [fiscal](int index) { return index - ((index % 12 - fiscal + 12) % 12); };
  const bool oneYear =
      indexes.empty() || fiscalStart(indexes.front()) == fiscalStart(indexes.back());
  // Each reason alone is enough to refuse the batch. December and January together are refused
  // when the fiscal year starts in January, but not when it starts in July.
  const bool mustFail = !dated || uncovered > 0 || !oneYear;
  if (mustFail && batch.errors.empty()) Fail("a batch written that must not be", out);
  if (!mustFail && !batch.errors.empty())
    Fail("a batch refused that nothing stands against", batch.errors.front());
  // A refusal must leave no bytes behind, and there is nothing to read back, so the check ends in
  // this branch.
  if (!batch.errors.empty()) {
    if (!out.empty()) Fail("a refused batch has bytes");
    if (uncovered > 0 && !indexes.empty()) {
      const std::string count = std::to_string(uncovered) +
                                (uncovered == 1 ? " Buchung hat" : " Buchungen haben") +
                                " kein Gegenkonto";
      if (std::none_of(batch.errors.begin(), batch.errors.end(),
                       [&](const std::string& e) { return e.rfind(count, 0) == 0; }))
        Fail("bookings without contra account not all counted", count);
    }
    return;
  }
  // First, if any: the account name's stand-ins (in the part of it the header has room for).
  const bool accountNoted = batch.notes.front().find(", Kontoname \"") != std::string::npos;
  // Only this direction can be checked: a character without its own form may lie in the part of
  // the name that the header cuts off, and then no note is due.
  if (accountNoted && accountExact) Fail("an account name noted that needs no stand-in");
  if (batch.notes.size() != notes + accountNoted)
    Fail("notes of the batch", std::to_string(batch.notes.size()));

  // Windows-1252 only, CR LF records, well-quoted fields, no line break inside one.
  for (unsigned char b : out) {
    if (b == '\r' || b == '\n') continue;
    // 0x81, 0x8D, 0x8F, 0x90 and 0x9D are the five codes that Windows-1252 leaves without a
    // character.
    if (b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
      Fail("a byte Windows-1252 has no character for", out);
  }
  const std::optional<Records> records = CsvRecords(out);
  if (!records) Fail("batch is not well-formed", out);
  for (const auto& record : *records)
    for (const std::string& field : record)
      if (field.find_first_of("\r\n") != std::string::npos) Fail("a line break in a field", out);
  // The two extra records are the header and the column headings. Bookings over 0 have no record.
  if (records->size() != moving + 2)
    Fail("batch records are not the bookings that move money", out);

  const std::vector<std::string>& h = (*records)[0];
  if (h.size() != std::size_t{HEADER_FIELDS}) Fail("header fields", out);
  const int first = indexes.front(), last = indexes.back();
  const int start = fiscalStart(first);
  // Index 23932 gives "05/1994", and a batch of two months "05/1994-06/1994".
  auto range = [](int index) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%04d", index % 12 + 1, index / 12);
    return std::string(text);
  };
  const std::string period = range(first) + (last != first ? "-" + range(last) : "");
  const std::string& description = h[16];
  if (h[0] != "EXTF" || h[1] != "700" || h[3] != "Buchungsstapel" || h[5] != "20250205093007042" ||
      h[10] != std::to_string(settings.adviser) || h[11] != std::to_string(settings.client) ||
      h[12] != Yyyymmdd(start / 12, start % 12 + 1, 1) ||
      h[13] != std::to_string(settings.accountLength) ||
      h[14] != Yyyymmdd(first / 12, first % 12 + 1, 1) ||
      h[15] != Yyyymmdd(last / 12, last % 12 + 1, DaysInMonth(last / 12, last % 12 + 1)) ||
      h[20] != (locked ? "1" : "0") || h[21] != "EUR" ||
      h[26] != (settings.chart == 3 ? "03" : "04"))
    Fail("header field", out);
  // The designation must end with the whole period within 30 bytes, so a long account name has to
  // give way and not the period.
  if (description.size() > 30 || description.size() < period.size() ||
      description.compare(description.size() - period.size(), period.size(), period) != 0)
    Fail("header Bezeichnung", out);
  if ((*records)[1].size() != std::size_t{BATCH_FIELDS}) Fail("column headings", out);

  std::size_t r = 2;
  for (const MonthFile& m : ordered) {
    const Ledger& l = m.ledger;
    // The index can be read without a test because a batch with an undated month has already been
    // refused above.
    const int index = *MonthIndex(l), month = index % 12 + 1;
    const int lastDay = DaysInMonth(index / 12, month);
    int latest = 0;
    int64_t debitLessCredit = 0, moved = 0;
    for (int i = 1; i <= l.bookingCount(); ++i) {
      const auto s = static_cast<std::size_t>(i);
      const int stored = l.booking(s).day;
      const bool real = stored >= 1 && stored <= lastDay;
      // This comes before bookings over 0 are skipped, so their days count for the later ones too.
      if (real) latest = std::max(latest, stored);
      // The record position moves on only for bookings with an amount, while i counts them all.
      // After a booking 2 over 0, booking 3 still has the receipt "-003".
      if (l.booking(s).amount == 0) continue;
      const std::vector<std::string>& f = (*records)[r++];
      if (f.size() != std::size_t{BATCH_FIELDS}) Fail("booking fields", out);
      // A contra account is certain here, because one booking without it would have led to a
      // refusal.
      const auto contra = *ContraAccountOf(settings, l.booking(s).text, l.booking(s).amount > 0);
      std::string text;
      windows1252::AppendFromCp437(text, l.booking(s).text);
      const bool cut = text.size() > MAX_BOOKING_TEXT;
      char date[8], receipt[16];
      // A day the month doesn't have is replaced by the highest real day so far, or the 1st. In
      // May, days 7, 0, 3 and 40 give 0705, 0705, 0305 and 0705. Unlike in the journal, a real day
      // that goes back is kept.
      std::snprintf(date, sizeof date, "%02d%02d", real ? stored : std::max(latest, 1), month);
      std::snprintf(receipt, sizeof receipt, "%04d%02d-%03d", index / 12, month, i);
      // The batch writes amounts without a sign; the direction is in the next field, "S" for money
      // coming in and "H" for money going out.
      const auto cents = Cents(f[0], ',', false);
      if (!cents || *cents == 0) Fail("booking amount", out);
      const bool debit = f[1] == "S";
      if (!debit && f[1] != "H") Fail("Soll/Haben", out);
      debitLessCredit += debit ? *cents : -*cents;
      moved += l.booking(s).amount;
      if (debit != (l.booking(s).amount > 0) || f[6] != settings.cashAccount ||
          f[7] != contra.account || f[8] != contra.taxKey || f[9] != date || f[10] != receipt ||
          f[13] != text.substr(0, MAX_BOOKING_TEXT))
        Fail("booking record differs from its booking", out);
      if (cut && (f[47] != "Buchungstext" || f[48] != text.substr(0, MAX_ADDITION_TEXT)))
        Fail("a cut text not whole in Zusatzinformation 1", out);
      for (std::size_t k : {2u, 3u, 4u, 5u, 11u, 12u})
        if (!f[k].empty()) Fail("a field that stays empty", out);
      // Fields 47 and 48, the label and the whole text, may be filled only when the text was cut.
      for (std::size_t k = 14; k < f.size(); ++k)
        if (!f[k].empty() && !(cut && (k == 47 || k == 48))) Fail("a field that stays empty", out);
    }
    // Ties the amounts to the ledger: +500 and -200 are read as 500 "S" and 200 "H", which must
    // leave 300 for the month.
    if (debitLessCredit != moved) Fail("debit less credit is not what the month moved", out);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const ParsedMonth parsed =
      ParseMonthFile(std::string_view(reinterpret_cast<const char*>(data), size));
  // Input that the reader refuses has no month to export, so it ends here without a failure.
  if (!parsed.ledger) return 0;
  Ledger ledger = *parsed.ledger;
  const MonthFile month{"MAI94.SAL", std::move(ledger), {}, {}, {}};
  const int broken = Broken(month.ledger);

  // A month without a follower is still checked alone. The sets hold copies, so the reversed lists
  // below don't disturb them.
  std::vector<std::vector<MonthFile>> sets = {{month}};
  if (std::optional<MonthFile> next = Following(month)) sets.push_back({month, *next});
  for (const std::vector<MonthFile>& ordered : sets) {
    // Given last month first: every export orders the months itself.
    const std::vector<MonthFile> given(ordered.rbegin(), ordered.rend());
    // These entries point into "ordered", which stays unchanged for the whole pass of the loop.
    std::vector<Booked> bookings;
    for (const MonthFile& m : ordered)
      for (int i = 1; i <= m.ledger.bookingCount(); ++i) bookings.push_back({&m, i});
    CheckCsv(given, bookings, CsvCells::AsData);
    CheckCsv(given, bookings, CsvCells::FormulaSafe);
    const bool holds = CheckJournal(ordered, given);
    // Without a dated month the journal has no assertions and CheckJournal returns true, whatever
    // the balances are. Chains may therefore be compared only when at least one month is in it.
    const bool inJournal = std::any_of(ordered.begin(), ordered.end(), [](const MonthFile& m) {
      const auto index = MonthIndex(m.ledger);
      return index && *index / 12 >= FIRST_DATED_YEAR;
    });
    // Both months follow, or neither.
    if (holds != (!inJournal || Chains(month.ledger)))
      Fail("journal assertions hold otherwise than the stored balances follow");
    // The shifted month repeats the broken balances of the first, so a set of two has twice as
    // many.
    CheckSummary(given, broken * static_cast<int>(ordered.size()));
    // Locking goes with the set of two months, so both values of the header's lock field are met.
    // The second call uses the settings without default accounts, where bookings can lack a contra
    // account.
    CheckDatev(ordered, given, true, ordered.size() == 2);
    CheckDatev(ordered, given, false, false);
  }
  return 0;
}
