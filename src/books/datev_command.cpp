#include "books/datev_command.h"

#include <fstream>
#include <sstream>

#include "books/datev_settings.h"
#include "books/verify_command.h"
#include "platform/terminal_text.h"

namespace {

void Report(std::ostream& err, const std::vector<std::string>& messages, const char* kind = "") {
  for (const std::string& message : messages) {
    err << "saldimora: " << kind << EscapeControls(message) << "\n";
  }
}

// The settings file whole; nullopt with the reason in why when it cannot be read.
std::optional<std::string> ReadSettingsFile(const std::filesystem::path& path, std::string& why) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    why = "gibt es nicht";
    return std::nullopt;
  }
  if (!std::filesystem::is_regular_file(status)) {
    why = "ist keine Datei";
    return std::nullopt;
  }
  if (std::filesystem::file_size(path, ec) > MAX_SETTINGS_BYTES || ec) {
    why = "ist zu groß für eine Einstellungsdatei";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in && !in.eof()) {
    why = "ist nicht lesbar";
    return std::nullopt;
  }
  return text.str();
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
  std::string why;
  std::optional<std::string> text = ReadSettingsFile(settingsPath, why);
  if (!text) {
    err << "saldimora: " << EscapeControls(settingsName) << " " << why << "\n";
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
