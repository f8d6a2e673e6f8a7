// Month files (".SAL") read through the DOS file world.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "files/file_result.h"
#include "ledger/ledger.h"

// Why a month could not be loaded: the file error number of the read, or this when the file
// was read whole but holds what the ledger cannot keep faithfully.
constexpr int NOT_A_MONTH_FILE = 0;

// Reads the month file open as file number `file` (opened with DosFiles::ReadAs::Bytes): one
// read of its bytes, one parse, nothing half-loaded. When bytesRead is given it gets the bytes
// the month was read from, the file's bytes on disk, for their hash.
FileResult<Ledger> LoadLedger(DosFiles& files, int file, std::string* bytesRead = nullptr);
// The month a host file holds now, read without the DOS names (the file a save is about to
// replace, its links already followed); nullopt when it cannot be read or holds no month.
std::optional<Ledger> ReadMonthOnDisk(const std::filesystem::path& realFile);
