// Month and year of a month file as its header names them, and the calendar they give.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// 1 to 12 for a German month name in code page 437: the twelve names as the program writes
// them, with "ae" for "ä", the three-letter abbreviations (also "Mrz" and "Sept", a trailing
// "." allowed), in any case, surrounding blanks ignored; a name typed as UTF-8 is taken too.
// nullopt for anything else.
std::optional<int> MonthNumber(std::string_view name);
// The name the program writes for month 1 to 12, in code page 437 ("März").
std::string_view MonthName(int month);
// The year of a header's year line: exactly four digits (blanks around them ignored), 1 to
// 9999; nullopt otherwise.
std::optional<int> YearNumber(std::string_view year);

int DaysInMonth(int year, int month);
// "DD.MM.YYYY", or empty when the day does not exist in that month.
std::string GermanDate(int year, int month, int day);
// "YYYY-MM-DD" of a real date.
std::string IsoDate(int year, int month, int day);

// The first year that both journal readers take (ledger refuses years before 1400): a month of
// an earlier year is kept in the CSV without dates and left out of the journal.
constexpr int FIRST_DATED_YEAR = 1400;
