#include "ledger/month_format.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"

namespace {

constexpr std::string_view HEADER = "H\r\n 1 \r\nMai\r\n1994\r\n 0 \r\n";
constexpr std::string_view GROUP = " 1 \r\n 1 \r\n 1 \r\nx\r\n";

// A refused file names the line where its fault shows: the item missing from a header cut
// short, the value too large for its field, the first booking group beyond the ledger.
TEST(ParseMonthFile, ARefusalNamesItsLineAndReason) {
  const std::string cutShort(std::string_view("Kopf unvollständig"_cp));
  const std::string tooLarge(std::string_view("Wert zu groß"_cp));
  std::string thousandGroups(HEADER);
  // One group too many: the refusal names the first line of that extra group, right after 5 + 4 *
  // MAX_BOOKINGS good lines.
  for (int i = 0; i < MAX_BOOKINGS + 1; ++i) thousandGroups += GROUP;
  struct Case {
    const char* what;
    std::string bytes;
    // For a header cut short this is the line after the last one present: three lines give 4, with
    // CR LF or LF alone.
    int line;
    std::string reason;
  } cases[] = {
      {"empty file", "", 1, cutShort},
      {"account only", "H\r\n", 2, cutShort},
      {"no year", "H\r\n 1 \r\nMai\r\n", 4, cutShort},
      {"no year, LF line ends", "H\n 1 \nMai\n", 4, cutShort},
      {"cut short by 0x1A", "H\r\n\x1A 1 \r\nMai\r\n1994\r\n 0 \r\n", 2, cutShort},
      {"page beyond 16 bits", "H\r\n-32769 \r\nMai\r\n1994\r\n 0 \r\n", 2, tooLarge},
      {"opening balance beyond 32 bits", "H\r\n 1 \r\nMai\r\n1994\r\n 3000000000 \r\n", 5,
       tooLarge},
      {"amount beyond 32 bits", std::string(HEADER) + " 3000000000 \r\n 0 \r\n 1 \r\nx\r\n", 6,
       tooLarge},
      {"day beyond 16 bits", std::string(HEADER) + " 1 \r\n 1 \r\n 40000 \r\nx\r\n", 8, tooLarge},
      {"balance of the second booking",
       std::string(HEADER) + std::string(GROUP) + " 1 \r\n 9999999999 \r\n 1 \r\nx\r\n", 11,
       tooLarge},
      {"1000 groups", thousandGroups, 5 + 4 * MAX_BOOKINGS + 1, "zu viele Buchungen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ParsedMonth parsed = ParseMonthFile(c.bytes);
    EXPECT_FALSE(parsed.ledger.has_value());
    EXPECT_EQ(parsed.error.line, c.line);
    EXPECT_EQ(parsed.error.reason, c.reason);
  }
}

TEST(ParseMonthFile, AcceptedFileHasNoError) {
  const ParsedMonth parsed = ParseMonthFile(std::string(HEADER) + std::string(GROUP));
  ASSERT_TRUE(parsed.ledger.has_value());
  EXPECT_EQ(parsed.ledger->bookingCount(), 1);
  EXPECT_EQ(parsed.error.line, 0);
  EXPECT_EQ(parsed.error.reason, "");
}

}  // namespace
