#include "books/journal_export.h"

#include <map>
#include <optional>

#include "books/output_text.h"
#include "ledger/month_names.h"
#include "platform/cp437.h"
#include "platform/terminal_text.h"

namespace {

using namespace std::string_view_literals;

constexpr std::string_view INCOME = "Einnahmen";
constexpr std::string_view EXPENSE = "Ausgaben";
constexpr std::string_view EQUITY = "Eigenkapital:Anfangsbestand";
// Counted in bytes from the start of the line, the four leading blanks included.
constexpr std::size_t AMOUNT_COLUMN = 44;
// Tested after each booking, so the buffer may run past this by one transaction; the 4096 extra
// bytes reserved in WriteJournal leave room for that.
constexpr std::size_t FLUSH_AT = 1 << 16;

// A posting line: the account, at least two blanks, the amount, and the stored balance as its
// assertion when there is one.
void AppendPosting(std::string& out, std::string_view account, int64_t amount,
                   const int64_t* balance = nullptr) {
  const std::size_t start = out.size();
  out += "    "sv;
  out += account;
  const std::size_t used = out.size() - start;
  out.append(used + 2 < AMOUNT_COLUMN ? AMOUNT_COLUMN - used : 2, ' ');
  AppendAmount(out, amount, '.');
  if (balance) {
    out += " = "sv;
    AppendAmount(out, *balance, '.');
  }
  out += '\n';
}

// The description for a booking text (UTF-8), and whether it differs from the text, which then
// goes into a comment whole. Both peers end the description at ";" and drop blanks at its ends.
std::string_view Description(const std::string& text, std::string& scratch, bool& changed) {
  std::size_t first = text.find_first_not_of(' ');
  std::size_t last = text.find_last_not_of(' ');
  // With nothing but blanks, first is npos and the test ends there, before last + 1 could wrap to
  // 0.
  const bool blanksAtEnds = first != 0 || last + 1 != text.size();
  const bool semicolon = text.find(';') != std::string::npos;
  changed = !text.empty() && (blanksAtEnds || semicolon);
  if (!changed) return text;
  // Only blanks: no description, but changed stays true, so the text still reaches the comment.
  if (first == std::string::npos) return {};
  // The returned view points into scratch and holds only until the next call overwrites it.
  scratch.assign(text, first, last + 1 - first);
  for (char& c : scratch) {
    if (c == ';') c = ',';
  }
  return scratch;
}

// Where an account stood after its latest month; WriteJournal compares the next month with it to
// find gaps.
struct Chain {
  int index = 0;        // the month last written
  int64_t balance = 0;  // its closing balance as stored
};

// Reverses MonthIndex: 23932 gives 23932 % 12 + 1 = 5 and 23932 / 12 = 1994, so "Mai 1994".
std::string MonthAndYear(int index) {
  return cp437::ToUtf8(MonthName(index % 12 + 1)) + " " + std::to_string(index / 12);
}

}  // namespace

// The result is also the key of the chains, so names that become equal here, such as "A:B" and
// "A-B", continue one account.
std::string JournalAccount(std::string_view accountName) {
  std::string name;
  for (unsigned char b : accountName) {
    if (b == ';') {
      name += ',';
    } else if (b == ':') {
      name += '-';  // would start a sub-account
    } else if (b == '\t' || b == 0 || b == 0xFF) {
      name += ' ';  // tab, and the bytes shown as blanks (0xFF the no-break space): separators
    } else {
      name += cp437::GlyphUtf8(b);
    }
  }
  // Must come before the name is used in a posting: two blanks in a row would end the account
  // there.
  name = Collapsed(name);
  // A leading mark would be read as the posting's status, a bracket as a virtual posting.
  while (!name.empty() && std::string_view("([*! ").find(name.front()) != std::string_view::npos) {
    // Removing one mark can expose another or a blank, hence the loop and the blank in the set:
    // "(* Bar" ends as "Bar".
    name.erase(0, 1);
  }
  if (name.empty()) return "Kasse";
  // Cash postings must not land in a counter account. Colons are already replaced, so only a whole
  // name matches: "Ausgaben" becomes "Kasse:Ausgaben", "Ausgaben 2" stays as it is.
  std::string root = name.substr(0, name.find(':'));
  for (std::string_view taken : {INCOME, EXPENSE, std::string_view("Eigenkapital")}) {
    if (root == taken) return "Kasse:" + name;
  }
  return name;
}

std::vector<int> JournalDays(const Ledger& month, int year, int monthNumber) {
  std::vector<int> days(static_cast<std::size_t>(month.bookingCount()) + 1, 1);
  const int last = DaysInMonth(year, monthNumber);
  int current = 1;
  for (int i = 1; i <= month.bookingCount(); ++i) {
    const int day = month.booking(i).day;
    if (day >= current && day <= last) current = day;
    days[static_cast<std::size_t>(i)] = current;
  }
  return days;
}

