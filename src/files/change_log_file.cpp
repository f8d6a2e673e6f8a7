/*
 * Connects month files with the change log and the account chain beside them: it identifies the
 * file a month came from, reads logs in pieces, decides whether a month is locked, works out the
 * records of a save and appends records. LogFileLines feeds the lock search, the audit and the
 * chain reader alike; where the end of the log is enough, only its tail is read. RecordsOfSave
 * writes nothing itself, while AppendToLog keeps log and chain together.
 */
#include "files/change_log_file.h"

#include "changelog/account_chain.h"
#include "changelog/append_session.h"
#include "changelog/log_hash.h"
#include "changelog/save_records.h"
#include "ledger/month_format.h"
#include "platform/dos/dos_paths.h"
#include "platform/dos/host_files.h"

namespace fs = std::filesystem;

std::optional<fs::path> RealFileOf(const DosFiles& files, std::string_view dosPath) {
  std::optional<fs::path> host = files.HostPathOf(dosPath);
  if (!host || host_files::FollowLinks(*host) != 0) return std::nullopt;
  return host;
}

MonthOrigin OriginOf(const DosFiles& files, std::string_view dosPath, std::string_view bytes) {
  std::optional<fs::path> real = RealFileOf(files, dosPath);
  if (!real) return MonthOrigin{};
  return MonthOrigin{*real, Sha256Hex(bytes), {}};
}

MonthOrigin OriginOfHostFile(fs::path host, std::string sha256) {
  if (host.empty() || sha256.empty() || host_files::FollowLinks(host) != 0) return MonthOrigin{};
  return MonthOrigin{std::move(host), std::move(sha256), {}};
}

bool ChangedSince(const MonthOrigin& origin) {
  std::string bytes;
  // A file that can no longer be read, or is gone, counts as changed.
  if (host_files::ReadPlainFile(origin.realFile, bytes) != 0) return true;
  return Sha256Hex(bytes) != origin.sha256;
}

int LogFileLines::Open(const fs::path& logPath) {
  piece_.clear();
  at_ = 0;
  offset_ = 0;
  failed_ = false;
  return file_.OpenForReading(logPath);
}

// A line may span pieces: with "ab" at the end of one and "cd" plus a newline at the start of the
// next, the first round keeps ab and the second adds cd. False means the end or a read error, so
// callers have to ask Failed() afterwards.
bool LogFileLines::Next(std::string& line, bool& cutShort) {
  constexpr std::size_t PIECE = 65536;
  line.clear();
  for (;;) {
    const std::size_t end = piece_.find('\n', at_);
    if (end != std::string::npos) {
      line.append(piece_, at_, end - at_);
      at_ = end + 1;
      cutShort = false;
      return true;
    }
    line.append(piece_, at_, std::string::npos);
    at_ = 0;
    if (file_.ReadAt(offset_, PIECE, piece_) != 0) {
      failed_ = true;
      return false;
    }
    offset_ += piece_.size();
    if (piece_.empty()) {
      // Text left without a newline is still handed out, marked cutShort; a file that ends in a
      // newline leaves line empty and gives false here.
      cutShort = true;
      return !line.empty();
    }
  }
}

namespace {

// The extension is compared in capitals, so both x.log and x.LOG are taken as the log itself.
fs::path LogOf(const fs::path& realFile) {
  std::string extension = realFile.extension().string();
  for (char& c : extension) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return extension == ".LOG" ? realFile : ChangeLogPathOf(realFile);
}

}  // namespace

LockState LockStateOfLog(const fs::path& realFile, std::string* lockedHash, LockRead read) {
  const fs::path log = LogOf(realFile);
  host_files::LogFile file;
  const int error = file.OpenForReading(log);
  // Only a missing file or path means there is no log; any other error must not pass for an
  // unlocked month.
  if (error == ERR_FILE_NOT_FOUND || error == ERR_PATH_NOT_FOUND) return LockState::NoLog;
  LogTail tail;
  if (error != 0 || ReadTail(file, tail) != 0 || !tail.readable) return LockState::Unreadable;
  if (tail.locked) {
    if (lockedHash) *lockedHash = tail.lockedHash;
    return LockState::Locked;
  }
  if (read == LockRead::Tail) return LockState::Open;
  // A tail without a lock may follow one: records cut off, added or changed after it by hand.
  // The lock counts wherever it stands; read a line at a time, so a long log costs no memory.
  LogFileLines lines;
  if (lines.Open(log) != 0) return LockState::Unreadable;
  std::string line;
  bool cutShort = false;
  while (lines.Next(line, cutShort)) {
    if (NamesALock(line)) return LockState::Locked;  // no hash to name: the file is not its state
  }
  // A read that broke off has not seen every line, so it cannot answer Open.
  return lines.Failed() ? LockState::Unreadable : LockState::Open;
}

