// The month file format (".SAL"): five header lines (account, first page, month, year,
// opening balance), then four lines per booking (amount, balance, day, text), CR LF each.
// Pure functions over bytes: reading and writing the file itself happens elsewhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ledger/ledger.h"

// Why a file is no month the ledger can keep faithfully, and the line where that shows.
struct MonthFileError {
  int line = 0;
  std::string reason;
};

// A month read from a file's bytes: the ledger, or the error.
struct ParsedMonth {
  std::optional<Ledger> ledger;
  MonthFileError error;
};

// Reads a month from the bytes of its file, as the text files of the program are read:
// nothing after a 0x1A byte, LF as the line end in a file without any CR. The header must be
// there in full; a booking group cut short by the end still counts, its missing fields 0 or
// empty. A value that does not fit its field or more bookings than MAX_BOOKINGS refuse the
// file: a ledger that cannot hold it faithfully must not take it half.
ParsedMonth ParseMonthFile(std::string_view bytes);
// The month file's bytes for the ledger as it stands.
std::string MonthFileBytes(const Ledger& ledger);
