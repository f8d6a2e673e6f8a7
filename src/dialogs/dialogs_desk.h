// What the dialogs may touch: the screen they are drawn on, the DOS file world, the error flag
// that their operations clear and test, and the file dialog's drive list.
#pragma once

#include <cstdint>

#include "platform/dos/dos_files.h"
#include "screen/screen.h"

struct FileDialogState;

struct FilesDesk {
  Screen& screen;
  DosFiles& files;
  int16_t& fileErrorFlag;
  FileDialogState& dialog;
};
