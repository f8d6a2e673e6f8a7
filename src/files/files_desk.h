// What the files layer may touch: the screen for its dialogs, the DOS file world, the error
// flag that its operations clear and test, and the dialog's drive list.
#pragma once

#include <cstdint>

#include "platform/dos_files.h"
#include "screen/screen.h"

// Just the files and the flag: enough to read or write a file without any dialog.
struct FileAccess {
  DosFiles& files;
  int16_t& fileErrorFlag;
};

struct FileDialogState;

struct FilesDesk {
  Screen& screen;
  DosFiles& files;
  int16_t& fileErrorFlag;
  FileDialogState& dialog;

  FileAccess Access() const { return {files, fileErrorFlag}; }
};
