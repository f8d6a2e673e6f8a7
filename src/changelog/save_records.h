// What one save of a month appends to its change log, and what the end of a log says.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "changelog/change_log_records.h"
#include "ledger/ledger.h"

// The end of a log as a writer needs it: the number and hash to chain to, whether its last
// record is the save of a given file state, and whether the month is locked.
struct LogTail {
  int lastNumber = 0;
  std::string lastHash;
  std::string savedHash;   // the hash of the last record's file when it is "gespeichert"
  bool locked = false;     // a "festgeschrieben" record anywhere in it
  bool endsInLine = true;  // false when the last line was cut short (a crash while appending)
};
LogTail TailOfLog(std::string_view logBytes);

// The records of a save of now as the month file `fileName` whose bytes are newBytes: the
// edit script from the last saved state when the file on disk (disk, with the hash of its
// bytes) is that state; otherwise "uebernommen" of what is on disk first, or "angelegt" when
// there is no file. Then "gespeichert".
std::vector<ChangeRecord> SaveRecords(const LogTail& tail, const std::optional<Ledger>& disk,
                                      std::string_view diskHash, const Ledger& now,
                                      std::string_view fileName, std::string_view newBytes);
// The "gespeichert" record alone: the file `fileName` now holds newBytes, the month now.
ChangeRecord SavedRecord(const Ledger& now, std::string_view fileName, std::string_view newBytes);

// The lines for records, numbered and chained after the tail; each ends in "\n". The tail
// then describes the log with them appended.
std::string ChainedLines(LogTail& tail, const std::vector<ChangeRecord>& records,
                         std::string_view time, std::string_view user);
