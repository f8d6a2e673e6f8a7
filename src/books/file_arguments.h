// Files named on the command line, found the way the file dialog finds them: a host path, or
// a DOS path on the drives ("C:\DATEN\MAI94.SAL", "mai94.sal" in the start directory of its
// drive, any case, "~N" aliases included).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "files/file_result.h"
#include "platform/dos/dos_file.h"

struct OpenedFile {
  DosFile file;                // open for reading
  std::filesystem::path host;  // the host file it names, when known (where its change log lies)
};

// Opens the file an argument names, its bytes as they are on disk (DosFiles::ReadAs::Bytes: a
// month is parsed and hashed whole). A DOS path is typed as the dialog shows it, in UTF-8, and
// looked up in code page 437; one that code page 437 cannot hold is refused. A host path that
// exists wins over the DOS reading of the same text, and is opened by that path: no folder is
// read for it (DosFiles::IdentityOf tells it from another name of the same file). Anything but a
// plain file is refused before it is opened, so a FIFO or a device never makes the command wait.
// The current drive and directory are those of startDirectory again afterwards. When it cannot be
// opened: why not, in German, naming the error number of a failed open.
FileResult<OpenedFile, std::string> OpenFileArgument(DosFiles& files,
                                                     const std::filesystem::path& startDirectory,
                                                     std::string_view argument);

// The reason for a file error number, in German ("nicht gefunden").
std::string FileErrorReason(int number);
