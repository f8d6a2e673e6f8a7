// The real printer port: a file or device path (bytes appended) or "|command" (each job piped
// into a new run of the command).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/printer_port.h"

// The destination used when none is given: the print spooler when lp is installed, otherwise
// LPT1.PRN in the start directory.
std::string DefaultPrinterDestination(const std::filesystem::path& startDirectory);
std::unique_ptr<PrinterPort> MakePrinterPort(const std::string& destination);
