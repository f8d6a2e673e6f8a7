#include "books/datev_command.h"

#include <string>

#include "books/datev_settings.h"
#include "books/verify_command.h"
#include "files/change_log_file.h"
#include "files/settings_file.h"
#include "platform/dos/host_files.h"
#include "platform/terminal_text.h"

namespace {

void Report(std::ostream& err, const std::vector<std::string>& messages, const char* kind = "") {
  for (const std::string& message : messages) {
    err << "saldimora: " << kind << EscapeControls(message) << "\n";
  }
}

// Why the settings file cannot be read, as the message names it.
std::string WhySettingsFail(SettingsFileProblem problem) {
  switch (problem) {
    case SettingsFileProblem::Missing:
      return "gibt es nicht";
    case SettingsFileProblem::NotAFile:
      return "ist keine Datei";
    case SettingsFileProblem::TooLarge:
      return "ist zu groß für eine Einstellungsdatei";
    case SettingsFileProblem::Unreadable:
      break;
  }
  return "ist nicht lesbar";
}

}  // namespace

MonthLockState LockStateOf(const MonthFile& month) {
  // Festgeschrieben while the tail of the month's log holds its lock and the file is the state
  // it locked; read from the log's end only. A log whose tail cannot be read holds no lock the
  // batch could claim.
  std::filesystem::path real = month.host;
  if (real.empty() || host_files::FollowLinks(real) != 0) return MonthLockState{};
  std::string lockedHash;
  switch (LockStateOfLog(real, &lockedHash)) {
    case LockState::NoLog:
    case LockState::Open:
      return MonthLockState{};
    case LockState::Unreadable:
      return MonthLockState{MonthLock::LockedBroken,
                            "das Ende des Änderungsprotokolls ist nicht lesbar"};
    case LockState::Locked:
      break;
  }
  if (!month.sha256.empty() && month.sha256 == lockedHash) return {MonthLock::Locked, {}};
  return MonthLockState{MonthLock::LockedBroken, "die Datei hat nicht den festgeschriebenen Stand"};
}

int RunDatevExport(DosFiles& files, const std::filesystem::path& startDirectory,
                   const std::optional<std::filesystem::path>& settingsFile, Clock& clock,
                   const std::vector<std::string>& arguments, std::ostream& out,
                   std::ostream& err) {
  const std::filesystem::path settingsPath =
      settingsFile ? *settingsFile : startDirectory / DATEV_SETTINGS_FILE;
  const std::string settingsName = settingsFile ? settingsFile->string() : DATEV_SETTINGS_FILE;
  const FileResult<std::string, SettingsFileProblem> text =
      ReadSettingsFile(settingsPath, MAX_SETTINGS_BYTES);
  if (!text.ok()) {
    err << "saldimora: " << EscapeControls(settingsName) << " " << WhySettingsFail(text.error())
        << "\n";
    err << SettingsHelp();
    return 1;
  }
  SettingsReading settings = ParseDatevSettings(*text, settingsName);
  Report(err, settings.errors);

  MonthSet set = ReadMonthSet(files, startDirectory, arguments, MonthHash::With);
  Report(err, set.failures);
  if (!settings.settings || !set.failures.empty() || set.months.empty()) {
    err << "saldimora: kein Buchungsstapel geschrieben\n";
    return 1;
  }

  std::vector<MonthLockState> locks;
  locks.reserve(set.months.size());
  for (const MonthFile& month : set.months) {
    locks.push_back(LockStateOf(month));
  }
  const Moment now = clock.Now();
  DatevBatch batch = MakeDatevBatch(
      set.months, locks, *settings.settings,
      BatchMoment{now.date, now.time.hour, now.time.minute, now.time.second, now.time.millisecond});
  Report(err, batch.notes, "Hinweis: ");
  if (!batch.errors.empty()) {
    Report(err, batch.errors);
    err << "saldimora: kein Buchungsstapel geschrieben\n";
    return 1;
  }
  out << batch.bytes;
  out.flush();
  if (!out) {
    err << "saldimora: die Ausgabe ließ sich nicht schreiben\n";
    return 1;
  }
  return 0;
}
