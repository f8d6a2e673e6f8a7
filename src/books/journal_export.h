// The bookings as a plain-text accounting journal that hledger and ledger both read, with
// every stored running balance as a balance assertion.
//
// Amounts carry no commodity and use a decimal point ("-1234.56 = 98.70"). The cash account is
// named after the account name; the counter postings go to "Einnahmen", "Ausgaben" and, for
// the opening balance, "Eigenkapital:Anfangsbestand".
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "books/month_set.h"

// Writes the months by year and month. Returns a message for each file left out because its
// month or year cannot be told.
std::vector<std::string> WriteJournal(std::ostream& out, const std::vector<MonthFile>& months);

// The journal account for an account name (code page 437): blanks and the characters that mean
// something in an account name made harmless, "Kasse" when nothing is left.
std::string JournalAccount(std::string_view accountName);

// Journal day of each booking 1..bookingCount: the latest real day so far in the month; a day
// that goes backwards, day 0 or one past the month's end keeps the day before; the 1st before
// any real day. Index 0 is unused.
std::vector<int> JournalDays(const Ledger& month, int year, int monthNumber);
