// SALDI15.INF in the start directory and the first-run setup.
#pragma once

#include "files/configuration_file.h"

struct Program;

// Takes the settings of SALDI15.INF; false (fileErrorFlag set) when it cannot be opened. An
// item the file lacks sets the flag too, and leaves its setting as it was.
bool LoadConfiguration(Program& p);
// LoadConfiguration, and the first-run setup when there is no file to load.
void ReadConfiguration(Program& p);
void FirstRunSetup(Program& p);
// Creates SALDI15.INF in the current directory; false (fileErrorFlag set) on failure.
bool WriteConfiguration(Program& p);
