// SALDI15.INF in the start directory: the data directory, colour or monochrome, the printer
// type and the top margin of the statement, one item a line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "files/file_result.h"

constexpr std::string_view CONFIGURATION_FILE = "SALDI15.INF";

// The four settings kept in SALDI15.INF.
struct Settings {
  std::string dataDirectory;  // empty (the current directory) or a path ending in "\"
  int16_t isColour = 0;
  int16_t printerType = 0;
  std::string topMarginText;
};

struct ConfigurationRead {
  Settings settings;
  // The error of the first item that could not be read (the file ended early); the items not
  // read keep the settings given. 0 when all were read.
  int itemError = 0;
};

// Reads SALDI15.INF of the current directory over the settings given; the error number when
// it cannot be opened. A number item replaces its setting only when it fits 16 bits.
FileResult<ConfigurationRead> ReadConfigurationFile(DosFiles& files, Settings settings);
// Writes SALDI15.INF in the current directory; the old file stays unless the new one was
// written and closed completely.
FileStatus WriteConfigurationFile(DosFiles& files, const Settings& settings);
