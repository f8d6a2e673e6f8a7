// The commands of the table as they run on the real platform: the month files read, the
// work done by the rooms below, the printer a call names, the messages and exit status.
#include "command_runs.h"

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "books/commands.h"
#include "books/datev_command.h"
#include "books/lock.h"
#include "books/month_set.h"
#include "books/receipts_command.h"
#include "books/verify_command.h"
#include "files/configuration_file.h"
#include "platform/clock.h"
#include "platform/dos/dos_files.h"
#include "platform/locale_text.h"
#include "platform/printer/printer_device.h"
#include "platform/process/cleanup.h"
#include "platform/process/termination.h"
#include "platform/terminal/terminal_console.h"
#include "platform/terminal_text.h"
#include "report/report_command.h"
#include "shell/configuration.h"
#include "shell/count_flow.h"
#include "shell/errors.h"
#include "shell/leftover_months.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "shell/rescue.h"
#include "shell/statement.h"
#include "till/count_command.h"
#include "till/count_items.h"

namespace {

// Printing without the screen: no terminal is touched, and nothing waits for a key.
class NoConsole : public Console {
 public:
  KeyCode WaitForKey(const TextScreen&) override {
    throw std::runtime_error("keine Eingabe beim Drucken ohne Bildschirm");
  }
  KeyCode PollKey() override { return {}; }
  void Show(const TextScreen&) override {}
  void Beep() override {}
};

// Nothing to print (no configuration, no readable month): a data failure, not a wrong call.
[[noreturn]] void PrintFailure(const std::string& message) {
  std::cerr << "saldimora: " << EscapeControls(message) << "\n";
  std::exit(1);
}

// --print FILE.SAL: the statement of one month file with the settings of the working
// directory; 0 when printed, 1 for a printer failure or when there is nothing to print.
int PrintWithoutScreen(DosFiles& files, PrinterPort& printer, Clock& clock,
                       const std::filesystem::path& startDirectory, const std::string& monthFile) {
  // Found and read as --export finds them; the program below has its own error handler.
  // A PDF statement ends in the head of the month's log, taken against the month's bytes;
  // printer bytes need no hash.
  MonthSet month = ReadMonthSet(files, startDirectory, {monthFile},
                                printer.MakesDocuments() ? MonthHash::With : MonthHash::Without);
  if (month.months.empty()) PrintFailure(month.failures.front());

  NoConsole console;
  Program p(Platform{console, files, printer, clock});
  if (!LoadConfiguration(p)) {
    PrintFailure("im Arbeitsverzeichnis fehlt " + std::string(CONFIGURATION_FILE) +
                 " (Druckertyp und oberer Rand; einmal saldimora starten legt sie an)");
  }
  MonthFile& read = month.months.front();
  p.monthOrigin = OriginOfHostFile(read.host, read.sha256);
  p.ledger = std::move(read.ledger);

  try {
    if (!PrintLoadedStatement(p)) {
      const std::string problem = printer.Problem();
      std::cerr << "saldimora: "
                << (problem.empty() ? std::string("Ein-/Ausgabefehler beim Drucken")
                                    : EscapeControls(problem))
                << " (Fehler 57)\n";
      return 1;
    }
  } catch (const FatalError& error) {
    std::cerr << "System Fehler " << error.number << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int RunOnTerminal(DosFiles& files, PrinterPort& printer, Clock& clock,
                  const std::function<void(Program&)>& body, const std::function<void()>& before) {
  int fatal = 0;
  std::string detail;
  try {
    if (before) before();
    TerminalConsole console;
    Program program(Platform{console, files, printer, clock});
    RunGuarded(
        program, [&] { body(program); }, detail);
  } catch (const FatalError& error) {
    fatal = error.number;
  } catch (const std::exception& error) {
    RestoreTerminal();
    std::cerr << "saldimora: " << EscapeControls(error.what()) << "\n";
    return 1;
  }
  RestoreTerminal();
  if (fatal) {
    if (!detail.empty()) std::cerr << "saldimora: " << EscapeControls(detail) << "\n";
    std::cerr << "System Fehler " << fatal << "\n";
    return 1;
  }
  return 0;
}

// Before the screen takes the terminal: what a save killed in an earlier run left in the data
// directory, so that its note stands above the screen and stays once the screen is gone.
void OfferLeftovers(DosFiles& files, PrinterPort& printer, Clock& clock) {
  NoConsole console;
  Program p(Platform{console, files, printer, clock});
  LoadConfiguration(p);  // without one, the first run asks for its settings later, on the screen
  for (const std::string& note : OfferLeftoverMonths(files, p.settings.dataDirectory)) {
    std::cerr << note << "\n";
  }
}

namespace {

// The printer destination of the call: --printer, else SALDIMORA_PRINTER, else the default.
std::string PrinterDestinationOfCall(const CommandLine& line,
                                     const std::filesystem::path& startDirectory) {
  if (std::optional<std::string> given = line.Value("--printer")) return *given;
  if (const char* env = std::getenv("SALDIMORA_PRINTER"); env && *env) return env;
  return DefaultPrinterDestination(startDirectory);
}

// The destination of the screen, --print, --kassensturz and --bericht: a PDF on standard
// output only when that is no terminal.
std::string DestinationOfCall(const CommandLine& line,
                              const std::filesystem::path& startDirectory) {
  const std::string destination = PrinterDestinationOfCall(line, startDirectory);
  if (WritesToStandardOutput(destination) && StandardOutputIsTerminal()) {
    UsageError("--printer - schreibt ein PDF auf die Standardausgabe; sie ist ein Terminal");
  }
  return destination;
}

}  // namespace

std::unique_ptr<PrinterPort> PrinterOfCall(const CommandLine& line,
                                           const std::filesystem::path& startDirectory,
                                           bool quietCommand) {
  return MakePrinterPort(DestinationOfCall(line, startDirectory), quietCommand);
}

// --- the headless commands: what each row of the table runs ---
int PrintCommand(const CommandCall& call) {
  std::unique_ptr<PrinterPort> printer = PrinterOfCall(call.line, call.startDirectory, false);
  SystemClock clock;
  return PrintWithoutScreen(call.files, *printer, clock, call.startDirectory, call.line.value);
}

int CsvCommand(const CommandCall& call) {
  return RunExport(call.files, call.startDirectory, ExportFormat::Csv, call.line.monthFiles,
                   call.results, std::cerr,
                   call.line.Has("--csv-safe") ? CsvCells::FormulaSafe : CsvCells::AsData);
}

int JournalCommand(const CommandCall& call) {
  return RunExport(call.files, call.startDirectory, ExportFormat::Journal, call.line.monthFiles,
                   call.results, std::cerr);
}

int DatevCommand(const CommandCall& call) {
  SystemClock clock;
  std::optional<std::filesystem::path> settings;
  if (std::optional<std::string> given = call.line.Value("--datev-settings")) settings = *given;
  return RunDatevExport(call.files, call.startDirectory, settings, clock, call.line.monthFiles,
                        call.results, std::cerr);
}

int SummaryCommand(const CommandCall& call) {
  return RunSummary(call.files, call.startDirectory, call.line.monthFiles, call.results, std::cerr);
}

int VerifyCommand(const CommandCall& call) {
  return RunVerify(call.files, call.startDirectory, call.line.monthFiles,
                   AuditOptions{call.line.Has("--allow-negative")}, std::cout, std::cerr);
}

int LockCommand(const CommandCall& call) {
  return RunLock(call.files, call.startDirectory, call.line.monthFiles, std::cout, std::cerr);
}

namespace {

// The count on the screen: the month read first (a locked one is refused before anything is
// typed), then the count screen on the terminal, and what the count gave told on standard
// output and error once the screen is gone.
int CountWithScreen(const CommandCall& call, std::optional<int> day, std::string countedBy) {
  if (!StandardOutputIsTerminal()) {
    std::cerr << "saldimora: die Zählmaske braucht ein Terminal; ohne Bildschirm zählt "
                 "--kassensturz DATEI.SAL --zaehlung \"WERT=ANZAHL...\"\n";
    return 2;
  }
  MonthSet month =
      ReadMonthSet(call.files, call.startDirectory, {call.line.value}, MonthHash::With);
  if (month.months.empty()) {
    std::cerr << "saldimora: " << EscapeControls(month.failures.front()) << "\n";
    return 1;
  }
  MonthFile& read = month.months.front();
  const MonthOrigin origin = OriginOfHostFile(read.host, read.sha256);
  if (IsLockedMonth(origin.realFile)) {
    std::cerr << "saldimora: " << EscapeControls(read.name) << ": " << COUNT_REFUSED_LOCKED
              << ", nicht gezählt\n";
    return 1;
  }
  std::unique_ptr<PrinterPort> printer = PrinterOfCall(call.line, call.startDirectory, false);
  SystemClock clock;
  std::optional<CountResult> counted;
  bool configured = true;
  std::optional<int> signal;
  const int status = RunOnTerminal(call.files, *printer, clock, [&](Program& program) {
    if (!LoadConfiguration(program)) {
      configured = false;
      return;
    }
    try {
      counted = CountOnScreen(program, read.ledger, origin, day, countedBy);
    } catch (const TerminatedBySignal& end) {
      // Nothing is half-made at a key wait: the count is written only after the screen.
      signal = end.signal;
    }
  });
  if (status != 0) return status;
  if (!configured) {
    std::cerr << "saldimora: im Arbeitsverzeichnis fehlt " << CONFIGURATION_FILE
              << " (Farben, Druckertyp und oberer Rand; einmal saldimora starten legt sie an), "
                 "nicht gezählt\n";
    return 1;
  }
  if (signal) return 128 + *signal;
  if (!counted) {
    std::cerr << "saldimora: " << EscapeControls(read.name) << ": nicht gezählt\n";
    return 0;
  }
  return ReportCashCount(*counted, read.name, call.results, std::cerr);
}

}  // namespace

// --kassensturz DATEI.SAL --zaehlung "...": the count without the screen; without --zaehlung,
// on the count screen.
int CashCountCommand(const CommandCall& call) {
  const std::optional<std::string> items = call.line.Value("--zaehlung");
  if (!items) {
    for (const char* asked : {"--buchen", "--drucken"}) {
      if (call.line.Has(asked))
        UsageError(std::string(asked) + " nur mit --zaehlung: ohne sie fragt die Zählmaske danach");
    }
    std::string countedBy = LoginName();
    if (std::optional<std::string> name = call.line.Value("--gezaehlt-von")) {
      const std::optional<std::string> utf8 = LocaleTextToUtf8(*name);
      if (!utf8) UsageError("--gezaehlt-von: der Name ist kein Text des Zeichensatzes");
      countedBy = *utf8;
    }
    std::optional<int> day;
    if (std::optional<std::string> given = call.line.Value("--tag")) day = CountDayArgument(*given);
    return CountWithScreen(call, day, std::move(countedBy));
  }
  CountArguments arguments;
  std::string reason;
  arguments.entry.pieces = CountItems(*items, reason).value_or(Pieces{});  // checked when met
  if (std::optional<std::string> word = call.line.Value("--buchen"))
    arguments.booking = CountBookingOf(*word).value_or(CountBooking::None);
  if (std::optional<std::string> day = call.line.Value("--tag"))
    arguments.day = CountDayArgument(*day);
  if (std::optional<std::string> name = call.line.Value("--gezaehlt-von")) {
    const std::optional<std::string> utf8 = LocaleTextToUtf8(*name);
    if (!utf8) UsageError("--gezaehlt-von: der Name ist kein Text des Zeichensatzes");
    arguments.entry.countedBy = *utf8;
  }
  arguments.print = call.line.Has("--drucken");
  if (arguments.print &&
      WritesToStandardOutput(PrinterDestinationOfCall(call.line, call.startDirectory)))
    UsageError("--drucken mit --printer -: die Standardausgabe nimmt schon das Zählprotokoll");

  MonthSet month =
      ReadMonthSet(call.files, call.startDirectory, {call.line.value}, MonthHash::With);
  if (month.months.empty()) {
    std::cerr << "saldimora: " << EscapeControls(month.failures.front()) << "\n";
    return 1;
  }
  SystemClock clock;
  TillDesk desk{call.files, clock, LoginName(), nullptr, ProtocolForm{}};
  std::unique_ptr<PrinterPort> printer;
  if (arguments.print) {
    // Checked before anything is counted: a count that cannot be printed is not begun.
    const FileResult<ConfigurationRead> read = ReadConfigurationFile(call.files, Settings{});
    if (!read.ok()) {
      std::cerr << "saldimora: im Arbeitsverzeichnis fehlt " << CONFIGURATION_FILE
                << " (Druckertyp und oberer Rand; einmal saldimora starten legt sie an), "
                   "nicht gezählt\n";
      return 1;
    }
    desk.form = ProtocolFormOf(read->settings.printerType, read->settings.topMarginText);
    printer = PrinterOfCall(call.line, call.startDirectory, false);
    desk.printer = printer.get();
  }
  MonthFile& read = month.months.front();
  return RunCashCount(desk, read.ledger, OriginOfHostFile(read.host, read.sha256), read.name,
                      arguments, call.results, std::cerr);
}

std::string CountItemsRefusal(const std::string& items) {
  std::string reason;
  return CountItems(items, reason) ? std::string() : reason;
}

std::string CountBookingRefusal(const std::string& word) {
  return CountBookingOf(word) ? std::string()
                              : "--buchen kennt tageseinnahme und differenz, nicht " + word;
}

std::string CountDayRefusal(const std::string& day) {
  return CountDayArgument(day) ? std::string()
                               : "--tag erwartet einen Tag von 1 bis 31, nicht " + day;
}

// --bericht: as text with --text, otherwise a PDF to the printer destination, which must take
// one.
int ReportCommand(const CommandCall& call) {
  ReportOptions options;
  if (std::optional<std::string> given = call.line.Value("--kategorien"))
    options.categories = *given;
  SystemClock clock;
  std::unique_ptr<PrinterPort> destination;
  if (!call.line.Has("--text")) {
    const std::string target = DestinationOfCall(call.line, call.startDirectory);
    destination = MakeDocumentDestination(target, false);
    if (!destination) {
      UsageError("der Bericht ist ein PDF: das Druckziel " + target +
                 " nimmt keins (NAME.PDF, pdf|Befehl oder -; --text für die Textform)");
    }
  }
  return RunReport(call.files, call.startDirectory, call.line.monthFiles, options, clock,
                   destination.get(), call.results, std::cerr);
}

int LinkReceiptsCommand(const CommandCall& call) {
  if (call.line.monthFiles.size() < 3)
    UsageError("--beleg braucht die Monatsdatei, die Buchung und mindestens eine Belegdatei");
  return RunLinkReceipts(call.files, call.startDirectory, call.line.monthFiles, call.results,
                         std::cerr);
}

int ListReceiptsCommand(const CommandCall& call) {
  return RunListReceipts(call.files, call.startDirectory, call.line.monthFiles, call.results,
                         std::cerr);
}
