// A printer that is a command: each job a new run of it through /bin/sh, in a process group
// of its own, given up with everything it started when it does not respond.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/printer/printer_port.h"

// titled: the job is a document whose title the command gets in SALDIMORA_JOB_TITLE, and lp
// as "-t TITLE", so that the spooler lists it by its name.
std::unique_ptr<PrinterPort> MakeCommandPrinter(std::string command, bool quiet,
                                                std::chrono::milliseconds timeout,
                                                bool titled = false);
