// saldimora --export datev: the booking batch of month files on standard output, or, when
// anything is missing or wrong, nothing there and every reason on standard error.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "books/datev_export.h"
#include "books/month_set.h"
#include "platform/clock.h"
#include "platform/dos/dos_files.h"

constexpr const char* DATEV_SETTINGS_FILE = "DATEV.INI";
constexpr std::uintmax_t MAX_SETTINGS_BYTES = 1 << 20;

// Whether a month is locked in its change log, and still matches it. The one place where the
// batch learns of the change log.
MonthLockState LockStateOf(const MonthFile& month);

// The settings come from settingsFile, or DATEV.INI in the start directory without it.
int RunDatevExport(DosFiles& files, const std::filesystem::path& startDirectory,
                   const std::optional<std::filesystem::path>& settingsFile, Clock& clock,
                   const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
