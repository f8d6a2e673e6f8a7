// Feeds arbitrary bytes to the month file reader. A file is either refused with the ledger left
// empty, or loaded into a ledger whose counts stay in range and whose unused slots are empty;
// a loaded month with plain header texts writes and loads back unchanged.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/month_file.h"
#include "fuzz_support.h"
#include "shell/program.h"

namespace {

namespace fs = std::filesystem;

void Fail(const char* what) {
  std::fprintf(stderr, "month file check failed: %s\n", what);
  std::abort();
}

const fs::path& Root() {
  static const fs::path root = [] {
    fs::path dir = fs::temp_directory_path() / ("saldimora-month-fuzz-" + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir;
  }();
  return root;
}

bool Load(Program& p, const std::string& name) {
  p.fileErrorFlag = 0;
  const int file = p.files().OpenForReading(name);
  if (file == 0) Fail("month file cannot be opened");
  ClearBookings(p.ledger);
  const bool ok = LoadLedger(p.fileAccess(), p.ledger, file);
  p.files().Close(file);
  return ok;
}

// Texts the item reader gives back as written: no separators, quotes or blanks to trim.
bool PlainItem(const std::string& text) {
  if (text.empty()) return false;
  for (unsigned char ch : text)
    if (ch <= ' ' || ch == ',' || ch == '"' || ch == 0x1A || ch == 0x7F) return false;
  return true;
}

void CheckLedger(const Ledger& l) {
  if (l.bookingCount < 0 || l.bookingCount > MAX_BOOKINGS) Fail("booking count");
  for (int i = l.bookingCount + 1; i <= MAX_BOOKINGS; ++i) {
    const auto s = static_cast<size_t>(i);
    if (l.amounts[s] != 0 || l.balances[s] != 0 || l.days[s] != 0 || !l.texts[s].empty())
      Fail("slot beyond the month not empty");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ProgramOnDrive<> run(Root());  // no keys: reading a file must not wait
  Program& p = *run.program;

  std::ofstream(Root() / "IN.SAL", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!Load(p, "IN.SAL")) {
    const Ledger& l = p.ledger;
    if (l.bookingCount != 0 || !l.accountName.empty() || l.openingBalance() != 0)
      Fail("refused file half loaded");
    CheckLedger(l);
    return 0;
  }
  CheckLedger(p.ledger);
  if (!PlainItem(p.ledger.monthName) || !PlainItem(p.ledger.year)) return 0;

  const Ledger loaded = p.ledger;
  std::ofstream(Root() / "OUT.SAL", std::ios::binary | std::ios::trunc) << MonthFileBytes(p.ledger);
  if (!Load(p, "OUT.SAL")) Fail("written month refused");
  const Ledger& l = p.ledger;
  if (l.accountName != loaded.accountName || l.firstPage != loaded.firstPage ||
      l.monthName != loaded.monthName || l.year != loaded.year ||
      l.openingBalance() != loaded.openingBalance() || l.bookingCount != loaded.bookingCount ||
      l.amounts != loaded.amounts || l.balances != loaded.balances || l.days != loaded.days ||
      l.texts != loaded.texts)
    Fail("written month loads back different");
  return 0;
}
