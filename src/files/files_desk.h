// What reading and writing files may touch: the DOS file world and the error flag that an
// operation clears and tests. No screen: a file is read or written without any dialog.
#pragma once

#include <cstdint>

#include "platform/dos/dos_files.h"

struct FileAccess {
  DosFiles& files;
  int16_t& fileErrorFlag;
};
