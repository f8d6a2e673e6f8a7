// The real printer port. Destinations:
//   a path          a file or device; each job's bytes are appended unchanged
//   |command        each job's bytes piped unchanged into a new run of the command
//   NAME.pdf        (any case) each job rendered as a PDF that replaces the file as a whole
//   pdf|command     each job rendered as a PDF and piped into a new run of the command
//   -               each job rendered as a PDF on standard output
//
// Nothing waits without end: a destination that takes no byte for the time-out (counted from
// the last byte it took, so a slow but steady printer is never cut off) does not respond, and
// neither does a command that has the whole job but has not ended within the time-out after
// it. A command given up is ended with everything it started (its own process group). A
// termination from outside noted while a job waits (termination.h) gives the job up the same
// way and unwinds with TerminatedBySignal, as the key wait does.
//
// Error numbers: a destination that cannot be opened, or a command that cannot be started
// (including the shell's "not found"/"not executable" exits 127 and 126), is 24, and so is a
// time-out. A character device that answers ENOSPC (the Linux parallel port driver's "out of
// paper") is 27; the same on a plain file is a full disk, so 57. Any other failed write or
// close, and a command that ends with a failure, is 57. A command that stops reading early
// never raises SIGPIPE here.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/printer/printer_port.h"

constexpr std::chrono::milliseconds PRINTER_TIMEOUT_DEFAULT{30000};
constexpr std::chrono::milliseconds PRINTER_TIMEOUT_LONGEST{86400000};  // one day

// The destination used when none is given: a PDF for the print spooler when lp is installed,
// otherwise the file LPT1.PDF in the start directory.
std::string DefaultPrinterDestination(const std::filesystem::path& startDirectory);
// SALDIMORA_PRINTER_TIMEOUT in seconds (fractions allowed), at least 1 ms and at most
// PRINTER_TIMEOUT_LONGEST; the default when unset or not a positive number.
std::chrono::milliseconds PrinterTimeoutFromEnvironment();
// "-": the PDF goes to standard output.
bool WritesToStandardOutput(const std::string& destination);
// A PDF is no text for a terminal.
bool StandardOutputIsTerminal();
// quietCommand: a command's standard output and error go to /dev/null, so that nothing it
// says can reach the full-screen terminal; off, they are inherited (printing without a screen).
std::unique_ptr<PrinterPort> MakePrinterPort(
    const std::string& destination, bool quietCommand = true,
    std::chrono::milliseconds timeout = PrinterTimeoutFromEnvironment());

// Where a document already made as a PDF goes: a NAME.pdf replaced as a whole, pdf|command or
// - (standard output), each taking the job's bytes unchanged. nullptr for any other
// destination (a printer of the old kind takes no PDF).
std::unique_ptr<PrinterPort> MakeDocumentDestination(
    const std::string& destination, bool quietCommand = true,
    std::chrono::milliseconds timeout = PrinterTimeoutFromEnvironment());
