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

#include "command_line.h"
#include "command_runs.h"
#include "platform/printer/printer_device.h"
#include "platform/process/cleanup.h"
#include "platform/terminal_text.h"
#include "shell/main_menu.h"
#include "shell/rescue.h"
#include "version.h"

namespace {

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

// Has the same signature as PrintUsage, so that both can stand as .show in the command table and
// need neither drives nor a working directory.
void PrintVersion(std::ostream& out) {
  out << "saldimora (Saldimora) " << PROGRAM_VERSION << "\n"
      << "Copyright (C) " << PROGRAM_COPYRIGHT_YEAR << " " << PROGRAM_AUTHORS << "\n"
      << "Lizenz GPLv3+: GNU GPL Version 3 oder neuer <https://gnu.org/licenses/gpl.html>.\n"
         "Dies ist freie Software: Sie dürfen sie ändern und weitergeben.\n"
         "Es gibt KEINE GARANTIE, soweit gesetzlich zulässig.\n";
}

// --drive X=VERZ: named when met, before the rest of the line is read.
std::string DriveRefusal(const std::string& mapping) {
  // At least one character must follow the "=", so "C=" is refused. DrivesOfCall takes the letter
  // and the folder out of the same text without checking again, so it depends on this test having
  // passed; the --drive entry in CALL_OPTIONS carries it.
  if (mapping.size() < 3 || mapping[1] != '=') return "--drive erwartet X=VERZEICHNIS";
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // byte above 0x7F has where char is signed. A small letter is accepted: "c=/tmp" means drive C.
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(mapping[0])));
  if (letter < 'A' || letter > 'G') return "Laufwerke gibt es nur von A bis G";
  return {};
}

// One setting per --drive, in the order of the call. Duplicates are not removed here: a letter
// given twice appears twice in the result.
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
    // With the error code this does not throw; a folder that cannot be examined counts as missing
    // and gets the same message. Only the folders of --drive pass through here, not those from the
    // environment variables.
    if (!std::filesystem::is_directory(folder, ec)) {
      std::cerr << "saldimora: das Verzeichnis " << EscapeControls(folder.string())
                << " für Laufwerk " << letter << ": gibt es nicht (--drive)\n";
      // Ends the process from inside Run, so neither the rest of Run nor the handlers in Guarded
      // take part. That is possible here because Run has so far only read the call: no drive map,
      // printer or screen exists yet. Status 2 stands for wrong usage, as it does for a start
      // outside every drive.
      std::exit(2);
    }
  }
}

// Declared ahead of its definition because the two need each other: the --help entry of COMMANDS
// points to PrintUsage, and PrintUsage writes out COMMAND_TABLE, which contains COMMANDS.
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

// This table and the four after it each belong to one command, which names it in its .options.
// CALL_OPTIONS is different: it stands in COMMAND_TABLE itself, beside the commands. A new option
// of one command goes into that command's table.
constexpr Option CSV_OPTIONS[] = {
    {"--csv-safe", "",
     "  --csv-safe       mit --export csv: ein Textfeld, das mit =, +, - oder @ beginnt,\n"
     "                   bekommt ein ' davor, damit keine Tabellenkalkulation es als\n"
     "                   Formel liest.\n",
     "--csv-safe gehört zu --export csv"},
};
// The help text is empty because the help of --export datev already describes the option.
constexpr Option DATEV_OPTIONS[] = {
    {"--datev-settings", "DATEI", "", "--datev-settings gehört zu --export datev"},
};
constexpr Option VERIFY_OPTIONS[] = {
    {"--allow-negative", "",
     "  --allow-negative  mit --verify: ein Bestand unter null ist kein Befund\n"
     "                   (Haushalts- oder Bankbuch).\n",
     "--allow-negative nur mit --verify"},
};

// None of these has a help text of its own; the --kassensturz entry explains them together. Where
// a value has a fixed form, the entry ends with the function that refuses a wrong one, as --drive
// does with DriveRefusal.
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

// The three --export entries share one name and are told apart by .selector. A command that does
// work has .run, which receives the files and the result stream; --help and --version have .show,
// which gets only a stream. .takes has an effect beyond the parsing: Run reuses folder listings
// for the entries with Takes::MonthFiles. --version has no .usage because the line of --help names
// both.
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

// Both ParseCommandLine and WriteUsage are given this table, so what is accepted and what the help
// shows come from the same entries. The closing text says which commands write files; a new
// command that writes has to be added to it.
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
  // The order of the handlers matters: bad_alloc is itself a std::exception and would otherwise
  // get the general message. Its own message is a plain literal, so no string has to be built when
  // memory is short. An exception of another type is not caught here. Both handlers fall through
  // to the status 1 below.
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

