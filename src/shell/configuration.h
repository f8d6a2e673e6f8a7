// SALDI15.INF in the start directory and the first-run setup.
#pragma once

struct Program;

inline constexpr const char* CONFIGURATION_FILE = "SALDI15.INF";

void ReadConfiguration(Program& p);
void FirstRunSetup(Program& p);
// Creates SALDI15.INF in the current directory; false (fileErrorFlag set) on failure.
bool WriteConfiguration(Program& p);
