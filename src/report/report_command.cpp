/*
 * Gathers the figures of the cash report and writes it out as text or as a PDF. ReadYearReport
 * works in a fixed order: category rules, month files, the check that they share one account, the
 * log facts of each month, then the account's chain, all handed to MakeYearReport. Trouble with
 * the rules, the months or the accounts ends in nullopt, which RunReport turns into 1. Names and
 * messages pass through EscapeControls on their way to err.
 */
#include "report/report_command.h"

#include <ctime>

#include "books/journal_export.h"
#include "books/verify_command.h"
#include "changelog/account_chain.h"
#include "files/change_log_file.h"
#include "files/settings_file.h"
#include "platform/cp437.h"
#include "platform/dos/dos_paths.h"
#include "platform/dos/host_files.h"
#include "platform/printer/drawing.h"
#include "platform/terminal_text.h"
#include "report/report_pdf.h"
#include "report/report_text.h"

namespace fs = std::filesystem;

namespace {

void Report(std::ostream& err, const std::vector<std::string>& messages) {
  for (const std::string& message : messages)
    err << "saldimora: " << EscapeControls(message) << "\n";
}

// On nullopt the reason is already on err, so the caller only has to stop. A missing default file
// gives empty rules, while a missing file named in options is an error; the other problems are
// errors for both. Unreadable keeps the text that why starts with.
std::optional<CategoryRules> ReadCategories(const fs::path& startDirectory,
                                            const ReportOptions& options, std::ostream& err) {
  const fs::path path = options.categories ? *options.categories : startDirectory / CATEGORY_FILE;
  const std::string name = options.categories ? options.categories->string() : CATEGORY_FILE;
  auto text = ReadSettingsFile(path, MAX_CATEGORY_BYTES);
  if (!text.ok()) {
    // Without a file of its own the report has one category each side.
    if (!options.categories && text.error() == SettingsFileProblem::Missing) return CategoryRules{};
    const char* why = "ist nicht lesbar";
    switch (text.error()) {
      case SettingsFileProblem::Missing:
        why = "gibt es nicht";
        break;
      case SettingsFileProblem::NotAFile:
        why = "ist keine Datei";
        break;
      case SettingsFileProblem::TooLarge:
        why = "ist zu groß für eine Einstellungsdatei";
        break;
      case SettingsFileProblem::Unreadable:
        break;
    }
    err << "saldimora: " << EscapeControls(name) << " " << why << "\n";
    return std::nullopt;
  }
  CategoryReading reading = ParseCategoryRules(*text, name);
  if (!reading.errors.empty()) {
    Report(err, reading.errors);
    return std::nullopt;
  }
  return std::move(reading.rules);
}

// Converts before the caller escapes: a raw code page 437 byte such as 0x81 (ü) is not valid UTF-8
// and would leave EscapeControls as \x81 instead of the letter.
std::string Quoted(const std::string& cp437Text) {
  return "\"" + cp437::ToUtf8(cp437Text) + "\"";
}

// What the log beside a month says of it, in the words of --verify.
MonthLogFacts FactsOf(const MonthFile& month) {
  MonthLogFacts facts;
  const MonthAudit audit = AuditMonth(month, {});
  // An unreadable log ends here: its findings are not consulted and counts keeps its default.
  if (!audit.readable) {
    facts.verifyState = "Protokoll nicht lesbar";
    facts.chainHead = "unterbrochen";
    return facts;
  }
  facts.verifyState = VerifyStateText(audit);
  if (!audit.hasLog) {
    // The missing log is one finding of its own; the words say it, the rest are counted.
    const std::size_t more = audit.findings.size() - 1;
    // Replaces the wording set above. With three findings, more is 2 and the text gains ", 2
    // Befunde"; with one, the state stands alone.
    facts.verifyState = LogStateText(LogState::NoLog);
    if (more > 0)
      facts.verifyState += ", " + std::to_string(more) + (more == 1 ? " Befund" : " Befunde");
  }
  facts.chainHead = VerifyChainHead(audit);
  // A log that does not open here only leaves counts at its default; the report is still made.
  LogFileLines lines;
  if (audit.hasLog && lines.Open(ChangeLogPathOf(audit.realFile)) == 0)
    facts.counts = CashCountsOf(lines);
  return facts;
}

}  // namespace

std::optional<YearReport> ReadYearReport(DosFiles& files, const fs::path& startDirectory,
                                         const std::vector<std::string>& arguments,
                                         const ReportOptions& options, Clock& clock,
                                         std::ostream& err) {
  std::optional<CategoryRules> rules = ReadCategories(startDirectory, options, err);
  if (!rules) return std::nullopt;
  MonthSet set = ReadMonthSet(files, startDirectory, arguments, MonthHash::With);
  Report(err, set.notes);
  // Notes alone do not stop the report; a single failure does, even when other months were read.
  if (!set.failures.empty() || set.months.empty()) {
    Report(err, set.failures);
    return std::nullopt;
  }
  // One account, as the journal names it: names that differ only in blanks are one.
  const MonthFile& first = set.months.front();
  for (const MonthFile& month : set.months) {
    if (JournalAccount(month.ledger.accountName) != JournalAccount(first.ledger.accountName)) {
      err << "saldimora: die Monate gehören zu zwei Konten: "
          << EscapeControls(Quoted(first.ledger.accountName)) << " (" << EscapeControls(first.name)
          << ") und " << EscapeControls(Quoted(month.ledger.accountName)) << " ("
          << EscapeControls(month.name) << "); ein Bericht gilt einem Konto\n";
      return std::nullopt;
    }
  }
  // Filled in the order of set.months, so facts[k] belongs to set.months[k]; keep the two in step.
  std::vector<MonthLogFacts> facts;
  facts.reserve(set.months.size());
  for (const MonthFile& month : set.months) facts.push_back(FactsOf(month));
  fs::path real = first.host;
  // Stays "keine" when the first month has no host path, its links cannot be followed or no chain
  // exists.
  std::string chainHead = "keine";
  if (!real.empty() && host_files::FollowLinks(real) == 0) {
    const AccountChain chain = ReadAccountChainOf(real);
    if (chain.exists) chainHead = chain.HeadText();
  }
  return MakeYearReport(set.months, facts, *rules, chainHead, clock.Today());
}

int RunReport(DosFiles& files, const fs::path& startDirectory,
              const std::vector<std::string>& arguments, const ReportOptions& options, Clock& clock,
              PrinterPort* destination, std::ostream& out, std::ostream& err) {
  std::optional<YearReport> report =
      ReadYearReport(files, startDirectory, arguments, options, clock, err);
  if (!report) return 1;
  if (destination == nullptr) {
    const std::string text = ReportText(*report);
    out << text;
    // Pushes buffered text out before the state is tested, so that an error showing only then,
    // such as a full disk, still returns 1.
    out.flush();
    if (!out) {
      err << "saldimora: die Ausgabe ließ sich nicht schreiben\n";
      return 1;
    }
    return 0;
  }
  const std::string title = "Kassenbericht " + report->account + " " + report->period;
  const int error =
      PrintDrawing(*destination, cp437::FromUtf8(title), ReportPages(*report), std::time(nullptr));
  if (error != 0) {
    const std::string problem = destination->Problem();
    err << "saldimora: "
        << (problem.empty() ? std::string("das Druckziel nimmt den Bericht nicht an")
                            : EscapeControls(problem))
        << " (Fehler " << error << ")\n";
    return 1;
  }
  return 0;
}
