#include "books/datev_command.h"

#include <string>

#include "books/datev_settings.h"
#include "books/verify_command.h"
#include "files/settings_file.h"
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
  // Festgeschrieben only while the month is locked in its change log and file and log still
  // agree; a lock that no longer holds is named with the first finding that breaks it.
  const MonthAudit audit = AuditMonth(month, AuditOptions{});
  if (audit.lockedAt == 0) return MonthLockState{};
  if (audit.locked) return MonthLockState{MonthLock::Locked, {}};
  MonthLockState broken{MonthLock::LockedBroken, "die Prüfung fand einen Fehler"};
  for (const AuditFinding& f : audit.findings) {
    if (f.ofLog) {
      broken.finding = f.text;
      break;
    }
  }
  return broken;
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
