// Month files (".SAL") read through the DOS file world.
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
