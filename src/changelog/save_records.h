// What one save of a month appends to its change log, and what the end of a log says.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "changelog/audit.h"
#include "changelog/change_log_records.h"
#include "ledger/ledger.h"

// The end of a log as a writer needs it: the number and hash to chain to, whether its last
// record is the save of a given file state, and whether the month is locked.
struct LogTail {
  int lastNumber = 0;
  std::string lastHash;
  std::string savedHash;      // the hash of the last record's file when it is a save
  bool locked = false;        // see TailOfLogEnd
  std::string lockedHash;     // the file hash a lock at the end names
  bool endsInLine = true;     // false when the last line was cut short (a crash while appending)
  std::size_t cutLength = 0;  // the bytes of that line
  bool lineDropped = false;   // a save took such a line back before it went on
  bool readable = true;       // false when the last complete line is no record: nothing to go on
  // The last receipt sequence the last save names (receipt_numbers.h); -1 when it names none
  // (a log written before the numbers, or a tail that ends in no save).
  int lastReceipt = -1;
};
// The tail from the last bytes of a log; whole: they are the whole log. nullopt when the bytes
// do not reach back far enough (the start of the lines it needs): more of the end is needed.
// Receipt records (linking evidence, allowed after a lock) are looked past: the save and the
// lock before them are what the tail tells.
// Every append decides under the log's lock from this tail and adds nothing after a
// lock, so a lock is the last record, or the one before a save (only a
// save racing the lock in an older log put one there). A tail that cannot be read counts as
// locked, and so does a last line cut short that was a lock.
std::optional<LogTail> TailOfLogEnd(std::string_view end, bool whole);
LogTail TailOfLog(std::string_view logBytes);

// What the file on disk is for the log as a whole, for a save whose tail did not settle it:
// the log's saved state, the state an interrupted save left (LogReplay::InterruptionLeaving),
// or something else (changed outside, or a log whose chain or replay does not hold).
enum class DiskInLog { Other, Saved, Interrupted };
DiskInLog DiskStateInLog(LogLines& lines, std::string_view diskHash);

// The records of a save of now as the month file `fileName` whose bytes are newBytes: the
// edit script from the last saved state when the file on disk (disk, with the hash of its
// bytes) is that state; otherwise TakenOver of what is on disk first, or Created when
// there is no file. Then Saved. newHash: the SHA-256 of the new bytes. interrupted: the file
// on disk is where an interrupted save left it (or the save took back a line cut short):
// Interrupted names it first, and the edit script goes on from it.
std::vector<ChangeRecord> SaveRecords(const LogTail& tail, const std::optional<Ledger>& disk,
                                      std::string_view diskHash, const Ledger& now,
                                      std::string_view fileName, std::string_view newHash,
                                      bool interrupted = false);
// The Saved record alone: the file `fileName` now holds the bytes of newHash, the
// month now.
ChangeRecord SavedRecord(const Ledger& now, std::string_view fileName, std::string_view newHash);

// Gives the records of a save the receipt numbers the replay of the log will give them (the
// new bookings their numbers, a whole month its list, Saved the last sequence), going on from
// the log: wholeLog, when given, is read through for where the numbering stands (needed after
// a log without numbers, a change from outside or an interrupted save); otherwise the tail's
// sequence on the month disk holds (no log at all: from the start). A log whose records do
// not replay leaves the records without numbers, as a log before them was.
void NumberSaveRecords(std::vector<ChangeRecord>& records, LogLines* wholeLog, const LogTail& tail,
                       const std::optional<Ledger>& disk);

// The lines for records, numbered and chained after the tail; each ends in "\n". The tail
// then describes the log with them appended.
std::string ChainedLines(LogTail& tail, const std::vector<ChangeRecord>& records,
                         std::string_view time, std::string_view user);