// Declared here so that main can stand before the long body; the definition follows in the
// reopened unnamed namespace.
int Run(int argc, char** argv);

}  // namespace

int main(int argc, char** argv) {
  // Comes before Run so that it covers everything Run writes: with the default action of SIGPIPE,
  // a reader that closes early, as in "--export csv ... | head", would end the process in the
  // middle of a write.
  process::IgnoreBrokenPipes();
  // When an exception leaves Run, its local objects, the files and the printer among them, are
  // already destroyed before a handler in Guarded prints its message.
  return Guarded([&] { return Run(argc, argv); });
}

namespace {

// Does the steps both kinds of run share, then splits. The call is parsed, its drives are checked
// and the working directory is placed on a drive; after that a command runs and returns its
// status, or the full-screen program starts. Status 1 means an unusable working directory, 2 wrong
// usage, and 128 plus the signal number a run ended by a signal; other values come from the
// command or from RunOnTerminal.
int Run(int argc, char** argv) {
  const CommandLine line = ParseCommandLine(COMMAND_TABLE, argc, argv);
  const std::vector<DriveSetting> drives = DrivesOfCall(line);
  CheckDriveFolders(drives);

  std::error_code ec;
  std::filesystem::path startDirectory = std::filesystem::current_path(ec);
  // No file below it could be opened by its path: the drives would not find the directory.
  if (ec == std::errc::filename_too_long || (!ec && startDirectory.native().size() >= PATH_MAX)) {
    // PATH_MAX counts the closing zero byte, so the longest path accepted has PATH_MAX - 1
    // characters: with 4096, one of 4095 passes and one of 4096 is refused. This test must stay
    // before the general one below, which would report a too long path as unreadable.
    std::cerr << "saldimora: der Pfad des Arbeitsverzeichnisses ist zu lang (mehr als "
              << PATH_MAX - 1 << " Zeichen)\n";
    return 1;
  }
  if (ec) {
    std::cerr << "saldimora: das Arbeitsverzeichnis ist nicht lesbar\n";
    return 1;
  }
  // The drives of the environment are passed first and those of the call second; the two lists
  // have the same type, so the compiler would not notice an exchange.
  DosFiles files(BuildDriveMap(DrivesOfEnvironment(), drives));
  // Started outside every drive: the call has to map one (--drive), so this is wrong usage.
  if (!files.StartIn(startDirectory)) {
    std::cerr << "saldimora: das Arbeitsverzeichnis " << EscapeControls(startDirectory.string())
              << " liegt auf keinem Laufwerk (siehe --drive)\n";
    return 2;
  }

  if (line.command) {
    // Only for commands. The full-screen run below takes another way: RunRescuing reports a
    // termination, and the status is made from it at the end.
    process::EndCleanlyOnSignals();
    // On a terminal the results are shown, not kept: a byte from a month file must not become
    // a terminal command there. Into a file or a pipe they go as they are.
    TerminalTextBuffer shownBuffer(std::cout);
    // Writes into shownBuffer, which in turn writes to std::cout. Both are declared outside the
    // choice below because results may refer to this stream until the command has returned.
    std::ostream shown(&shownBuffer);
    // Both sides are std::ostream lvalues, so this binds a reference to one of them and copies
    // nothing. Commands have to write through results: output sent to std::cout directly would go
    // round the terminal filter.
    std::ostream& results = StandardOutputIsTerminal() ? shown : std::cout;
    // Many month files in few folders: each folder is listed once for all of them.
    files.ReuseListings(line.command->takes == Takes::MonthFiles);
    // The call is put together from locals of Run, which all live until the command returns. Its
    // status becomes that of the process.
    return line.command->run(CommandCall{line, files, startDirectory, results});
  }

  // Reached only without a command, so a command that prints has to get its printer itself.
  std::unique_ptr<PrinterPort> printer = PrinterOfCall(line, startDirectory, true);
  SystemClock clock;
  // Filled by the first function passed to RunOnTerminal and read only after that call has
  // returned. It has to live out here for that reason, and stays empty if that function never
  // runs.
  std::optional<TerminationEnd> terminated;
  const int status = RunOnTerminal(
      files, *printer, clock,
      [&](Program& program) { terminated = RunRescuing(program, [&] { StartProgram(program); }); },
      [&] { OfferLeftovers(files, *printer, clock); });
  // A failure that RunOnTerminal reports takes precedence: the termination message and its status
  // are then left out.
  if (status != 0) return status;
  if (terminated) {
    std::cerr << TerminationMessage(*terminated);
    // The convention of the shells for a process ended by a signal: SIGTERM, 15, gives 143 and
    // SIGHUP, 1, gives 129. A calling script can so tell it from the statuses 1 and 2.
    return 128 + terminated->signal;
  }
  return 0;
}

}  // namespace
