// The change log of a month file on disk, NAME.LOG beside the real file (links followed): the
// month file a save starts from, the log's lines read a piece at a time, the lock its tail
// names, and appends under the log's lock. What the records mean is the change log's own
// (changelog/); this is where they meet the files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "changelog/audit.h"
#include "changelog/change_log_records.h"
#include "changelog/save_records.h"
#include "ledger/ledger.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_paths.h"
#include "platform/dos/log_file.h"

// The month file a month in the editor came from, as it was on disk when it was opened or
// last saved: a save over it asks first when the file has changed since.
struct MonthOrigin {
  std::filesystem::path realFile;  // empty for a month no file holds
  std::string sha256;              // of the file's bytes then
  // For a new month carried over from the month before: that month's log head, which the new
  // month's first entry in the account chain names.
  std::string previousMonthHead;
};
// The origin of a month file from the bytes it was opened with: no second read, so a change
// from outside after the opening cannot pass for the opened state.
MonthOrigin OriginOf(const DosFiles& files, std::string_view dosPath, std::string_view bytes);
// The same for a month a command read from the host file `host`, its bytes hashing to sha256.
MonthOrigin OriginOfHostFile(std::filesystem::path host, std::string sha256);
// Whether the file has other bytes now than when origin was taken.
bool ChangedSince(const MonthOrigin& origin);

// The host file a DOS path names, its links followed; nullopt when it does not resolve.
std::optional<std::filesystem::path> RealFileOf(const DosFiles& files, std::string_view dosPath);

// The lines of a log file read from the file a piece at a time: memory for one line and one
// piece, whatever the size of the log.
class LogFileLines : public LogLines {
 public:
  // 0, or the error number of a log that cannot be opened as a plain file.
  int Open(const std::filesystem::path& logPath);
  bool Next(std::string& line, bool& cutShort) override;
  bool Failed() const override { return failed_; }
  std::uint64_t BytesRead() const { return offset_; }

 private:
  host_files::LogFile file_;
  std::string piece_;
  std::size_t at_ = 0;
  std::uint64_t offset_ = 0;  // of the end of piece_ in the file
  bool failed_ = false;
};

// What a month's log says of its lock.
enum class LockState {
  NoLog,       // nothing to lock
  Open,        // a log that holds no lock
  Locked,      // a lock record in it
  Unreadable,  // a log that cannot be opened or whose tail cannot be read: taken as locked
};
// How much of the log is read for its lock: the end only (a save, which decides from the tail
// under the log's lock anyway), or every line (opening a month, deleting, the DATEV batch): a
// lock record anywhere counts, however damaged the lines around it are.
enum class LockRead { Tail, WholeLog };
// realFile: a month file, or a log file itself (then the month it belongs to). lockedHash,
// when given, gets the file hash a lock at the end names (empty for one found further up).
LockState LockStateOfLog(const std::filesystem::path& realFile, std::string* lockedHash = nullptr,
                         LockRead read = LockRead::WholeLog);
// Whether a month file is never to be changed, replaced or deleted by the program: a lock
// anywhere in its log, a log that cannot be read, or a lock the account chain beside it knows
// (the log removed or begun anew).
bool IsLockedMonth(const std::filesystem::path& realFile);
// Whether the account chain beside hostMonthFile (which need not exist) knows a lock of it.
bool ChainKnowsLocked(const std::filesystem::path& hostMonthFile);
// What a statement prints after "Kette: " for the month in hand from origin's file: the first
// 16 hex digits of its log's last hash, "unterbrochen" when the log's chain does not hold (its
// last line vouches for nothing), "keine" without a log; empty for a month no file holds.
std::string ChainHeadText(const MonthOrigin& origin, const Ledger& month);
// The head of a month's log (its last line's whole hash) for the first entry of a month
// carried over from it; empty without a log or a readable tail.
std::string LogHeadOf(const std::filesystem::path& realMonthFile);

// The records of a save of now, whose new bytes hash to newHash, after the log's tail: the
// file realTarget still holds the month it replaces (read here, under the log's lock). takeOver:
// what is on disk goes into the log as TakenOver first even when the log's last save
// describes it (another copy of the program saved it). Otherwise a file the log's end does not
// name as saved is looked up in the whole log: where a save that did not complete left it, the
// save names the interruption and goes on from the file, never taking it over.
std::vector<ChangeRecord> RecordsOfSave(const LogTail& tail,
                                        const std::filesystem::path& realTarget, const Ledger& now,
                                        std::string_view newHash, std::string_view fileName,
                                        bool takeOver);

// Appends records to the log of the month file realMonthFile under its lock (a deletion, the
// records of a lock), and their entries to the account chain beside it (a chain that cannot be
// written takes the records back). 0 or the error number; on success *after, when given, describes
// the log as the append left it.
int AppendToLog(const std::filesystem::path& realMonthFile,
                const std::vector<ChangeRecord>& records, LogTail* after = nullptr);
