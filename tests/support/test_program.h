// A whole program for tests: a temporary folder as drive C: (the start directory), the test
// console, a capturing printer, a fixed date (7 March 1994) and file faults to arm.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/dos/dos_files.h"
#include "shell/month_flows.h"
#include "shell/program.h"
#include "support/capture_printer.h"
#include "support/file_faults.h"
#include "support/fixed_clock.h"
#include "support/test_console.h"

class TestProgram {
 public:
  // Extra drives may be given as letter/host-folder pairs; C: is always the temporary folder.
  TestProgram();
  ~TestProgram();

  std::filesystem::path root;  // host folder of C:
  TestConsole console;
  CapturePrinter printer;
  FixedClock clock{Date{7, 3, 1994}};
  FileFaults faults;  // installed in files: set a field to make the next such operation fail
  std::unique_ptr<DosFiles> files;
  std::unique_ptr<Program> program;
  std::unique_ptr<MonthEditorHost> host;

  Program& p() { return *program; }
  // What the booking editor works on, with the program's month flow as its host.
  EditorDesk desk() { return program->editorDesk(*host); }
  FilesDesk filesDesk() { return program->filesDesk(); }
  Screen& screen() { return program->screen; }

  // Host files in the temporary drive.
  void WriteHostFile(const std::string& relative, std::string_view bytes);
  std::string ReadHostFile(const std::string& relative) const;
  bool HostFileExists(const std::string& relative) const;

  // Screen read-back: row text as UTF-8, and the attribute of one cell.
  std::string Row(int row) const { return program->screen.text.RowUtf8(row); }
  // UTF-8 text of columns from..to of a row.
  std::string Text(int row, int fromCol, int toCol) const;
  int Attr(int row, int col) const { return program->screen.text.At(row, col).attr; }

  // Runs fn, treating a used-up key script as the normal end; true when the script ran out.
  template <typename Fn>
  bool RunUntilScriptEnds(Fn&& fn) {
    try {
      fn();
    } catch (const ScriptExhausted&) {
      return true;
    }
    return false;
  }

  // Makes the program ready as start-up would, without the configuration dialog: colour
  // palette, version text, month names, exit keys.
  void StartLikeConfigured(int isColour = 1, int printerType = 1);
};
