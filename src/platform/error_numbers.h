// The program's error numbers, the one table every layer reports with. File and device errors
// (52 to 76) are recoverable: they only set the error flag. Every other number ends the program.
#pragma once

constexpr int ERR_OUT_OF_MEMORY = 7;
constexpr int ERR_PRINTER_NOT_RESPONDING = 24;  // also: a print command that cannot start
constexpr int ERR_OUT_OF_PAPER = 27;
constexpr int ERR_INTERNAL = 51;  // anything else the program did not expect

constexpr int RECOVERABLE_ERROR_FIRST = 52;
constexpr int ERR_BAD_FILE_NUMBER = 52;  // operation on a file number that is not open
constexpr int ERR_FILE_NOT_FOUND = 53;
constexpr int ERR_BAD_FILE_MODE = 54;  // operation not allowed in the file's open mode
constexpr int ERR_DEVICE_IO = 57;      // device input/output error, general disk failure
constexpr int ERR_FILE_EXISTS = 58;    // a file that is to be new exists already
constexpr int ERR_DISK_FULL = 61;
constexpr int ERR_PAST_END = 62;  // reading past the end of a file
constexpr int ERR_BAD_NAME = 64;
constexpr int ERR_TOO_MANY_FILES = 67;
constexpr int ERR_NO_DRIVE = 68;  // drive or device not available
constexpr int ERR_WRITE_PROTECTED = 70;
constexpr int ERR_NOT_READY = 71;      // no disk in the drive
constexpr int ERR_MEDIA = 72;          // data, seek or sector error
constexpr int ERR_RENAME_ACROSS = 74;  // rename across disks
constexpr int ERR_ACCESS = 75;         // access denied, removing the current directory
constexpr int ERR_PATH_NOT_FOUND = 76;
constexpr int RECOVERABLE_ERROR_LAST = 76;

constexpr bool IsRecoverableError(int number) {
  return number >= RECOVERABLE_ERROR_FIRST && number <= RECOVERABLE_ERROR_LAST;
}

static_assert(IsRecoverableError(ERR_BAD_FILE_NUMBER) && IsRecoverableError(ERR_PATH_NOT_FOUND));
static_assert(!IsRecoverableError(ERR_INTERNAL) && !IsRecoverableError(ERR_OUT_OF_PAPER));
