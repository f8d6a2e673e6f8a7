#include "shell/statement.h"

#include "program.h"

void PrintStatement(Program&) {}
std::string StatementBytes(const Program&) { return {}; }
