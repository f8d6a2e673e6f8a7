// A session on a month's change log: its lock taken, its tail read from the end of the file
// (never the whole log: a save costs the same with a log of any size), records appended and
// synced, and taken back should what they describe not come about. The lock goes with the
// session.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "changelog/change_log_records.h"
#include "changelog/save_records.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/log_file.h"

// Reads the tail of an open log from its end, a little more each time until the lines it needs
// are in. bytesRead, when given, is told how many bytes that took. 0 or the error number.
int ReadTail(host_files::LogFile& log, LogTail& tail, std::uint64_t* bytesRead = nullptr);

class AppendSession {
 public:
  // Opens the log beside realMonthFile (created when missing when create), takes its lock and
  // reads its tail. 0 or the error number; a session that failed to open holds nothing.
  int Open(const std::filesystem::path& realMonthFile, host_files::LogFaultSeam* seam = nullptr,
           bool create = true);
  // The same for a log file named as it is (the account chain).
  int OpenLog(const std::filesystem::path& logPath, host_files::LogFaultSeam* seam = nullptr,
              bool create = true);
  const LogTail& Tail() const { return tail_; }
  // The whole file as it is now. 0 or the error number.
  int ReadAll(std::string& out);
  std::uint64_t BytesRead() const { return bytesRead_; }
  // Appends records chained after the tail, synced; the tail then describes the log with them.
  // On failure the log is as it was. 0 or the error number.
  int Append(const std::vector<ChangeRecord>& records);
  // Takes back what Append added. 0 or the error number.
  int TakeBack();
  // Takes back a last line cut short by a crash while appending (unless it was a lock, which
  // the tail counts as one): no record, only what an append that never completed left. The
  // tail then says so (lineDropped). 0 or the error number.
  int DropCutLine();
  void Release() { file_.Release(); }
  // The log as opened: whose lock it waited for when Open gave up (LockWasBusy, LockHolder).
  const host_files::LogFile& File() const { return file_; }

 private:
  host_files::LogFile file_;
  LogTail tail_;
  LogTail before_;
  std::uint64_t sizeBefore_ = 0;
  std::uint64_t bytesRead_ = 0;
};

// What a save of a month of the account gives its chain: the head of the month a new one was
// carried over from (empty for none).
struct AccountPart {
  std::string previousMonthHead;
};

// The records a save appends, from the log's tail as the session found it.
using RecordsAfter = std::function<std::vector<ChangeRecord>(const LogTail& tail)>;

// Puts a finished month file in place with the records of its save in its log: the log's lock
// taken, a line cut short by an earlier crash taken back, the records made from its tail and
// appended and synced, the file placed, then the save's last record (Saved) appended, the lock
// let go. So a log whose changes have no Saved after them is a save that did not complete, and
// a completed save is one the file was placed for. A month locked meanwhile, or a tail that
// cannot be read, is refused (75). On any failure before the placing the old file stays in
// place and the log as it was, and the error is reported through files; a Saved that does not
// go in after the placing is reported too, and the next save names the interruption.
// The account chain beside a month of the account (account_chain.h; account given: not for a
// rescue file) is held under its lock after the log's:
// a month it knows as locked is refused (75) as a locked log is, and its entries for the
// records go in right after their append to the month's log, before the placing; a chain that
// cannot be written fails the save and takes the month's records back, and a failed placing
// takes both back.
// records giving none refuses the save (75): nothing appended, the old file in place.
// tailBytes, when given, is told how many bytes of the log the tail took to read.
bool PlaceWithRecords(DosFiles& files, DosFiles::Finished& finished, const RecordsAfter& records,
                      host_files::LogFaultSeam* seam = nullptr, std::uint64_t* tailBytes = nullptr,
                      const AccountPart* account = nullptr);