// The chain is read only when the log does not settle the matter; a month without a log can still
// be locked there.
bool IsLockedMonth(const fs::path& realFile) {
  const LockState state = LockStateOfLog(realFile);
  return state == LockState::Locked || state == LockState::Unreadable || ChainKnowsLocked(realFile);
}

bool ChainKnowsLocked(const fs::path& hostMonthFile) {
  LogFileLines lines;
  if (lines.Open(AccountChainPathOf(hostMonthFile)) != 0) return false;
  return ReadAccountChain(lines).KnowsLocked(ChainNameOf(hostMonthFile));
}

std::string ChainHeadText(const MonthOrigin& origin, const Ledger& month) {
  if (origin.realFile.empty()) return {};
  LogFileLines lines;
  const int error = lines.Open(ChangeLogPathOf(origin.realFile));
  if (error == ERR_FILE_NOT_FOUND || error == ERR_PATH_NOT_FOUND) return "keine";
  if (error != 0) return "unterbrochen";
  const MonthAudit audit = AuditMonthLines(origin.realFile.filename().string(), month,
                                           origin.sha256, &lines, AuditOptions{});
  // Failed() is asked after the audit, as a read error shows only once the lines have been drawn.
  if (!audit.chainHolds || lines.Failed()) return "unterbrochen";
  return audit.chainHead.empty() ? "keine" : audit.chainHead;
}

std::string LogHeadOf(const fs::path& realMonthFile) {
  host_files::LogFile file;
  LogTail tail;
  if (file.OpenForReading(ChangeLogPathOf(realMonthFile)) != 0 || ReadTail(file, tail) != 0 ||
      !tail.readable)
    return {};
  return tail.lastHash;
}

std::vector<ChangeRecord> RecordsOfSave(const LogTail& tail, const fs::path& realTarget,
                                        const Ledger& now, std::string_view newHash,
                                        std::string_view fileName, bool takeOver) {
  std::optional<Ledger> disk;
  std::string diskBytes;
  if (host_files::ReadPlainFile(realTarget, diskBytes) == 0)
    disk = ParseMonthFile(diskBytes).ledger;
  const std::string diskHash = disk ? Sha256Hex(diskBytes) : std::string();
  LogTail base = tail;
  bool interrupted = false;
  if (takeOver) {
    // With its saved hash cleared, base no longer names the file on disk as saved, even when tail
    // does.
    base.savedHash.clear();
  } else if (disk && (tail.lineDropped || diskHash != tail.savedHash)) {
    // The end of the log does not say the file is its saved state: the whole log decides
    // whether a save that did not complete left it so. Only after a crash or a change from
    // outside does a save read more than the tail.
    LogFileLines lines;
    const DiskInLog state = lines.Open(ChangeLogPathOf(realTarget)) == 0
                                ? DiskStateInLog(lines, diskHash)
                                : DiskInLog::Other;
    // Say the tail names hash A and the disk has B: if the log knows B as saved, base goes on from
    // B, and interrupted is set only when the tail had dropped a line.
    interrupted =
        state == DiskInLog::Interrupted || (state == DiskInLog::Saved && tail.lineDropped);
    if (state == DiskInLog::Saved) base.savedHash = diskHash;
  }
  std::vector<ChangeRecord> records =
      SaveRecords(base, disk, diskHash, now, fileName, newHash, interrupted);
  // The receipt numbers go on from the tail when it names the file as saved with its sequence;
  // otherwise the whole log says where they stand.
  const bool fromTail = !takeOver && !interrupted && !tail.lineDropped && disk &&
                        diskHash == tail.savedHash && tail.lastReceipt >= 0;
  LogFileLines lines;
  // The log is passed on for numbering only when it could be opened; with lastNumber at 0 it is
  // not tried.
  const bool whole =
      !fromTail && tail.lastNumber > 0 && lines.Open(ChangeLogPathOf(realTarget)) == 0;
  NumberSaveRecords(records, whole ? &lines : nullptr, tail, disk);
  return records;
}

int AppendToLog(const fs::path& realMonthFile, const std::vector<ChangeRecord>& records,
                LogTail* after) {
  AppendSession session;
  int error = session.Open(realMonthFile);
  AccountChainSession chain;
  // The chain is opened before anything is appended, so a chain that cannot be opened leaves the
  // log untouched.
  if (!error) error = chain.Open(realMonthFile);
  // Taken before Append moves the tail: the chain entry needs the head from before and after.
  const std::string headBefore = session.Tail().lastHash;
  if (!error) error = session.Append(records);
  if (!error) {
    error = chain.Record(records, headBefore, session.Tail().lastHash);
    if (error) session.TakeBack();
  }
  if (error == 0 && after) *after = session.Tail();
  return error;
}
