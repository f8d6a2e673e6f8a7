// Menu key 3: the account statement of one month file on the printer.
#pragma once

#include <string>

struct Program;
struct Ledger;

constexpr int PRINT_RULE_WIDTH = 73;

void PrintStatement(Program& p);
// "Kontoabrechnung MONAT JAHR", the job's title for the spooler and the PDF.
std::string StatementTitle(const Ledger& ledger);
// The whole byte stream of one statement job for the loaded ledger.
std::string StatementBytes(const Program& p);
// Sends the statement of the loaded ledger to the printer as one job (a printer that makes
// documents gets "Kette: " and the head of the month's log on the last page, ChainHeadText), every
// failure to HandleRuntimeError (24 and 27 do not come back). Clears fileErrorFlag first; true when
// the job went through without an error.
bool PrintLoadedStatement(Program& p);
