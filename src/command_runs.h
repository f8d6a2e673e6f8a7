// What each row of the command table runs, and the printer a call names: the work of the
// commands as the real platform does it, beside main.cpp's table.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "command_line.h"
#include "platform/clock.h"
#include "platform/dos/dos_files.h"
#include "platform/printer/printer_port.h"
#include "shell/program.h"

// The printer of the screen and of --print: --printer, else SALDIMORA_PRINTER, else the
// default; a PDF on standard output only when that is no terminal (wrong usage otherwise).
std::unique_ptr<PrinterPort> PrinterOfCall(const CommandLine& line,
                                           const std::filesystem::path& startDirectory,
                                           bool quietCommand);

// The program on the terminal: before run first (without the terminal), then the console taken,
// a Program on it and body run under RunGuarded, the terminal given back however it ends. 0
// when body ran through; 1 after a fatal error or an internal failure, its message on standard
// error once the terminal is back.
int RunOnTerminal(DosFiles& files, PrinterPort& printer, Clock& clock,
                  const std::function<void(Program&)>& body,
                  const std::function<void()>& before = {});

// Before the screen takes the terminal: what a save killed in an earlier run left in the data
// directory, its note on standard error.
void OfferLeftovers(DosFiles& files, PrinterPort& printer, Clock& clock);

int PrintCommand(const CommandCall& call);
int CsvCommand(const CommandCall& call);
int JournalCommand(const CommandCall& call);
int DatevCommand(const CommandCall& call);
int SummaryCommand(const CommandCall& call);
int VerifyCommand(const CommandCall& call);
int LockCommand(const CommandCall& call);
int CashCountCommand(const CommandCall& call);
int ReportCommand(const CommandCall& call);
int LinkReceiptsCommand(const CommandCall& call);
int ListReceiptsCommand(const CommandCall& call);

// The refusals of the cash count's values, as the option table names them when met (empty
// for a value that is right).
std::string CountItemsRefusal(const std::string& items);
std::string CountBookingRefusal(const std::string& word);
std::string CountDayRefusal(const std::string& day);
