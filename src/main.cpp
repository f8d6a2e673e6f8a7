// saldimora: command line, the real platform, the run, and a clean end whatever happens.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dos_files.h"
#include "platform/printer_device.h"
#include "platform/terminal_console.h"
#include "program.h"
#include "shell/errors.h"
#include "shell/main_menu.h"

namespace {

constexpr const char* kVersion = "V.1.5s";

void PrintUsage(std::ostream& out) {
  out << "Aufruf: saldimora [--drive X=VERZEICHNIS]... [--printer ZIEL] [--help] [--version]\n"
         "\n"
         "Kassenbuch im Textmodus: ein Monat je Datei (.SAL), Kontoauszug auf dem Drucker.\n"
         "\n"
         "  --drive X=VERZ   Laufwerk X: (A bis G) zeigt auf das Verzeichnis VERZ; mehrfach\n"
         "                   angebbar. Ebenso die Umgebungsvariablen SALDIMORA_DRIVE_X.\n"
         "                   Ohne Angabe ist C: das Wurzelverzeichnis /.\n"
         "  --printer ZIEL   Druckziel: ein Pfad (Datei oder Gerät wie /dev/usb/lp0, die\n"
         "                   Bytes werden angehängt) oder |Befehl (jeder Druckauftrag geht\n"
         "                   an einen neuen Lauf des Befehls). Ebenso SALDIMORA_PRINTER.\n"
         "                   Ohne Angabe: der Druckspooler (lp -s -o raw), wenn lp\n"
         "                   installiert ist, sonst die Datei LPT1.PRN im Startverzeichnis.\n"
         "  --help           diese Hilfe\n"
         "  --version        die Version\n";
}

[[noreturn]] void UsageError(const std::string& message) {
  std::cerr << "saldimora: " << message << " (saldimora --help zeigt die Aufrufform)\n";
  std::exit(2);
}

struct Options {
  std::vector<std::pair<char, std::filesystem::path>> drives;
  std::optional<std::string> printer;
};

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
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
      std::cout << "saldimora " << kVersion << "\n";
      std::exit(0);
    } else if (arg == "--drive" || arg.rfind("--drive=", 0) == 0) {
      std::string spec = value("--drive");
      if (spec.size() < 3 || spec[1] != '=') UsageError("--drive erwartet X=VERZEICHNIS");
      char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(spec[0])));
      if (letter < 'A' || letter > 'G') UsageError("Laufwerke gibt es nur von A bis G");
      options.drives.emplace_back(letter, spec.substr(2));
    } else if (arg == "--printer" || arg.rfind("--printer=", 0) == 0) {
      options.printer = value("--printer");
    } else {
      UsageError("unbekannte Angabe " + arg);
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = ParseOptions(argc, argv);

  std::error_code ec;
  std::filesystem::path startDirectory = std::filesystem::current_path(ec);
  if (ec) {
    std::cerr << "saldimora: das Arbeitsverzeichnis ist nicht lesbar\n";
    return 2;
  }
  DosFiles files(DrivesFromEnvironment(options.drives));
  if (!files.StartIn(startDirectory)) {
    std::cerr << "saldimora: das Arbeitsverzeichnis " << startDirectory.string()
              << " liegt auf keinem Laufwerk (siehe --drive)\n";
    return 2;
  }

  std::string destination;
  if (options.printer) {
    destination = *options.printer;
  } else if (const char* env = std::getenv("SALDIMORA_PRINTER"); env && *env) {
    destination = env;
  } else {
    destination = DefaultPrinterDestination(startDirectory);
  }
  std::unique_ptr<PrinterPort> printer = MakePrinterPort(destination);
  SystemClock clock;

  int fatal = 0;
  try {
    TerminalConsole console;
    Program program(Platform{console, files, *printer, clock});
    StartProgram(program);
  } catch (const FatalError& error) {
    fatal = error.number;
  } catch (const std::exception& error) {
    RestoreTerminal();
    std::cerr << "saldimora: " << error.what() << "\n";
    return 1;
  }
  RestoreTerminal();
  if (fatal) {
    std::cerr << "System Fehler " << fatal << "\n";
    return 1;
  }
  return 0;
}
