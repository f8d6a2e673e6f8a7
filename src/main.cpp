// saldimora: command line, the real platform, the run, and a clean end whatever happens.
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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
#include "command_line.h"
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
#include "version.h"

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

// The drives that SALDIMORA_DRIVE_A to SALDIMORA_DRIVE_G name (those set and not empty).
std::vector<DriveSetting> DrivesOfEnvironment() {
  std::vector<DriveSetting> drives;
  for (char d = 'A'; d <= 'G'; ++d) {
    std::string name = "SALDIMORA_DRIVE_";
    name += d;
    if (const char* value = std::getenv(name.c_str()); value && *value)
      drives.emplace_back(d, value);
  }
  return drives;
}

void PrintVersion(std::ostream& out) {
  out << "saldimora (Saldimora) " << PROGRAM_VERSION << "\n"
      << "Copyright (C) " << PROGRAM_COPYRIGHT_YEAR << " " << PROGRAM_AUTHORS << "\n"
      << "Lizenz GPLv3+: GNU GPL Version 3 oder neuer <https://gnu.org/licenses/gpl.html>.\n"
         "Dies ist freie Software: Sie dürfen sie ändern und weitergeben.\n"
         "Es gibt KEINE GARANTIE, soweit gesetzlich zulässig.\n";
}

// --drive X=VERZ: named when met, before the rest of the line is read.
std::string DriveRefusal(const std::string& mapping) {
  if (mapping.size() < 3 || mapping[1] != '=') return "--drive erwartet X=VERZEICHNIS";
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(mapping[0])));
  if (letter < 'A' || letter > 'G') return "Laufwerke gibt es nur von A bis G";
  return {};
}

std::vector<DriveSetting> DrivesOfCall(const CommandLine& line) {
  std::vector<DriveSetting> drives;
  for (const std::string& mapping : line.Values("--drive")) {
    drives.emplace_back(static_cast<char>(std::toupper(static_cast<unsigned char>(mapping[0]))),
                        mapping.substr(2));
  }
  return drives;
}

// A folder given with --drive that does not exist is named at once.
void CheckDriveFolders(const std::vector<DriveSetting>& drives) {
  for (const auto& [letter, folder] : drives) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
      std::cerr << "saldimora: das Verzeichnis " << EscapeControls(folder.string())
                << " für Laufwerk " << letter << ": gibt es nicht (--drive)\n";
      std::exit(2);
    }
  }
}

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

std::unique_ptr<PrinterPort> PrinterOfCall(const CommandLine& line,
                                           const std::filesystem::path& startDirectory,
                                           bool quietCommand) {
  return MakePrinterPort(DestinationOfCall(line, startDirectory), quietCommand);
}

int PrintWithoutScreen(DosFiles& files, PrinterPort& printer, Clock& clock,
                       const std::filesystem::path& startDirectory, const std::string& monthFile);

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

int CountWithScreen(const CommandCall& call, std::optional<int> day, std::string countedBy);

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
  int fatal = 0;
  std::string detail;
  std::optional<int> signal;
  try {
    TerminalConsole console;
    Program program(Platform{console, call.files, *printer, clock});
    if (!LoadConfiguration(program)) {
      RestoreTerminal();
      std::cerr << "saldimora: im Arbeitsverzeichnis fehlt " << CONFIGURATION_FILE
                << " (Farben, Druckertyp und oberer Rand; einmal saldimora starten legt sie "
                   "an), nicht gezählt\n";
      return 1;
    }
    RunGuarded(
        program,
        [&] {
          try {
            counted = CountOnScreen(program, read.ledger, origin, day, countedBy);
          } catch (const TerminatedBySignal& end) {
            // Nothing is half-made at a key wait: the count is written only after the screen.
            signal = end.signal;
          }
        },
        detail);
  } catch (const FatalError& error) {
    fatal = error.number;
  } catch (const std::exception& error) {
    RestoreTerminal();
    std::cerr << "saldimora: " << EscapeControls(error.what()) << "\n";
    return 1;
  }
  RestoreTerminal();
  if (signal) return 128 + *signal;
  if (fatal) {
    if (!detail.empty()) std::cerr << "saldimora: " << EscapeControls(detail) << "\n";
    std::cerr << "System Fehler " << fatal << "\n";
    return 1;
  }
  if (!counted) {
    std::cerr << "saldimora: " << EscapeControls(read.name) << ": nicht gezählt\n";
    return 0;
  }
  return ReportCashCount(*counted, read.name, call.results, std::cerr);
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

