// The change log of a month file, NAME.LOG beside the real file (links followed): read, and
// appended to under an exclusive lock, each append synced.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "changelog/change_log_records.h"
#include "ledger/ledger.h"
#include "changelog/save_records.h"
#include "platform/dos/dos_files.h"

// The month file a month in the editor came from, as it was on disk when it was opened or
// last saved: a save over it asks first when the file has changed since.
struct MonthOrigin {
  std::filesystem::path realFile;  // empty for a month no file holds
  std::string sha256;              // of the file's bytes then
};
// The origin of a month file from the bytes it was opened with: no second read, so a change
// from outside after the opening cannot pass for the opened state.
MonthOrigin OriginOf(const DosFiles& files, std::string_view dosPath, std::string_view bytes);
// Whether the file has other bytes now than when origin was taken.
bool ChangedSince(const MonthOrigin& origin);

// NAME.LOG beside the month file NAME.SAL; the extension in the case of the month's own.
std::filesystem::path ChangeLogPathOf(const std::filesystem::path& realMonthFile);

// The host file a DOS path names, its links followed; nullopt when it does not resolve.
std::optional<std::filesystem::path> RealFileOf(const DosFiles& files, std::string_view dosPath);

// The log's bytes; nullopt when there is none (or it cannot be read).
std::optional<std::string> ReadChangeLog(const std::filesystem::path& realMonthFile);

// Whether the log of a month file holds a "festgeschrieben": such a month is never changed,
// replaced or deleted by the program. A log file itself counts as the month it belongs to.
bool IsLockedMonth(const std::filesystem::path& realFile);

// Appends the records of a save of now, whose file bytes are newBytes, to the log of the month
// file realTarget before the new file takes its name. takeOver: what is on disk goes into the
// log as "uebernommen" first even when the log's last save describes it (another copy of the
// program saved it). 0 or the error number of the log.
int AppendSaveToLog(const std::filesystem::path& realTarget, const Ledger& now,
                    std::string_view newBytes, std::string_view fileName, bool takeOver);

// Appends one record to the log of the month file realMonthFile (a lock, a deletion, the
// first records of a rescue file). 0 or the error number; on success *after, when given,
// describes the log as the append left it.
int AppendToLog(const std::filesystem::path& realMonthFile,
                const std::vector<ChangeRecord>& records, LogTail* after = nullptr);
