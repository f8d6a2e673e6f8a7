// Shared pieces of the fuzz targets, which are built without the test support library.
#pragma once

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

#include "platform/terminal/console.h"
#include "platform/dos/dos_files.h"
#include "shell/program.h"
#include "support/capture_printer.h"
#include "support/file_faults.h"
#include "support/fixed_clock.h"
#include "support/test_console.h"

// Keys come from the fuzz input; when they run out the run ends (ScriptExhausted). With an
// empty script it is a console that no run may wait on for long.
class ScriptConsole : public Console {
 public:
  KeyCode WaitForKey(const TextScreen& screen) override {
    if (onWait) onWait(screen);
    if (script.empty()) throw ScriptExhausted();
    KeyCode key = script.front();
    script.pop_front();
    return key;
  }
  KeyCode PollKey() override { return {}; }
  void Show(const TextScreen&) override {}
  void Beep() override {}

  std::deque<KeyCode> script;
  // Called each time the program waits, before the next key is taken: the place for checks.
  std::function<void(const TextScreen&)> onWait;
};

// A fresh host folder for the life of the object, removed with everything in it at the end.
class TemporaryDrive {
 public:
  explicit TemporaryDrive(const std::string& prefix) {
    std::string dir = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(dir.data())) std::abort();
    root = dir;
  }
  ~TemporaryDrive() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  TemporaryDrive(const TemporaryDrive&) = delete;
  TemporaryDrive& operator=(const TemporaryDrive&) = delete;

  std::filesystem::path root;
};

// A whole program with a host folder as drive C: and its start directory, a capturing printer,
// a fixed date (7 March 1994) and file faults to arm.
template <typename ConsoleType = ScriptConsole>
class ProgramOnDrive {
 public:
  explicit ProgramOnDrive(const std::filesystem::path& drive) {
    DriveMap drives;
    drives['C'] = drive;
    files = std::make_unique<DosFiles>(drives);
    files->StartIn(drive);
    files->SetFaultSeam(&faults);
    program = std::make_unique<Program>(Platform{console, *files, printer, clock});
  }

  ConsoleType console;
  CapturePrinter printer;
  FixedClock clock{Date{7, 3, 1994}};
  FileFaults faults;  // installed in files
  std::unique_ptr<DosFiles> files;
  std::unique_ptr<Program> program;  // declared last: it goes before the files it uses
};
