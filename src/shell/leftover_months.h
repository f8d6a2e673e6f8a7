// What a run killed while it saved left behind: at start-up, a temporary file of this program in
// the data directory that holds a whole month is kept as a rescue file; any other is removed.
#pragma once

#include <string>
#include <vector>

#include "platform/dos/dos_files.h"

// Looks at the data directory (a DOS path; "" for the current directory). A whole month goes to
// the first free name of RETTNG01.SAL .. RETTNG99.SAL there, never over a file. Returns a line for
// standard error for each file kept or removed, control bytes escaped.
std::vector<std::string> OfferLeftoverMonths(DosFiles& files, const std::string& dataDirectory);
