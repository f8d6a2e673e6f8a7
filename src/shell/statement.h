// Menu key 3: the account statement of one month file on the printer.
#pragma once

#include <string>

struct Program;

void PrintStatement(Program& p);
// The whole byte stream of one statement job for the loaded ledger.
std::string StatementBytes(const Program& p);
