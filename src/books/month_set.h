// The month files a command works on: each read whole, kept with only the bookings it holds.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ledger/ledger.h"
#include "platform/dos/dos_files.h"

struct MonthFile {
  std::string name;  // as given on the command line
  Ledger ledger;
  std::string logState;        // what its change log says, for the summary ("in Ordnung", ...)
  std::filesystem::path host;  // the host file it was read from, when known
  std::string sha256;          // of the bytes the ledger was read from, when asked for
  // The bookings' receipt numbers from its log (NumberByLogs); empty: by position.
  std::vector<std::string> receipts = {};
};

// Whether each month's bytes are hashed as they are read: the change-log audit needs the hash;
// the exports and the statement do not, and do without the hash library.
enum class MonthHash : bool { Without, With };

struct MonthSet {
  std::vector<MonthFile> months;      // in the order of the arguments
  std::vector<std::string> failures;  // "NAME: reason" for each file that could not be read
  std::vector<std::string> notes;     // "NAME: ..." for each file given more than once
};

// Reads each argument (see OpenFileArgument) as a month file. A file that cannot be opened,
// or that the month file reader refuses, is named in failures; the others are read. A file
// named twice (by the same or another name, an alias, a host path or a link: told by its device
// and inode, with no folder read) is read once and named in notes. A file error is the set's
// own: it ends only the file at hand and never reaches the error handler of the files (any
// other number still does).
MonthSet ReadMonthSet(DosFiles& files, const std::filesystem::path& startDirectory,
                      const std::vector<std::string>& arguments,
                      MonthHash hash = MonthHash::Without);

// Gives each month the receipt numbers its log gives its bookings. A month without a log keeps
// its numbers by position; so does one whose log does not describe its file, named in notes.
void NumberByLogs(MonthSet& set);
// The receipt number of booking `booking` of the month, as the exports write it.
std::string ReceiptOf(const MonthFile& month, int booking);

// Where a month stands in time: year * 12 + month - 1; nullopt when the header's month name
// or year cannot be told.
std::optional<int> MonthIndex(const Ledger& month);
// The positions of the months by year and month; months that cannot be told keep their order
// at the end.
std::vector<std::size_t> ChronologicalOrder(const std::vector<MonthFile>& months);
