/*
 * Turns month files and a settings file into one booking batch on out, all or nothing. An
 * unreadable settings file ends the run at once; errors within it are reported together with the
 * months that failed to read. After that LockStateOf judges the months, the clock is read once,
 * and MakeDatevBatch gets it all. Its bytes reach out only when it returned no errors.
 */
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
  // The batch fails closed: a month goes out only when its log, read whole, agrees with it,
  // and as festgeschrieben only when that log locks this very file. A lock record anywhere in
  // the log makes a month locked however damaged the rest is.
  std::filesystem::path real = month.host;
  if (real.empty() || host_files::FollowLinks(real) != 0) return MonthLockState{};
  const LockState logLock = LockStateOfLog(real);
  const MonthAudit audit = AuditMonth(month, AuditOptions{true});
  std::vector<std::string> findings;
  if (!audit.readable) {
    findings.push_back("das Änderungsprotokoll ist nicht lesbar oder keine gewöhnliche Datei");
  } else {
    for (const AuditFinding* f : audit.StoppingFindings()) findings.push_back(f->text);
  }
  // An unreadable lock state counts as a named lock, so damage to the log cannot turn a locked
  // month into one that passes as unlocked.
  const bool lockNamed = logLock == LockState::Locked || logLock == LockState::Unreadable ||
                         (audit.readable && audit.lockedAt != 0);
  // With no findings there are three outcomes: locked, no lock named (the default state), or a
  // lock that is named but not confirmed by the audit. The last adds a finding of its own, so
  // findings.front() below always has an element.
  if (findings.empty()) {
    if (audit.locked) return MonthLockState{MonthLock::Locked, {}};
    if (!lockNamed) return MonthLockState{};
    findings.push_back("das Änderungsprotokoll ist nicht lesbar");
  }
  // The message quotes the first finding and counts the rest: three findings give the first one
  // and "(und 2 weitere Befunde, ...".
  std::string finding = findings.front();
  if (findings.size() > 1) {
    finding += " (und " + std::to_string(findings.size() - 1) +
               (findings.size() == 2 ? " weiterer Befund" : " weitere Befunde") +
               ", saldimora --verify nennt sie)";
  }
  return MonthLockState{lockNamed ? MonthLock::LockedBroken : MonthLock::NotInOrder,
                        std::move(finding)};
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
  NumberByLogs(set);
  Report(err, set.failures);
  if (!settings.settings || !set.failures.empty() || set.months.empty()) {
    err << "saldimora: kein Buchungsstapel geschrieben\n";
    return 1;
  }

  // locks runs parallel to set.months, one entry at the same position. MakeDatevBatch pairs them
  // by index, so set.months must keep its order from here on.
  std::vector<MonthLockState> locks;
  locks.reserve(set.months.size());
  for (const MonthFile& month : set.months) {
    locks.push_back(LockStateOf(month));
  }
  const Moment now = clock.Now();
  DatevBatch batch = MakeDatevBatch(
      set.months, locks, *settings.settings,
      BatchMoment{now.date, now.time.hour, now.time.minute, now.time.second, now.time.millisecond});
  // Notes do not stop the batch and are shown even when errors follow.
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
