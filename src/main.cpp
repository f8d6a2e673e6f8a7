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
#include "books/verify.h"
#include "platform/clock.h"
#include "platform/dos/dos_files.h"
#include "platform/printer/printer_device.h"
#include "platform/process/cleanup.h"
#include "platform/terminal/terminal_console.h"
#include "platform/terminal_text.h"
#include "shell/configuration.h"
#include "shell/errors.h"
#include "shell/leftover_months.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "shell/rescue.h"
#include "shell/statement.h"
#include "version.h"

namespace {

void PrintUsage(std::ostream& out) {
  out << "Aufruf: saldimora [--drive X=VERZEICHNIS]... [--printer ZIEL] [--print DATEI.SAL]\n"
         "       saldimora [--drive X=VERZEICHNIS]... --export csv [--csv-safe] DATEI.SAL...\n"
         "       saldimora [--drive X=VERZEICHNIS]... --export journal DATEI.SAL...\n"
         "       saldimora [--drive X=VERZEICHNIS]... --export datev [--datev-settings DATEI]\n"
         "                 DATEI.SAL...\n"
         "       saldimora [--drive X=VERZEICHNIS]... --summary DATEI.SAL...\n"
         "       saldimora [--drive X=VERZEICHNIS]... --verify [--allow-negative] DATEI.SAL...\n"
         "       saldimora [--drive X=VERZEICHNIS]... --lock DATEI.SAL...\n"
         "       saldimora --help | --version\n"
         "\n"
         "Kassenbuch im Textmodus: ein Monat je Datei (.SAL), Kontoauszug auf dem Drucker.\n"
         "\n"
         "  --drive X=VERZ   Laufwerk X: (A bis G) zeigt auf das Verzeichnis VERZ; mehrfach\n"
         "                   angebbar. Ebenso die Umgebungsvariablen SALDIMORA_DRIVE_X.\n"
         "                   Ohne Angabe ist C: das Wurzelverzeichnis /.\n"
         "  --printer ZIEL   Druckziel: NAME.PDF (jeder Druckauftrag als PDF, ersetzt die\n"
         "                   Datei), pdf|Befehl (das PDF an einen neuen Lauf des Befehls,\n"
         "                   etwa pdf|lp), - (das PDF auf die Standardausgabe), ein Pfad\n"
         "                   (Datei oder Gerät wie /dev/usb/lp0, die Druckerbytes werden\n"
         "                   angehängt) oder |Befehl (die Druckerbytes an den Befehl, etwa\n"
         "                   |lp -s -o raw). Ebenso SALDIMORA_PRINTER. Ohne Angabe: pdf|lp,\n"
         "                   wenn lp installiert ist, sonst LPT1.PDF im Startverzeichnis.\n"
         "                   Nimmt das Ziel SALDIMORA_PRINTER_TIMEOUT Sekunden lang (Vorgabe\n"
         "                   30) nichts an, endet das Programm mit System Fehler 24.\n"
         "  --print DATEI.SAL\n"
         "                   druckt die Kontoabrechnung der Monatsdatei DATEI.SAL auf das\n"
         "                   Druckziel und endet, ohne Bildschirm; Druckertyp und oberer\n"
         "                   Rand kommen aus SALDI15.INF im Arbeitsverzeichnis.\n"
         "  --export csv DATEI.SAL...\n"
         "                   schreibt die Buchungen der Monatsdateien als CSV\n"
         "                   (Trennzeichen \";\", Dezimalkomma, UTF-8) auf die\n"
         "                   Standardausgabe.\n"
         "  --csv-safe       mit --export csv: ein Textfeld, das mit =, +, - oder @ beginnt,\n"
         "                   bekommt ein ' davor, damit keine Tabellenkalkulation es als\n"
         "                   Formel liest.\n"
         "  --export journal DATEI.SAL...\n"
         "                   schreibt sie als Journal für hledger und ledger, jeder\n"
         "                   gespeicherte Bestand als Saldenprüfung:\n"
         "                   saldimora --export journal *.SAL | hledger -f - bal -M\n"
         "  --export datev DATEI.SAL...\n"
         "                   schreibt sie als DATEV-Buchungsstapel (EXTF, Windows-1252)\n"
         "                   für den Steuerberater; Konten und Regeln aus DATEV.INI im\n"
         "                   Startverzeichnis oder aus --datev-settings DATEI.\n"
         "  --summary DATEI.SAL...\n"
         "                   Übersicht je Monat (Anfangsbestand, Einnahmen, Ausgaben,\n"
         "                   Endbestand, Protokoll) und Prüfung der Bestände; Status 1,\n"
         "                   wenn eine Prüfung fehlschlägt.\n"
         "  --verify DATEI.SAL...\n"
         "                   prüft jede Monatsdatei gegen ihr Änderungsprotokoll\n"
         "                   DATEI.LOG (Kette, gespeicherte Stände, Datei) und ihre\n"
         "                   Buchungen (Bestand unter null, Tage); nennt jeden Befund\n"
         "                   und den Kopf der Kette; Status 1 bei einem Befund.\n"
         "  --allow-negative  mit --verify: ein Bestand unter null ist kein Befund\n"
         "                   (Haushalts- oder Bankbuch).\n"
         "  --lock DATEI.SAL...\n"
         "                   schreibt jeden Monat fest, dessen Datei und Protokoll\n"
         "                   übereinstimmen; danach ändert das Programm ihn nicht mehr.\n"
         "                   Dateien sind Pfade oder DOS-Namen auf den Laufwerken (auch\n"
         "                   klein geschrieben, auch ~N-Namen); nie wird eine Datei\n"
         "                   geschrieben (außer dem Protokolleintrag von --lock).\n"
         "  --help           diese Hilfe\n"
         "  --version        die Version\n"
         "\n"
         "Exit-Status: 0 fertig, 1 Daten- oder Druckerfehler, 2 falscher Aufruf.\n"
         "\n"
         "Saldimora im Netz: <"
      << PROGRAM_HOMEPAGE
      << ">\n"
         "Fehler melden Sie bitte an <"
      << PROGRAM_BUG_ADDRESS << ">.\n";
}

void PrintVersion(std::ostream& out) {
  out << "saldimora (Saldimora) " << PROGRAM_VERSION << "\n"
      << "Copyright (C) " << PROGRAM_COPYRIGHT_YEAR << " " << PROGRAM_AUTHORS << "\n"
      << "Lizenz GPLv3+: GNU GPL Version 3 oder neuer <https://gnu.org/licenses/gpl.html>.\n"
         "Dies ist freie Software: Sie dürfen sie ändern und weitergeben.\n"
         "Es gibt KEINE GARANTIE, soweit gesetzlich zulässig.\n";
}

[[noreturn]] void UsageError(const std::string& message) {
  std::cerr << "saldimora: " << EscapeControls(message)
            << " (saldimora --help zeigt die Aufrufform)\n";
  std::exit(2);
}

struct Options {
  std::vector<DriveSetting> drives;
  std::optional<std::string> printer;
  std::optional<std::string> print;
  // --- commands over month files (books/) ---
  std::optional<ExportFormat> exportFormat;
  bool datevExport = false;
  std::optional<std::string> datevSettings;
  bool summary = false;
  bool csvSafe = false;
  bool verify = false;
  bool lock = false;
  bool allowNegative = false;
  std::vector<std::string> monthFiles;
};

// --- commands over month files (books/) ---
// Whether one of the commands over month files is asked for.
bool BooksCommand(const Options& options) {
  return options.exportFormat || options.datevExport || options.summary || options.verify ||
         options.lock;
}

// Checks what the commands over month files need; a wrong combination is a usage error.
void CheckBooksOptions(const Options& options) {
  const bool exporting = options.exportFormat || options.datevExport;
  const int commands = (exporting ? 1 : 0) + options.summary + options.verify + options.lock;
  const bool books = BooksCommand(options);
  if (options.exportFormat && options.datevExport) UsageError("--export nur einmal angeben");
  if (commands > 1) UsageError("nur eines von --export, --summary, --verify und --lock");
  if (options.csvSafe && options.exportFormat != ExportFormat::Csv) {
    UsageError("--csv-safe gehört zu --export csv");
  }
  if (options.datevSettings && !options.datevExport) {
    UsageError("--datev-settings gehört zu --export datev");
  }
  if (books && options.print) {
    UsageError("--print nicht zusammen mit --export, --summary, --verify oder --lock");
  }
  if (options.allowNegative && !options.verify) UsageError("--allow-negative nur mit --verify");
  if (!books && !options.monthFiles.empty()) {
    UsageError("unbekannte Angabe " + options.monthFiles.front());
  }
  if (books && options.monthFiles.empty()) {
    const char* command = options.summary  ? "--summary"
                          : options.verify ? "--verify"
                          : options.lock   ? "--lock"
                                           : "--export";
    UsageError(std::string(command) + " braucht mindestens eine Monatsdatei");
  }
}

// A folder given with --drive that does not exist is named at once.
void CheckDriveFolders(const Options& options) {
  for (const auto& [letter, folder] : options.drives) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
      std::cerr << "saldimora: das Verzeichnis " << EscapeControls(folder.string())
                << " für Laufwerk " << letter << ": gibt es nicht (--drive)\n";
      std::exit(2);
    }
  }
}
// --- end of the commands over month files ---

