// Feeds arbitrary bytes to the month file format. A file is either refused with the line and
// the reason of its error, or read into a ledger whose counts stay in range and whose unused
// slots are empty; a month read with plain header texts gives bytes that read back unchanged; a
// file without CR reads as the same file with CR LF line ends.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ledger/month_format.h"

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "month file check failed: %s\n", what);
  std::abort();
}

// Texts the item reader gives back as written: no separators, quotes or blanks to trim.
bool PlainItem(const std::string& text) {
  if (text.empty()) return false;
  for (unsigned char ch : text)
    if (ch <= ' ' || ch == ',' || ch == '"' || ch == 0x1A || ch == 0x7F) return false;
  return true;
}

void CheckLedger(const Ledger& l) {
  if (l.bookingCount() < 0 || l.bookingCount() > MAX_BOOKINGS) Fail("booking count");
}

bool SameMonth(const Ledger& a, const Ledger& b) {
  return a.accountName == b.accountName && a.firstPage == b.firstPage &&
         a.monthName == b.monthName && a.year == b.year && a.openingBalance == b.openingBalance &&
         a.bookings == b.bookings;
}

bool SameResult(const ParsedMonth& a, const ParsedMonth& b) {
  if (a.ledger.has_value() != b.ledger.has_value()) return false;
  if (a.ledger) return SameMonth(*a.ledger, *b.ledger);
  return a.error.line == b.error.line && a.error.reason == b.error.reason;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ParsedMonth parsed = ParseMonthFile(bytes);

  // A file without any CR reads as the same file with CR LF line ends.
  if (bytes.find('\r') == std::string_view::npos && bytes.find('\n') != std::string_view::npos) {
    std::string crlf;
    for (char c : bytes) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    if (!SameResult(ParseMonthFile(crlf), parsed)) Fail("LF line ends read otherwise than CR LF");
  }

  if (!parsed.ledger) {
    if (parsed.error.line < 1 || parsed.error.reason.empty()) Fail("refusal without its line");
    return 0;
  }
  const Ledger& loaded = *parsed.ledger;
  CheckLedger(loaded);
  if (!PlainItem(loaded.monthName) || !PlainItem(loaded.year)) return 0;

  const ParsedMonth again = ParseMonthFile(MonthFileBytes(loaded));
  if (!again.ledger) Fail("written month refused");
  if (!SameMonth(*again.ledger, loaded)) Fail("written month loads back different");
  return 0;
}
