/*
 * Ties a month file to the log beside it: finds the log's path, reads it, tells whether the month
 * is locked or has changed on disk, and appends records. Both append functions build their lines
 * inside the callback of AppendUnderLock, from the log content handed to it, so that the new
 * records chain to the log's actual end.
 */
#include "changelog/change_log_file.h"

#include "ledger/month_format.h"
#include "changelog/save_records.h"
#include "platform/clock.h"
#include "platform/dos/host_files.h"

namespace fs = std::filesystem;

// One lower-case letter in the extension is enough for ".log"; with none, or with no extension at
// all, it is ".LOG".
fs::path ChangeLogPathOf(const fs::path& realMonthFile) {
  const std::string extension = realMonthFile.extension().string();
  bool lower = false;
  for (char c : extension) lower = lower || (c >= 'a' && c <= 'z');
  fs::path log = realMonthFile;
  log.replace_extension(lower ? ".log" : ".LOG");
  return log;
}

std::optional<fs::path> RealFileOf(const DosFiles& files, std::string_view dosPath) {
  std::optional<fs::path> host = files.HostPathOf(dosPath);
  if (!host || host_files::FollowLinks(*host) != 0) return std::nullopt;
  return host;
}

MonthOrigin OriginOf(const DosFiles& files, std::string_view dosPath, std::string_view bytes) {
  std::optional<fs::path> real = RealFileOf(files, dosPath);
  if (!real) return MonthOrigin{};
  return MonthOrigin{*real, Sha256Hex(bytes)};
}

// A file that cannot be read counts as changed, which covers one that has been deleted.
bool ChangedSince(const MonthOrigin& origin) {
  std::string bytes;
  if (host_files::ReadPlainFile(origin.realFile, bytes) != 0) return true;
  return Sha256Hex(bytes) != origin.sha256;
}

std::optional<std::string> ReadChangeLog(const fs::path& realMonthFile) {
  std::string bytes;
  if (host_files::ReadPlainFile(ChangeLogPathOf(realMonthFile), bytes) != 0) return std::nullopt;
  return bytes;
}

// The extension is raised to upper case first so that ".log" and ".Log" are also taken as the log
// itself. Without a readable log the month counts as not locked.
bool IsLockedMonth(const fs::path& realFile) {
  std::string extension = realFile.extension().string();
  for (char& c : extension) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  std::string bytes;
  const fs::path log = extension == ".LOG" ? realFile : ChangeLogPathOf(realFile);
  if (host_files::ReadPlainFile(log, bytes) != 0) return false;
  return TailOfLog(bytes).locked;
}

int AppendSaveToLog(const fs::path& realTarget, const Ledger& now, std::string_view newBytes,
                    std::string_view fileName, bool takeOver) {
  // The month as it is on disk now, read before the log is locked: the rename comes after.
  std::optional<Ledger> disk;
  std::string diskBytes;
  if (host_files::ReadPlainFile(realTarget, diskBytes) == 0)
    disk = ParseMonthFile(diskBytes).ledger;
  // Stays empty when the disk holds no month that could be read, in step with disk.
  const std::string diskHash = disk ? Sha256Hex(diskBytes) : std::string();
  const std::string time = LocalTimestamp();
  const std::string user = LoginName();
  return host_files::AppendUnderLock(ChangeLogPathOf(realTarget), [&](const std::string& content) {
    LogTail tail = TailOfLog(content);
    // Only this copy loses its saved hash on a takeover, so SaveRecords finds no earlier save to
    // match the disk against, while the chain still continues from the untouched tail.
    LogTail base = tail;
    if (takeOver) base.savedHash.clear();
    return ChainedLines(tail, SaveRecords(base, disk, diskHash, now, fileName, newBytes), time,
                        user);
  });
}

int AppendToLog(const fs::path& realMonthFile, const std::vector<ChangeRecord>& records,
                LogTail* after) {
  const std::string time = LocalTimestamp();
  const std::string user = LoginName();
  LogTail tail;
  const int error =
      host_files::AppendUnderLock(ChangeLogPathOf(realMonthFile), [&](const std::string& content) {
        tail = TailOfLog(content);
        return ChainedLines(tail, records, time, user);
      });
  // Handed out only on success: after a failed append, tail may not match what the log holds.
  if (error == 0 && after) *after = tail;
  return error;
}
