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
  ledger = parsed.ledger ? std::move(*parsed.ledger) : Ledger{};
  if (bytesRead != nullptr) *bytesRead = std::move(bytes);
  return parsed.ledger.has_value();
}
