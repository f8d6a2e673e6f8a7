/*
 * Checks how whole numbers become text: FormatMask fills a mask of # signs and pads on the left,
 * FormatMaskTrimmed drops that padding, and GermanAmount writes cents with a decimal comma and
 * dots between thousands.
 */
#include "ledger/number_format.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/cp437.h"

namespace {

// With .## in the mask the value counts hundredths, and the mask's length is the least width.
// 100000 becomes 1,000.00, eight characters, so a ten-character mask puts two blanks in front. A
// value that needs more room widens the result and loses no digit.
TEST(NumberFormat, MasksInUse) {
  struct Case {
    const char* mask;
    int64_t value;
    const char* shown;
  };
  const Case cases[] = {
      {"######,.##", 0, "      0.00"},
      {"######,.##", -1, "     -0.01"},
      {"######,.##", 5, "      0.05"},
      {"######,.##", 99999999, "999,999.99"},
      {"######,.##", 100000, "  1,000.00"},
      {"######,.##", 99999, "    999.99"},
      {"#######,.##", -99999999, "-999,999.99"},
      {"#######,.##", 123456, "   1,234.56"},
      {"######.##", 100000050, "1000000.50"},  // too wide: shown in full
      {"######.##", 51, "     0.51"},
      {"#######.##", -123456789, "-1234567.89"},
      {"#### ", 12, "  12 "},
      {"####", 0, "   0"},
      {"##", 7, " 7"},
      {"###", 1234, "1234"},
      {"#########", -42, "      -42"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatMask(c.mask, c.value), c.shown) << c.mask << " " << c.value;
}

// The mask ends at the first character that can't belong to it; the full stop at the end of the
// sentence is plain text.
TEST(NumberFormat, TextAfterTheMaskIsCopiedAndTrimmedDropsBlanks) {
  EXPECT_EQ(FormatMask("######.## zu Groß werden würde."_cp, 1),
            "     0.01 zu Groß werden würde."_cp);
  EXPECT_EQ(FormatMaskTrimmed("######.## zu klein werden würde."_cp, 51),
            "0.51 zu klein werden würde."_cp);
  EXPECT_EQ(FormatMaskTrimmed("######,.##", -100000), "-1,000.00");
}

// INT64_MIN has no positive counterpart in 64 bits, so its digits can't be had by simply negating
// it.
TEST(NumberFormat, ExtremeValuesKeepEveryDigit) {
  EXPECT_EQ(FormatMask("#######,.##", INT64_MIN), "-92,233,720,368,547,758.08");
  EXPECT_EQ(FormatMask("##", INT32_MAX), "2147483647");
}

// The protocols and reports for German readers.
TEST(NumberFormat, AmountsAreGerman) {
  EXPECT_EQ(GermanAmount(0), "0,00");
  EXPECT_EQ(GermanAmount(-340), "-3,40");
  EXPECT_EQ(GermanAmount(99999999), "999.999,99");
}

TEST(NumberFormat, AmountsInGermanForm) {
  const std::pair<int64_t, const char*> cases[] = {{0, "0,00"},
                                                   {5, "0,05"},
                                                   {-5, "-0,05"},
                                                   {123456, "1.234,56"},
                                                   {-99999999, "-999.999,99"},
                                                   {2147483647, "21.474.836,47"}};
  // Below one unit the zeros are filled in and the sign stays in front: -5 gives -0,05.
  for (const auto& [cents, text] : cases) EXPECT_EQ(GermanAmount(cents), text);
}

}  // namespace