void PrintUsage(std::ostream& out);

// --- the table ---
constexpr Option CALL_OPTIONS[] = {
    {"--drive", "X=VERZEICHNIS",
     "  --drive X=VERZ   Laufwerk X: (A bis G) zeigt auf das Verzeichnis VERZ; mehrfach\n"
     "                   angebbar. Ebenso die Umgebungsvariablen SALDIMORA_DRIVE_X.\n"
     "                   Ohne Angabe ist C: das Wurzelverzeichnis /.\n",
     "", DriveRefusal},
    {"--printer", "ZIEL",
     "  --printer ZIEL   Druckziel: NAME.PDF (jeder Druckauftrag als PDF, ersetzt die\n"
     "                   Datei), pdf|Befehl (das PDF an einen neuen Lauf des Befehls,\n"
     "                   etwa pdf|lp), - (das PDF auf die Standardausgabe), ein Pfad\n"
     "                   (Datei oder Gerät wie /dev/usb/lp0, die Druckerbytes werden\n"
     "                   angehängt) oder |Befehl (die Druckerbytes an den Befehl, etwa\n"
     "                   |lp -s -o raw). Ebenso SALDIMORA_PRINTER. Ohne Angabe: pdf|lp,\n"
     "                   wenn lp installiert ist, sonst LPT1.PDF im Startverzeichnis.\n"
     "                   Nimmt das Ziel SALDIMORA_PRINTER_TIMEOUT Sekunden lang (Vorgabe\n"
     "                   30) nichts an, endet das Programm mit System Fehler 24.\n",
     ""},
};

constexpr Option CSV_OPTIONS[] = {
    {"--csv-safe", "",
     "  --csv-safe       mit --export csv: ein Textfeld, das mit =, +, - oder @ beginnt,\n"
     "                   bekommt ein ' davor, damit keine Tabellenkalkulation es als\n"
     "                   Formel liest.\n",
     "--csv-safe gehört zu --export csv"},
};
constexpr Option DATEV_OPTIONS[] = {
    {"--datev-settings", "DATEI", "", "--datev-settings gehört zu --export datev"},
};
constexpr Option VERIFY_OPTIONS[] = {
    {"--allow-negative", "",
     "  --allow-negative  mit --verify: ein Bestand unter null ist kein Befund\n"
     "                   (Haushalts- oder Bankbuch).\n",
     "--allow-negative nur mit --verify"},
};

constexpr Option CASH_COUNT_OPTIONS[] = {
    {"--zaehlung", "\"WERT=ANZAHL...\"", "", "--zaehlung gehört zu --kassensturz",
     CountItemsRefusal},
    {"--buchen", "tageseinnahme|differenz", "", "--buchen gehört zu --kassensturz",
     CountBookingRefusal},
    {"--tag", "N", "", "--tag gehört zu --kassensturz", CountDayRefusal},
    {"--gezaehlt-von", "NAME", "", "--gezaehlt-von gehört zu --kassensturz"},
    {"--drucken", "", "", "--drucken gehört zu --kassensturz"},
};

constexpr Option REPORT_OPTIONS[] = {
    {"--text", "",
     "  --text           mit --bericht: der Bericht als Text für das Terminal\n"
     "                   (80 Spalten) auf die Standardausgabe statt als PDF.\n",
     "--text gehört zu --bericht"},
    {"--kategorien", "DATEI",
     "  --kategorien DATEI\n"
     "                   mit --bericht: die Kategorien aus DATEI statt aus\n"
     "                   KATEGORIEN.INI im Startverzeichnis.\n",
     "--kategorien gehört zu --bericht"},
};

