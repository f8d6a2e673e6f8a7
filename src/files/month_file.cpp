/*
 * Loads a month into the ledger and builds DOS file names and paths.
 */
#include "files/month_file.h"

#include "ledger/month_format.h"

bool LoadLedger(FileAccess io, Ledger& ledger, int file, std::string* bytesRead) {
  io.fileErrorFlag = 0;
  std::string bytes;
  io.files.ReadRest(file, bytes);
  if (io.fileErrorFlag != 0) {
    ledger = Ledger{};
    return false;
  }
  ParsedMonth parsed = ParseMonthFile(bytes);
  // Bytes that do not parse leave an empty ledger, not the previous month; bytesRead still
  // receives them.
  ledger = parsed.ledger ? std::move(*parsed.ledger) : Ledger{};
  if (bytesRead != nullptr) *bytesRead = std::move(bytes);
  return parsed.ledger.has_value();
}

// Only a first dot at an index below cutWithin is cut: with 9, "MAI.SAL" and "LOG" give "MAI.LOG".
std::string WithExtension(const std::string& name, int cutWithin, const std::string& extension) {
  const size_t dot = name.find('.');
  std::string base =
      dot != std::string::npos && dot < static_cast<size_t>(cutWithin) ? name.substr(0, dot) : name;
  if (extension.empty() || extension[0] != '.') base += '.';
  return base + extension;
}

std::string PathInDirectory(const std::string& directory, const std::string& name) {
  if (directory.empty() || directory.back() == '\\' || directory.back() == ':')
    return directory + name;
  return directory + "\\" + name;
}
