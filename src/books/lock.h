// --lock: a month whose file and log agree is locked (festgeschrieben) for good.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/dos/dos_files.h"

// Appends a lock record (RecordKind::Locked) with the file's hash to each month's log after
// checking that file and log agree; a month without a log, or whose file and log disagree, is
// refused and nothing is written. 0 when every month is locked (or was already), 1 otherwise.
int RunLock(DosFiles& files, const std::filesystem::path& startDirectory,
            const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
