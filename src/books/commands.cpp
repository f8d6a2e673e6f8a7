/*
 * Reads the named month files into one MonthSet, writes the result to out and the messages to err,
 * and turns the outcome into an exit status. Months that could be read are written even when
 * others failed, so a status of 1 can come with usable output. The stream is flushed before it is
 * tested, because an error in buffered output may show only then.
 */
#include "books/commands.h"

#include "books/csv_export.h"
#include "books/journal_export.h"
#include "books/month_set.h"
#include "books/summary.h"
#include "books/verify_command.h"
#include "platform/terminal_text.h"

namespace {

void Report(std::ostream& err, const std::vector<std::string>& messages) {
  for (const std::string& message : messages) {
    err << "saldimora: " << EscapeControls(message) << "\n";
  }
}

}  // namespace

int RunExport(DosFiles& files, const std::filesystem::path& startDirectory, ExportFormat format,
              const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
              CsvCells cells) {
  MonthSet set = ReadMonthSet(files, startDirectory, arguments);
  NumberByLogs(set);
  Report(err, set.notes);
  Report(err, set.failures);
  bool complete = set.failures.empty();
  if (!set.months.empty()) {
    if (format == ExportFormat::Csv) {
      WriteCsv(out, set.months, cells);
    } else {
      std::vector<std::string> skipped = WriteJournal(out, set.months);
      Report(err, skipped);
      complete = complete && skipped.empty();
    }
  }
  out.flush();
  if (!out) {
    err << "saldimora: die Ausgabe ließ sich nicht schreiben\n";
    return 1;
  }
  return complete ? 0 : 1;
}

int RunSummary(DosFiles& files, const std::filesystem::path& startDirectory,
               const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  MonthSet set = ReadMonthSet(files, startDirectory, arguments, MonthHash::With);
  Report(err, set.notes);
  Report(err, set.failures);
  for (MonthFile& month : set.months) {
    month.logState = LogStateText(AuditMonth(month, {}).State());
  }
  // An empty set skips WriteSummary and counts as consistent, so the status then depends on the
  // failures alone.
  bool consistent = set.months.empty() || WriteSummary(out, set.months);
  out.flush();
  if (!out) {
    err << "saldimora: die Ausgabe ließ sich nicht schreiben\n";
    return 1;
  }
  return consistent && set.failures.empty() ? 0 : 1;
}
