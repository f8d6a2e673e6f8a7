// The real printer port: a file or device path (bytes appended) or "|command" (each job piped
// into a new run of the command).
//
// Error numbers: a destination that cannot be opened, or a command that cannot be started
// (including the shell's "not found"/"not executable" exits 127 and 126), is 24. A character
// device that answers ENOSPC (the Linux parallel port driver's "out of paper") is 27; the same
// on a plain file is a full disk, so 57. Any other failed write or close, and a command that
// ends with a failure, is 57. A command that stops reading early never raises SIGPIPE here.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/printer_port.h"

// The destination used when none is given: the print spooler when lp is installed, otherwise
// LPT1.PRN in the start directory.
std::string DefaultPrinterDestination(const std::filesystem::path& startDirectory);
// quietCommand: a command's standard output and error go to /dev/null, so that nothing it
// says can reach the full-screen terminal; off, they are inherited (printing without a screen).
std::unique_ptr<PrinterPort> MakePrinterPort(const std::string& destination,
                                             bool quietCommand = true);
