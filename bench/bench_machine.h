// A whole program on a host folder as drive C:, with the console a benchmark brings, a capturing
// printer and a fixed date.
#pragma once

#include <filesystem>

#include "platform/clock.h"
#include "platform/dos/dos_files.h"
#include "shell/program.h"
#include "support/capture_printer.h"
#include "support/fixed_clock.h"

template <typename ConsoleType>
struct BenchMachine {
  explicit BenchMachine(const std::filesystem::path& root) : files(Drives(root)) {
    files.StartIn(root);
    program.screen.SetPalette(1);
  }
  static DriveMap Drives(const std::filesystem::path& root) {
    DriveMap d;
    d['C'] = root;
    return d;
  }
  ConsoleType console;
  DosFiles files;
  CapturePrinter printer;
  FixedClock clock{Date{7, 3, 1994}};
  Program program{Platform{console, files, printer, clock}};
};