Options ParseOptions(int argc, char** argv) {
  Options options;
  bool onlyFiles = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
      options.monthFiles.push_back(arg);
      continue;
    }
    auto value = [&](const std::string& name) -> std::string {
      if (arg.size() > name.size() && arg.compare(0, name.size() + 1, name + "=") == 0) {
        return arg.substr(name.size() + 1);
      }
      if (i + 1 >= argc) UsageError("zu " + name + " fehlt der Wert");
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      PrintUsage(std::cout);
      std::exit(0);
    } else if (arg == "--version") {
      PrintVersion(std::cout);
      std::exit(0);
    } else if (arg == "--drive" || arg.rfind("--drive=", 0) == 0) {
      std::string mapping = value("--drive");
      if (mapping.size() < 3 || mapping[1] != '=') UsageError("--drive erwartet X=VERZEICHNIS");
      char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(mapping[0])));
      if (letter < 'A' || letter > 'G') UsageError("Laufwerke gibt es nur von A bis G");
      options.drives.emplace_back(letter, mapping.substr(2));
    } else if (arg == "--printer" || arg.rfind("--printer=", 0) == 0) {
      options.printer = value("--printer");
    } else if (arg == "--print" || arg.rfind("--print=", 0) == 0) {
      options.print = value("--print");
    } else if (arg == "--export" || arg.rfind("--export=", 0) == 0) {
      std::string format = value("--export");
      if (format == "csv") {
        options.exportFormat = ExportFormat::Csv;
      } else if (format == "journal") {
        options.exportFormat = ExportFormat::Journal;
      } else if (format == "datev") {
        options.datevExport = true;
      } else {
        UsageError("--export kennt csv, journal und datev, nicht " + format);
      }
    } else if (arg == "--datev-settings" || arg.rfind("--datev-settings=", 0) == 0) {
      options.datevSettings = value("--datev-settings");
    } else if (arg == "--summary") {
      options.summary = true;
    } else if (arg == "--csv-safe") {
      options.csvSafe = true;
    } else if (arg == "--verify") {
      options.verify = true;
    } else if (arg == "--lock") {
      options.lock = true;
    } else if (arg == "--allow-negative") {
      options.allowNegative = true;
    } else if (arg == "--") {
      onlyFiles = true;
    } else {
      UsageError("unbekannte Angabe " + arg);
    }
  }
  CheckBooksOptions(options);
  CheckDriveFolders(options);
  return options;
}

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
  MonthSet month = ReadMonthSet(files, startDirectory, {monthFile});
  if (month.months.empty()) PrintFailure(month.failures.front());

  NoConsole console;
  Program p(Platform{console, files, printer, clock});
  p.fileErrorFlag = 0;
  int configuration = files.OpenForReading(CONFIGURATION_FILE);
  if (p.fileErrorFlag != 0) {
    PrintFailure("im Arbeitsverzeichnis fehlt " + std::string(CONFIGURATION_FILE) +
                 " (Druckertyp und oberer Rand; einmal saldimora starten legt sie an)");
  }
  files.Close(configuration);
  ReadConfiguration(p);
  p.ledger = std::move(month.months.front().ledger);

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
  p.fileErrorFlag = 0;
  const int configuration = files.OpenForReading(CONFIGURATION_FILE);
  if (p.fileErrorFlag == 0) {
    files.Close(configuration);
    ReadConfiguration(p);  // the first run asks for its settings later, on the screen
  }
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
  Options options = ParseOptions(argc, argv);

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
  DosFiles files(BuildDriveMap(DrivesOfEnvironment(), options.drives));
  // Started outside every drive: the call has to map one (--drive), so this is wrong usage.
  if (!files.StartIn(startDirectory)) {
    std::cerr << "saldimora: das Arbeitsverzeichnis " << EscapeControls(startDirectory.string())
              << " liegt auf keinem Laufwerk (siehe --drive)\n";
    return 2;
  }

  if (BooksCommand(options) || options.print) process::EndCleanlyOnSignals();

  // --- commands over month files (books/) ---
  // On a terminal the results are shown, not kept: a byte from a month file must not become a
  // terminal command there. Into a file or a pipe they go as they are.
  TerminalTextBuffer shownBuffer(std::cout);
  std::ostream shown(&shownBuffer);
  std::ostream& results = StandardOutputIsTerminal() ? shown : std::cout;
  // Many month files in few folders: each folder is listed once for all of them.
  files.ReuseListings(BooksCommand(options));
  if (options.exportFormat) {
    return RunExport(files, startDirectory, *options.exportFormat, options.monthFiles, results,
                     std::cerr, options.csvSafe ? CsvCells::FormulaSafe : CsvCells::AsData);
  }
  if (options.datevExport) {
    SystemClock clock;
    std::optional<std::filesystem::path> settings;
    if (options.datevSettings) settings = *options.datevSettings;
    return RunDatevExport(files, startDirectory, settings, clock, options.monthFiles, results,
                          std::cerr);
  }
  if (options.summary) {
    return RunSummary(files, startDirectory, options.monthFiles, results, std::cerr);
  }
  if (options.verify) {
    return RunVerify(files, startDirectory, options.monthFiles, AuditOptions{options.allowNegative},
                     std::cout, std::cerr);
  }
  if (options.lock) return RunLock(files, startDirectory, options.monthFiles, std::cout, std::cerr);
  // --- end of the commands over month files ---

  std::string destination;
  if (options.printer) {
    destination = *options.printer;
  } else if (const char* env = std::getenv("SALDIMORA_PRINTER"); env && *env) {
    destination = env;
  } else {
    destination = DefaultPrinterDestination(startDirectory);
  }
  if (WritesToStandardOutput(destination) && StandardOutputIsTerminal()) {
    UsageError("--printer - schreibt ein PDF auf die Standardausgabe; sie ist ein Terminal");
  }
  std::unique_ptr<PrinterPort> printer = MakePrinterPort(destination, !options.print);
  SystemClock clock;
  if (options.print) {
    return PrintWithoutScreen(files, *printer, clock, startDirectory, *options.print);
  }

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
