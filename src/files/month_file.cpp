/*
 * Reads a month file's bytes whole, through a DOS file number or a host path, and parses them into
 * a ledger.
 */
#include "files/month_file.h"

#include "ledger/month_format.h"
#include "platform/dos/host_files.h"

FileResult<Ledger> LoadLedger(DosFiles& files, int file, std::string* bytesRead) {
  std::string bytes;
  {
    FileErrorsKept errors(files);
    files.ReadRest(file, bytes);
    if (errors.first != 0) return FileResult<Ledger>::Failed(errors.first);
  }
  ParsedMonth parsed = ParseMonthFile(bytes);
  // NOT_A_MONTH_FILE is 0, so the caller has to test ok() and not the error number.
  if (!parsed.ledger) return FileResult<Ledger>::Failed(NOT_A_MONTH_FILE);
  if (bytesRead != nullptr) *bytesRead = std::move(bytes);
  return std::move(*parsed.ledger);
}

std::optional<Ledger> ReadMonthOnDisk(const std::filesystem::path& realFile) {
  std::string bytes;
  if (host_files::ReadPlainFile(realFile, bytes) != 0) return std::nullopt;
  return ParseMonthFile(bytes).ledger;
}
