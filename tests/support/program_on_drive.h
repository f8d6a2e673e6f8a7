// The one way a whole program is put on a drive, for the module tests, the fuzz targets and
// the benchmarks: a host folder as drive C: and its start directory, a console (the test console
// unless one brings its own), a capturing printer, a fixed date (7 March 1994) and file faults
// to arm.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "platform/dos/dos_files.h"
#include "shell/program.h"
#include "support/capture_printer.h"
#include "support/file_faults.h"
#include "support/fixed_clock.h"
#include "support/test_console.h"

// A fresh host folder for the life of the object, removed with everything in it at the end
// (made writable first, for the tests that take the permissions away).
class TemporaryDrive {
 public:
  explicit TemporaryDrive(const std::string& prefix) {
    std::string dir = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(dir.data())) std::abort();
    root = dir;
  }
  ~TemporaryDrive() {
    std::error_code ec;
    std::filesystem::permissions(root, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(root, ec);
  }
  TemporaryDrive(const TemporaryDrive&) = delete;
  TemporaryDrive& operator=(const TemporaryDrive&) = delete;

  std::filesystem::path root;
};

template <typename ConsoleType = TestConsole>
class ProgramOnDrive {
 public:
  // drive is the host folder of C:; the program starts in startDirectory (the drive's root
  // when empty), which must be on it.
  explicit ProgramOnDrive(const std::filesystem::path& drive,
                          const std::filesystem::path& startDirectory = {}) {
    DriveMap drives;
    drives['C'] = drive;
    files = std::make_unique<DosFiles>(drives);
    files->StartIn(startDirectory.empty() ? drive : startDirectory);
    files->SetFaultSeam(&faults);
    program = std::make_unique<Program>(Platform{console, *files, printer, clock});
  }

  ConsoleType console;
  CapturePrinter printer;
  FixedClock clock{Date{7, 3, 1994}};
  FileFaults faults;  // installed in files: set a field to make the next such operation fail
  std::unique_ptr<DosFiles> files;
  std::unique_ptr<Program> program;  // declared last: it goes before the files it uses
};
