// Month files (".SAL") read through the DOS file world, and the names they are saved under.
#pragma once

#include <string>

#include "files/files_desk.h"
#include "ledger/ledger.h"

// Reads the month file open as file number `file` (opened with DosFiles::ReadAs::Bytes) into
// the ledger: one read of its bytes, one parse. False (ledger cleared, nothing half-loaded) when
// the file cannot be read or holds what the ledger cannot keep faithfully; the caller then shows
// the file error message. When bytesRead is given it gets the bytes the ledger was read from,
// the file's bytes on disk, for their hash.
bool LoadLedger(FileAccess io, Ledger& ledger, int file, std::string* bytesRead = nullptr);
// "MAI93" -> "MAI93.SAL": cut at the first "." among the first `cutWithin` characters, then
// the extension appended.
std::string WithExtension(const std::string& name, int cutWithin, const std::string& extension);
// A dialog's directory ("" = current, otherwise ending in "\" or ":") followed by a name.
std::string PathInDirectory(const std::string& directory, const std::string& name);
