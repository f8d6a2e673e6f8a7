#include "shell/leftover_months.h"

#include "ledger/month_format.h"
#include "platform/dos/leftover_files.h"
#include "platform/terminal_text.h"
#include "shell/rescue.h"

namespace {

// Whole: the file is exactly what saving its month writes. A save cut short at any other byte
// either refuses to read as a month, or lacks the last line end, or reads with fields filled in
// that the bytes do not hold.
bool HoldsWholeMonth(const std::string& bytes, Ledger& month) {
  if (bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0) return false;
  ParsedMonth parsed = ParseMonthFile(bytes);
  if (!parsed.ledger || MonthFileBytes(*parsed.ledger) != bytes) return false;
  month = std::move(*parsed.ledger);
  return true;
}

}  // namespace

std::vector<std::string> OfferLeftoverMonths(DosFiles& files, const std::string& data) {
  std::vector<std::string> notes;
  const std::optional<std::filesystem::path> folder =
      files.HostPathOf(data.empty() ? files.CurrentDirectory() : data);
  if (!folder) return notes;
  for (const leftover_files::Leftover& leftover : leftover_files::Find(*folder)) {
    const std::string where = EscapeControls((*folder / leftover.name).string());
    if (leftover.backupCopy) {
      if (leftover_files::Remove(*folder, leftover.name)) {
        notes.push_back("saldimora: " + where +
                        " (Kopie für eine .BAK-Datei von einem abgebrochenen Speichern) entfernt");
      }
      continue;
    }
    Ledger month;
    if (!HoldsWholeMonth(leftover.bytes, month)) {
      if (leftover_files::Remove(*folder, leftover.name)) {
        notes.push_back("saldimora: " + where +
                        " (unvollständig, von einem abgebrochenen Speichern) entfernt");
      }
      continue;
    }
    // The data directory only: the month goes nowhere else than where it was being saved. The
    // numbered names: RETTUNG.SAL stays for the rescue of a run ended from outside.
    const RescueResult rescue = WriteRescueFile(files, month, {data}, "", 1);
    if (!rescue.written) {
      notes.push_back("saldimora: " + where +
                      " hält einen Monat von einem abgebrochenen Speichern; er ließ sich nicht als "
                      "Rettungsdatei sichern (Fehler " +
                      std::to_string(rescue.error) + ") und bleibt, wo er ist");
      continue;
    }
    leftover_files::Remove(*folder, leftover.name);
    notes.push_back("saldimora: ein Monat von einem abgebrochenen Speichern steht jetzt in " +
                    RescueLocation(rescue));
  }
  return notes;
}
