#include "books/lock.h"

#include "books/month_set.h"
#include "books/verify_command.h"
#include "changelog/account_chain.h"
#include "changelog/append_session.h"
#include "files/change_log_file.h"
#include "platform/dos/host_files.h"
#include "platform/terminal_text.h"

namespace {

// The month as it is while the session holds its log's lock: read again under the lock, so
// that what is audited is what is locked. realFile: the file read first, which must still be it.
MonthAudit AuditUnderLock(DosFiles& files, const std::filesystem::path& startDirectory,
                          const std::string& argument, const std::filesystem::path& realFile) {
  // Only file and log count here; the bookings' own findings are --verify's.
  MonthAudit audit = AuditMonth(files, startDirectory, argument, AuditOptions{true});
  if (audit.readable && audit.realFile != realFile) {
    audit.readable = false;
    audit.reason = argument + ": die Datei wurde während der Prüfung ersetzt";
  }
  return audit;
}

}  // namespace

int RunLock(DosFiles& files, const std::filesystem::path& startDirectory,
            const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  bool allLocked = true;
  for (const std::string& argument : arguments) {
    const std::string name = EscapeControls(argument);
    auto refuse = [&](const std::string& why) {
      err << "saldimora: " << name << ": " << why << ", nicht festgeschrieben\n";
      allLocked = false;
    };
    // Found first, then audited and locked under one lock of its log: a save in between
    // cannot slip past the audit.
    const MonthAudit found = AuditMonth(files, startDirectory, argument, AuditOptions{true});
    AppendSession session;
    const int opened =
        found.readable && found.hasLog ? session.Open(found.realFile, nullptr, false) : 0;
    const MonthAudit audit = found.readable && found.hasLog && opened == 0
                                 ? AuditUnderLock(files, startDirectory, argument, found.realFile)
                                 : found;
    if (!audit.readable) {
      err << "saldimora: " << EscapeControls(audit.reason) << "\n";
      allLocked = false;
    } else if (!audit.hasLog || opened == ERR_FILE_NOT_FOUND) {
      refuse("noch kein Änderungsprotokoll (den Monat erst einmal im Programm speichern)");
    } else if (opened != 0 && session.File().LockWasBusy()) {
      const std::string& holder = session.File().LockHolder();
      refuse(holder.empty()
                 ? "das Änderungsprotokoll ist von einem anderen Prozess gesperrt "
                   "(welchem, ließ sich nicht feststellen)"
                 : "das Änderungsprotokoll ist von " + EscapeControls(holder) + " gesperrt");
    } else if (opened != 0) {
      refuse("das Änderungsprotokoll ließ sich nicht schreiben (Fehler " + std::to_string(opened) +
             ")");
    } else if (audit.locked) {
      out << name << ": schon festgeschrieben (Eintrag " << audit.lockedAt << ")\n";
    } else if (!audit.LogAgrees() || audit.lastNumber != session.Tail().lastNumber) {
      refuse("Datei und Protokoll stimmen nicht überein (saldimora --verify nennt die Befunde)");
    } else if (const auto stopping = audit.StoppingFindings(); !stopping.empty()) {
      refuse(stopping.front()->text);
    } else {
      ChangeRecord locked;
      locked.kind = RecordKind::Locked;
      locked.fileName = audit.realFile.filename().string();
      locked.sha256 = audit.fileHash;
      // The lock goes into the account chain too, so that a log removed or begun anew
      // afterwards still shows a locked month.
      AccountChainSession chain;
      const std::string headBefore = session.Tail().lastHash;
      int error = chain.Open(audit.realFile);
      if (!error) error = session.Append({locked});
      if (!error) {
        error = chain.Record({locked}, headBefore, session.Tail().lastHash);
        if (error) session.TakeBack();
      }
      if (error != 0) {
        refuse("das Änderungsprotokoll ließ sich nicht schreiben (Fehler " + std::to_string(error) +
               ")");
        continue;
      }
      out << name << ": festgeschrieben (Eintrag " << session.Tail().lastNumber
          << "), Kette: " << session.Tail().lastHash.substr(0, 16) << "\n";
    }
  }
  out.flush();
  if (!out) {
    err << "saldimora: die Ausgabe ließ sich nicht schreiben\n";
    return 1;
  }
  return allLocked ? 0 : 1;
}
