// --verify: the months and their logs read from the drives, the audit written out.
#include "books/verify_command.h"

#include "books/month_set.h"
#include "files/change_log_file.h"
#include "platform/dos/host_files.h"
#include "platform/terminal_text.h"

namespace fs = std::filesystem;

MonthAudit AuditMonth(DosFiles& files, const fs::path& startDirectory, std::string_view argument,
                      const AuditOptions& options) {
  MonthSet set = ReadMonthSet(files, startDirectory, {std::string(argument)}, MonthHash::With);
  if (set.months.empty()) {
    MonthAudit failed;
    failed.name = std::string(argument);
    failed.reason = set.failures.front();
    return failed;
  }
  return AuditMonth(set.months.front(), options);
}

MonthAudit AuditMonth(const MonthFile& month, const AuditOptions& options) {
  MonthAudit failed;
  failed.name = month.name;
  // The month's hash is that of the bytes its ledger was read from: the file is not read a
  // second time, so a change in between cannot mix two states in one audit.
  fs::path real = month.host;
  if (month.sha256.empty() || real.empty() || host_files::FollowLinks(real) != 0) {
    failed.reason = failed.name + ": nicht lesbar";
    return failed;
  }
  const fs::path logPath = ChangeLogPathOf(real);
  LogFileLines lines;
  const int error = lines.Open(logPath);
  if (error == 0 || error == ERR_FILE_NOT_FOUND || error == ERR_PATH_NOT_FOUND) {
    MonthAudit audit =
        AuditMonthLines(failed.name, month.ledger, month.sha256, error == 0 ? &lines : nullptr,
                        options, MonthFileNames{month.name, real.filename().string()});
    audit.realFile = real;
    return audit;
  }
  failed.reason = failed.name + ": das Änderungsprotokoll " + logPath.filename().string() +
                  " ist nicht lesbar oder keine gewöhnliche Datei";
  return failed;
}

int RunVerify(DosFiles& files, const fs::path& startDirectory,
              const std::vector<std::string>& arguments, const AuditOptions& options,
              std::ostream& out, std::ostream& err) {
  bool allInOrder = true;
  for (const std::string& argument : arguments) {
    MonthAudit audit = AuditMonth(files, startDirectory, argument, options);
    if (!audit.readable) {
      err << "saldimora: " << EscapeControls(audit.reason) << "\n";
      allInOrder = false;
      continue;
    }
    const std::string name = EscapeControls(audit.name);
    const std::size_t count = audit.findings.size();
    out << name << ": ";
    if (audit.locked) out << "festgeschrieben (Eintrag " << audit.lockedAt << "), ";
    if (count == 0) {
      out << "in Ordnung\n";
    } else {
      out << count << (count == 1 ? " Befund\n" : " Befunde\n");
      allInOrder = false;
    }
    for (const AuditFinding& f : audit.findings) out << name << ": " << f.text << "\n";
    // A broken chain has no head to keep: its last line vouches for nothing.
    const std::string head = !audit.chainHolds         ? "unterbrochen"
                             : audit.chainHead.empty() ? "keine"
                                                       : audit.chainHead;
    out << "Kette: " << head << "\n";
  }
  out.flush();
  if (!out) {
    err << "saldimora: die Ausgabe ließ sich nicht schreiben\n";
    return 1;
  }
  return allInOrder ? 0 : 1;
}
