/*
 * Turns the month and year texts of a header into numbers and writes dates from them. A month name
 * is trimmed, folded to one lower-case code page 437 spelling and then looked up in a table of
 * accepted forms. DaysInMonth holds the calendar rule that GermanDate relies on. Nothing is kept
 * between calls but constant tables.
 */
#include "ledger/month_names.h"

#include <array>

#include "platform/cp437.h"

namespace {

constexpr unsigned char SMALL_A_UMLAUT = 0x84;  // "ä" in code page 437
constexpr unsigned char CAPITAL_A_UMLAUT = 0x8E;

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Lower case, "Ä" and a UTF-8 "ä" or "Ä" as the code page 437 "ä".
std::string Folded(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    auto c = static_cast<unsigned char>(name[i]);
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<unsigned char>(c - 'A' + 'a');
    } else if (c == CAPITAL_A_UMLAUT) {
      c = SMALL_A_UMLAUT;
    } else if (c == 0xC3 && i + 1 < name.size() &&
               (static_cast<unsigned char>(name[i + 1]) == 0xA4 ||
                static_cast<unsigned char>(name[i + 1]) == 0x84)) {
      // Both UTF-8 bytes become one character, so the second must be skipped: that of "Ä" is 0x84,
      // itself the code page 437 "ä", and would appear twice.
      c = SMALL_A_UMLAUT;
      ++i;
    }
    out += static_cast<char>(c);
  }
  return out;
}

struct Form {
  std::string_view folded;
  int month;
};

constexpr std::array<std::string_view, 12> NAMES = {
    "Januar"_cp, "Februar"_cp, "März"_cp,      "April"_cp,   "Mai"_cp,      "Juni"_cp,
    "Juli"_cp,   "August"_cp,  "September"_cp, "Oktober"_cp, "November"_cp, "Dezember"_cp};

// Every form must be written as Folded leaves a name, in lower case with "ä" as one byte, or it
// can never match.
constexpr std::array<Form, 29> FORMS = {{
    {"januar", 1},    {"jan", 1},      {"februar", 2},   {"feb", 2},       {"märz"_cp, 3},
    {"maerz", 3},     {"mär"_cp, 3},   {"maer", 3},      {"mrz", 3},       {"april", 4},
    {"apr", 4},       {"mai", 5},      {"juni", 6},      {"jun", 6},       {"juli", 7},
    {"jul", 7},       {"august", 8},   {"aug", 8},       {"september", 9}, {"sep", 9},
    {"sept", 9},      {"oktober", 10}, {"okt", 10},      {"november", 11}, {"nov", 11},
    {"dezember", 12}, {"dez", 12},     {"jänner"_cp, 1}, {"jaenner", 1},
}};

}  // namespace

std::optional<int> MonthNumber(std::string_view name) {
  std::string folded = Folded(Trimmed(name));
  for (const Form& form : FORMS) {
    // The limit of 4 bytes lets "sept." and "mai." pass, while "april." is refused.
    if (folded == form.folded) return form.month;
    // An abbreviation may end with its dot.
    if (form.folded.size() <= 4 && folded.size() == form.folded.size() + 1 &&
        folded.back() == '.' && folded.compare(0, form.folded.size(), form.folded) == 0) {
      return form.month;
    }
  }
  return std::nullopt;
}

std::string_view MonthName(int month) {
  if (month < 1 || month > 12) return {};
  return NAMES[static_cast<std::size_t>(month - 1)];
}

std::optional<int> YearNumber(std::string_view year) {
  year = Trimmed(year);
  // Exactly four digits keep the value at 9999 or below, so the loop cannot overflow; "0000" is
  // refused after it.
  if (year.size() != 4) return std::nullopt;
  int value = 0;
  for (char c : year) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value == 0) return std::nullopt;
  return value;
}

int DaysInMonth(int year, int month) {
  static constexpr std::array<int, 12> DAYS = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 0 days for an impossible month makes GermanDate refuse every day in it.
  if (month < 1 || month > 12) return 0;
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return DAYS[static_cast<std::size_t>(month - 1)];
}

namespace {

// Fills from the right, so 7 with width 2 gives "07". The width may be at most 12, and higher
// digits of a wider value are dropped.
void AppendDigits(std::string& out, int value, int width) {
  char digits[12];
  for (int i = width - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(digits, static_cast<std::size_t>(width));
}

}  // namespace

std::string GermanDate(int year, int month, int day) {
  std::string out;
  if (day < 1 || day > DaysInMonth(year, month)) return out;
  AppendDigits(out, day, 2);
  out += '.';
  AppendDigits(out, month, 2);
  out += '.';
  AppendDigits(out, year, 4);
  return out;
}

// Checks nothing, unlike GermanDate: the caller must pass a date that exists.
std::string IsoDate(int year, int month, int day) {
  std::string out;
  AppendDigits(out, year, 4);
  out += '-';
  AppendDigits(out, month, 2);
  out += '-';
  AppendDigits(out, day, 2);
  return out;
}