constexpr Command COMMANDS[] = {
    {.name = "--print",
     .takes = Takes::Value,
     .value = "DATEI.SAL",
     .usage = "[--drive X=VERZEICHNIS]... [--printer ZIEL] [--print DATEI.SAL]",
     .help = "  --print DATEI.SAL\n"
             "                   druckt die Kontoabrechnung der Monatsdatei DATEI.SAL auf das\n"
             "                   Druckziel und endet, ohne Bildschirm; Druckertyp und oberer\n"
             "                   Rand kommen aus SALDI15.INF im Arbeitsverzeichnis.\n",
     .run = PrintCommand},
    {.name = "--export",
     .selector = "csv",
     .takes = Takes::MonthFiles,
     .usage = "[--drive X=VERZEICHNIS]... --export csv [--csv-safe] DATEI.SAL...",
     .help = "  --export csv DATEI.SAL...\n"
             "                   schreibt die Buchungen der Monatsdateien als CSV\n"
             "                   (Trennzeichen \";\", Dezimalkomma, UTF-8) auf die\n"
             "                   Standardausgabe.\n",
     .options = CSV_OPTIONS,
     .run = CsvCommand},
    {.name = "--export",
     .selector = "journal",
     .takes = Takes::MonthFiles,
     .usage = "[--drive X=VERZEICHNIS]... --export journal DATEI.SAL...",
     .help = "  --export journal DATEI.SAL...\n"
             "                   schreibt sie als Journal für hledger und ledger, jeder\n"
             "                   gespeicherte Bestand als Saldenprüfung:\n"
             "                   saldimora --export journal *.SAL | hledger -f - bal -M\n",
     .run = JournalCommand},
    {.name = "--export",
     .selector = "datev",
     .takes = Takes::MonthFiles,
     .usage = "[--drive X=VERZEICHNIS]... --export datev [--datev-settings DATEI]\n"
              "                 DATEI.SAL...",
     .help = "  --export datev DATEI.SAL...\n"
             "                   schreibt sie als DATEV-Buchungsstapel (EXTF, Windows-1252)\n"
             "                   für den Steuerberater; Konten und Regeln aus DATEV.INI im\n"
             "                   Startverzeichnis oder aus --datev-settings DATEI.\n",
     .options = DATEV_OPTIONS,
     .run = DatevCommand},
    {.name = "--summary",
     .takes = Takes::MonthFiles,
     .usage = "[--drive X=VERZEICHNIS]... --summary DATEI.SAL...",
     .help = "  --summary DATEI.SAL...\n"
             "                   Übersicht je Monat (Anfangsbestand, Einnahmen, Ausgaben,\n"
             "                   Endbestand, Protokoll) und Prüfung der Bestände; Status 1,\n"
             "                   wenn eine Prüfung fehlschlägt.\n",
     .run = SummaryCommand},
    {.name = "--verify",
     .takes = Takes::MonthFiles,
     .usage = "[--drive X=VERZEICHNIS]... --verify [--allow-negative] DATEI.SAL...",
     .help = "  --verify DATEI.SAL...\n"
             "                   prüft jede Monatsdatei gegen ihr Änderungsprotokoll\n"
             "                   DATEI.LOG (Kette, gespeicherte Stände, Datei) und ihre\n"
             "                   Buchungen (Bestand unter null, Tage); nennt jeden Befund\n"
             "                   und den Kopf der Kette; Status 1 bei einem Befund.\n",
     .options = VERIFY_OPTIONS,
     .run = VerifyCommand},
    {.name = "--bericht",
     .takes = Takes::MonthFiles,
     .usage = "[--drive X=VERZEICHNIS]... [--printer ZIEL] --bericht [--text]\n"
              "                 [--kategorien DATEI] DATEI.SAL...",
     .help = "  --bericht DATEI.SAL...\n"
             "                   Kassenbericht über die Monate eines Kontos: Übersicht mit\n"
             "                   Prüfung, Diagramm je Monat, Einnahmen und Ausgaben nach\n"
             "                   Kategorie (KATEGORIEN.INI), Kassenstürze, Unterschriften;\n"
             "                   als PDF auf das Druckziel (NAME.PDF, pdf|Befehl oder -).\n",
     .options = REPORT_OPTIONS,
     .run = ReportCommand},
    {.name = "--lock",
     .takes = Takes::MonthFiles,
     .usage = "[--drive X=VERZEICHNIS]... --lock DATEI.SAL...",
     .help = "  --lock DATEI.SAL...\n"
             "                   schreibt jeden Monat fest, dessen Datei und Protokoll\n"
             "                   übereinstimmen; danach ändert das Programm ihn nicht mehr.\n",
     .run = LockCommand},
    {.name = "--kassensturz",
     .takes = Takes::Value,
     .value = "DATEI.SAL",
     .usage =
         "[--drive X=VERZEICHNIS]... [--printer ZIEL] --kassensturz DATEI.SAL\n"
         "                 [--tag N] [--gezaehlt-von NAME]\n"
         "       saldimora [--drive X=VERZEICHNIS]... [--printer ZIEL] --kassensturz DATEI.SAL\n"
         "                 --zaehlung \"WERT=ANZAHL...\" [--buchen tageseinnahme|differenz]\n"
         "                 [--tag N] [--gezaehlt-von NAME] [--drucken]",
     .help = "  --kassensturz DATEI.SAL --zaehlung \"500=0 50=3 0,50=4 ...\"\n"
             "                   zählt die Kasse gegen den Bestand des Monats am Zähltag\n"
             "                   (--tag N, sonst heute im laufenden Monat, sonst der letzte\n"
             "                   Buchungstag), trägt die Zählung ins Protokoll ein und\n"
             "                   schreibt das Zählprotokoll auf die Standardausgabe. --buchen\n"
             "                   bucht die Differenz als Tageseinnahme oder Kassendifferenz,\n"
             "                   --gezaehlt-von nennt, wer zählte (sonst der Anmeldename),\n"
             "                   --drucken druckt das Protokoll auf das Druckziel. Ohne\n"
             "                   --zaehlung öffnet die Zählmaske, die nach Buchung und\n"
             "                   Druck fragt.\n",
     .options = CASH_COUNT_OPTIONS,
     .run = CashCountCommand},
    {.name = "--beleg",
     .takes = Takes::MonthFiles,
     .usage = "[--drive X=VERZEICHNIS]... --beleg DATEI.SAL BUCHUNG BELEGDATEI...",
     .help = "  --beleg DATEI.SAL BUCHUNG BELEGDATEI...\n"
             "                   verknüpft Belegdateien (Scan, Foto, PDF) mit der Buchung\n"
             "                   (ihre Nummer in der Tabelle oder ihre Belegnummer): jede\n"
             "                   wird nach BELEGE/ neben dem Monat kopiert und mit Größe und\n"
             "                   SHA-256 im Änderungsprotokoll vermerkt.\n",
     .run = LinkReceiptsCommand},
    {.name = "--belege",
     .takes = Takes::MonthFiles,
     .usage = "[--drive X=VERZEICHNIS]... --belege DATEI.SAL...",
     .help = "  --belege DATEI.SAL...\n"
             "                   listet jede Buchung mit Belegnummer und ihren Belegdateien\n"
             "                   (oder \"fehlt\"), am Ende die Zahl der Buchungen ohne Beleg.\n",
     .run = ListReceiptsCommand},
    {.name = "--help",
     .alias = "-h",
     .usage = "--help | --version",
     .help = "  --help           diese Hilfe\n",
     .show = PrintUsage},
    {.name = "--version", .help = "  --version        die Version\n", .show = PrintVersion},
};

