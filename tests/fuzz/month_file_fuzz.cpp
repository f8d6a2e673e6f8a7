// Feeds arbitrary bytes to the month file reader. A file is either refused with the ledger left
// empty, or loaded into a ledger whose counts stay in range and whose unused slots are empty;
// a loaded month with plain header texts writes and loads back unchanged; a file without CR
// loads as the same file with CR LF line ends.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/month_file.h"
#include "ledger/month_format.h"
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

bool SameMonth(const Ledger& a, const Ledger& b) {
  return a.accountName == b.accountName && a.firstPage == b.firstPage &&
         a.monthName == b.monthName && a.year == b.year &&
         a.openingBalance() == b.openingBalance() && a.bookingCount == b.bookingCount &&
         a.amounts == b.amounts && a.balances == b.balances && a.days == b.days &&
         a.texts == b.texts;
}

void WriteFile(const std::string& name, std::string_view bytes) {
  std::ofstream(Root() / name, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ProgramOnDrive<> run(Root());  // no keys: reading a file must not wait
  Program& p = *run.program;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // A file without any CR reads as the same file with CR LF line ends.
  if (bytes.find('\r') == std::string_view::npos && bytes.find('\n') != std::string_view::npos) {
    std::string crlf;
    for (char c : bytes) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    WriteFile("LF.SAL", bytes);
    WriteFile("CRLF.SAL", crlf);
    const bool lfLoaded = Load(p, "LF.SAL");
    const Ledger lf = p.ledger;
    if (Load(p, "CRLF.SAL") != lfLoaded || !SameMonth(p.ledger, lf))
      Fail("LF line ends read otherwise than CR LF");
  }

  WriteFile("IN.SAL", bytes);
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
  if (!SameMonth(p.ledger, loaded)) Fail("written month loads back different");
  return 0;
}