std::vector<std::string> WriteJournal(std::ostream& out, const std::vector<MonthFile>& months) {
  std::vector<std::string> skipped;
  std::map<std::string, Chain> chains;  // by cash account
  std::string text =
      "; Kassenbuch aus Saldimora-Monatsdateien. Beträge ohne Währung, Dezimalpunkt;\n"
      "; \"= BETRAG\" prüft jeden gespeicherten Bestand.\n";
  text.reserve(FLUSH_AT + 4096);
  std::string bookingText, scratch;
  for (std::size_t position : ChronologicalOrder(months)) {
    const MonthFile& month = months[position];
    const Ledger& l = month.ledger;
    std::optional<int> index = MonthIndex(l);
    if (!index) {
      skipped.push_back(month.name + ": Monat \"" + cp437::ToUtf8(l.monthName) + "\" Jahr \"" +
                        cp437::ToUtf8(l.year) + "\" nicht erkennbar, nicht im Journal");
      continue;
    }
    const int year = *index / 12, monthNumber = *index % 12 + 1;
    if (year < FIRST_DATED_YEAR) {
      skipped.push_back(month.name + ": Jahr " + std::to_string(year) + " liegt vor " +
                        std::to_string(FIRST_DATED_YEAR) +
                        ", das ledger nicht liest; nicht im Journal");
      continue;
    }
    const std::string account = JournalAccount(l.accountName);
    const int64_t opening = l.openingBalance;
    text += "\n; " + EscapeControls(month.name) + ": ";
    AppendUtf8(text, l.accountName, Controls::AsGlyphs);
    text += ", " + MonthAndYear(*index) + ", Seite " + std::to_string(l.firstPage) + "\n";

    const std::string openingLine =
        "\n" + IsoDate(year, monthNumber, 1) + " Anfangsbestand " + MonthAndYear(*index);
    auto chain = chains.find(account);
    if (chain == chains.end()) {
      text += openingLine + "\n";
      AppendPosting(text, account, opening, &opening);
      AppendPosting(text, EQUITY, -opening);
    } else if (*index > chain->second.index + 1) {
      // Months are missing: their closing balance is not known, so this month starts afresh.
      const int previous = chain->second.index;
      std::string missing = "es fehlt " + MonthAndYear(previous + 1);
      if (*index > previous + 2) {
        missing = "es fehlen " + MonthAndYear(previous + 1) + " bis " + MonthAndYear(*index - 1);
      }
      const int64_t difference = opening - chain->second.balance;
      text += openingLine + "  ; " + missing + "\n";
      AppendPosting(text, account, difference, &opening);
      AppendPosting(text, EQUITY, -difference);
    } else if (l.bookingCount() == 0) {
      // Otherwise the first booking's assertion checks the carry-over.
      text += openingLine + "\n";
      AppendPosting(text, account, 0, &opening);
    }

    const std::vector<int> days = JournalDays(l, year, monthNumber);
    // "\nYYYY-MM-DD (" of each booking's first line, the day filled in per booking.
    char dateLine[] = "\nYYYY-MM-DD (";
    WriteDigits(dateLine + 1, year, 4);
    WriteDigits(dateLine + 6, monthNumber, 2);
    for (int i = 1; i <= l.bookingCount(); ++i) {
      const auto slot = static_cast<std::size_t>(i);
      const Booking& b = l.booking(i);
      const int64_t amount = b.amount;
      const int64_t balance = b.balance;
      bookingText.clear();
      AppendUtf8(bookingText, b.text, Controls::AsGlyphs);
      bool changed = false;
      const std::string_view description = Description(bookingText, scratch, changed);
      WriteDigits(dateLine + 9, days[slot], 2);
      text.append(dateLine, sizeof dateLine - 1);
      // The receipt number its log gives it; a month without one keeps its place as before.
      if (month.receipts.empty()) {
        AppendNumber(text, i);
      } else {
        text += month.receipts[slot - 1];
      }
      text += ')';
      if (!description.empty()) {
        text += ' ';
        text += description;
      }
      if (b.day != days[slot]) {
        text += "  ; Tag: "sv;
        AppendNumber(text, b.day);
      }
      text += '\n';
      if (changed) {
        text += "    ; Text: \""sv;
        text += bookingText;
        text += "\"\n"sv;
      }
      AppendPosting(text, account, amount, &balance);
      AppendPosting(text, amount < 0 ? EXPENSE : INCOME, -amount);
      if (text.size() >= FLUSH_AT) {
        out << text;
        text.clear();
      }
    }
    const int64_t closing = l.balanceAfter(l.bookingCount());
    chains[account] = Chain{*index, closing};
  }
  out << text;
  return skipped;
}