constexpr CommandTable COMMAND_TABLE{
    CALL_OPTIONS, COMMANDS,
    "                   Dateien sind Pfade oder DOS-Namen auf den Laufwerken (auch\n"
    "                   klein geschrieben, auch ~N-Namen); nie wird eine Datei\n"
    "                   geschrieben (außer dem Protokolleintrag von --lock, der\n"
    "                   Zählung von --kassensturz und den Belegen und Einträgen\n"
    "                   von --beleg).\n"};

void PrintUsage(std::ostream& out) {
  WriteUsage(COMMAND_TABLE, out);
}

// The commands without a screen: an internal failure (out of memory above all) is a message
// and status 1, as in the full-screen program, never an abort.
template <typename Command>
int Guarded(Command command) {
  try {
    return command();
  } catch (const std::bad_alloc&) {
    process::CleanUpForExit();
    std::cerr << "saldimora: zu wenig Speicher\n";
  } catch (const std::exception& error) {
    process::CleanUpForExit();
    std::cerr << "saldimora: interner Fehler: " << EscapeControls(error.what()) << "\n";
  }
  return 1;
}

int Run(int argc, char** argv);

}  // namespace

int main(int argc, char** argv) {
  process::IgnoreBrokenPipes();
  return Guarded([&] { return Run(argc, argv); });
}

