// A whole program for tests: a temporary folder as drive C: (the start directory), the test
// console, a capturing printer, a fixed date (7 March 1994) and file faults to arm.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "shell/month_flows.h"
#include "support/program_on_drive.h"

// root is the host folder of C:; console, printer, clock, faults, files and program are those
// of ProgramOnDrive.
class TestProgram : public TemporaryDrive, public ProgramOnDrive<TestConsole> {
 public:
  TestProgram();
  ~TestProgram();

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
