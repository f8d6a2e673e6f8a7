// All state of the running program in one object: the platform it runs on, the screen, the
// settings, the month and the editor, the function-key texts and the shell's own values.
// The shell works on a Program&, so a test builds a fresh program in one line; the layers
// below it get a desk of just what they may touch.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "dialogs/file_dialog.h"
#include "editor/editor_desk.h"
#include "files/change_log_file.h"
#include "files/configuration_file.h"
#include "ledger/function_key_texts.h"
#include "ledger/ledger.h"
#include "platform/clock.h"
#include "platform/dos/dos_files.h"
#include "platform/printer/printer_port.h"
#include "platform/terminal/console.h"
#include "screen/screen.h"
#include "shell/rescue.h"

struct Platform {
  Console& console;
  DosFiles& files;
  PrinterPort& printer;
  Clock& clock;
};

struct ShellState {
  std::string versionText;
  std::string textExitKeys;
  std::string startDrive;                  // "C:"
  std::string startDirectory;              // "C:\BUCH"
  std::array<std::string, 13> monthNames;  // 1..12
  std::string lastFileName;
  std::string chosenFileName;  // the name the open and print dialogs return
  // Typed for a month created from scratch; offered again the next time, for the whole run.
  std::string firstPageText;
  std::string openingBalanceText;
};

struct Program {
  explicit Program(Platform platform);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Platform platform;
  Screen screen;
  Settings settings;
  Ledger ledger;
  EditorState editor;
  FunctionKeyTexts functionKeyText;
  ShellState shell;
  MonthEdit monthEdit;      // what a termination from outside would lose
  MonthOrigin monthOrigin;  // the file of the month being edited, as it was opened or saved
  FileDialogState fileDialog;
  int16_t fileErrorFlag = 0;

  DosFiles& files() { return platform.files; }
  Date Today() { return platform.clock.Today(); }
  FilesDesk filesDesk() { return {screen, platform.files, fileErrorFlag, fileDialog}; }
  EditorDesk editorDesk(EditorHost& host) {
    return {screen, ledger, editor, functionKeyText, shell.textExitKeys, host};
  }
};