namespace {

int Run(int argc, char** argv) {
  const CommandLine line = ParseCommandLine(COMMAND_TABLE, argc, argv);
  const std::vector<DriveSetting> drives = DrivesOfCall(line);
  CheckDriveFolders(drives);

  std::error_code ec;
  std::filesystem::path startDirectory = std::filesystem::current_path(ec);
  // No file below it could be opened by its path: the drives would not find the directory.
  if (ec == std::errc::filename_too_long || (!ec && startDirectory.native().size() >= PATH_MAX)) {
    std::cerr << "saldimora: der Pfad des Arbeitsverzeichnisses ist zu lang (mehr als "
              << PATH_MAX - 1 << " Zeichen)\n";
    return 1;
  }
  if (ec) {
    std::cerr << "saldimora: das Arbeitsverzeichnis ist nicht lesbar\n";
    return 1;
  }
  DosFiles files(BuildDriveMap(DrivesOfEnvironment(), drives));
  // Started outside every drive: the call has to map one (--drive), so this is wrong usage.
  if (!files.StartIn(startDirectory)) {
    std::cerr << "saldimora: das Arbeitsverzeichnis " << EscapeControls(startDirectory.string())
              << " liegt auf keinem Laufwerk (siehe --drive)\n";
    return 2;
  }

  if (line.command) {
    process::EndCleanlyOnSignals();
    // On a terminal the results are shown, not kept: a byte from a month file must not become
    // a terminal command there. Into a file or a pipe they go as they are.
    TerminalTextBuffer shownBuffer(std::cout);
    std::ostream shown(&shownBuffer);
    std::ostream& results = StandardOutputIsTerminal() ? shown : std::cout;
    // Many month files in few folders: each folder is listed once for all of them.
    files.ReuseListings(line.command->takes == Takes::MonthFiles);
    return line.command->run(CommandCall{line, files, startDirectory, results});
  }

  std::unique_ptr<PrinterPort> printer = PrinterOfCall(line, startDirectory, true);
  SystemClock clock;
  int fatal = 0;
  std::string detail;
  std::optional<TerminationEnd> terminated;
  try {
    OfferLeftovers(files, *printer, clock);
    TerminalConsole console;
    Program program(Platform{console, files, *printer, clock});
    RunGuarded(
        program, [&] { terminated = RunRescuing(program, [&] { StartProgram(program); }); },
        detail);
  } catch (const FatalError& error) {
    fatal = error.number;
  } catch (const std::exception& error) {
    RestoreTerminal();
    std::cerr << "saldimora: " << EscapeControls(error.what()) << "\n";
    return 1;
  }
  RestoreTerminal();
  if (terminated) {
    std::cerr << TerminationMessage(*terminated);
    return 128 + terminated->signal;
  }
  if (fatal) {
    if (!detail.empty()) std::cerr << "saldimora: " << EscapeControls(detail) << "\n";
    std::cerr << "System Fehler " << fatal << "\n";
    return 1;
  }
  return 0;
}

}  // namespace
