// SALDI15.INF in the start directory and the first-run setup.
#pragma once

#include <string_view>

struct Program;

constexpr std::string_view CONFIGURATION_FILE = "SALDI15.INF";

void ReadConfiguration(Program& p);
void FirstRunSetup(Program& p);
// Creates SALDI15.INF in the current directory; false (fileErrorFlag set) on failure.
bool WriteConfiguration(Program& p);
