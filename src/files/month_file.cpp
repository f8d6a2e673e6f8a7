#include "files/month_file.h"

#include "program.h"

bool LoadLedger(Program&, int) { return false; }
EditorExit SaveLedger(Program&) { return EditorExit::Stay; }
int ConfirmOverwrite(Program&) { return 1; }
std::string MonthFileBytes(const Program&) { return {}; }
std::string WithExtension(const std::string& name, int, const std::string&) { return name; }
