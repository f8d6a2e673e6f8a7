#include "books/lock.h"

#include "books/verify_command.h"
#include "changelog/change_log_file.h"
#include "changelog/save_records.h"
#include "platform/terminal_text.h"

int RunLock(DosFiles& files, const std::filesystem::path& startDirectory,
            const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  bool allLocked = true;
  for (const std::string& argument : arguments) {
    // Only file and log count here; the bookings' own findings are --verify's.
    const MonthAudit audit = AuditMonth(files, startDirectory, argument, AuditOptions{true});
    const std::string name = EscapeControls(argument);
    auto refuse = [&](const std::string& why) {
      err << "saldimora: " << name << ": " << why << ", nicht festgeschrieben\n";
      allLocked = false;
    };
    if (!audit.readable) {
      err << "saldimora: " << EscapeControls(audit.reason) << "\n";
      allLocked = false;
    } else if (!audit.hasLog) {
      refuse("noch kein Änderungsprotokoll (den Monat erst einmal im Programm speichern)");
    } else if (audit.locked) {
      out << name << ": schon festgeschrieben (Eintrag " << audit.lockedAt << ")\n";
    } else if (!audit.LogAgrees()) {
      refuse("Datei und Protokoll stimmen nicht überein (saldimora --verify nennt die Befunde)");
    } else {
      ChangeRecord locked;
      locked.kind = RecordKind::Locked;
      locked.fileName = audit.realFile.filename().string();
      locked.sha256 = audit.fileHash;
      LogTail tail;
      if (const int error = AppendToLog(audit.realFile, {locked}, &tail); error != 0) {
        refuse("das Änderungsprotokoll ließ sich nicht schreiben (Fehler " + std::to_string(error) +
               ")");
        continue;
      }
      out << name << ": festgeschrieben (Eintrag " << tail.lastNumber
          << "), Kette: " << tail.lastHash.substr(0, 16) << "\n";
    }
  }
  out.flush();
  if (!out) {
    err << "saldimora: die Ausgabe ließ sich nicht schreiben\n";
    return 1;
  }
  return allLocked ? 0 : 1;
}
