/*
 * These tests pin down how ledger text is cut into items and how numbers are read, written and
 * rounded. Cut drives the two item cutters over one text, handing the position each returns to the
 * next, so a wrong end position also spoils the items after it. The remaining tests call their
 * functions directly with tables of input and expected result.
 */
#include "platform/text_items.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

// Cuts a list of items; "T" a text item, "N" a number item. Each result is the text or the
// number written with "%g", then the position reading goes on from.
std::vector<std::string> Cut(std::string_view text, std::string_view kinds) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  // Any letter other than T is read as a number item.
  for (char k : kinds) {
    if (k == 'T') {
      TextItemCut cut = CutTextItem(text, pos);
      out.push_back(cut.text + "@" + std::to_string(cut.next));
      pos = cut.next;
    } else {
      NumberItemCut cut = CutNumberItem(text, pos);
      // Six significant digits, the separator and a 64-bit position need well under 64 bytes, so
      // the result is not cut short.
      char value[64];
      std::snprintf(value, sizeof value, "%g@%zu", cut.value, cut.next);
      out.push_back(value);
      pos = cut.next;
    }
  }
  return out;
}

// Positions are byte offsets past the separator. The path in the first row fills bytes 0 to 7 and
// CR LF bytes 8 and 9, so reading goes on at 10. In the "1E3 x" row a blank alone ends the number,
// giving 4.
TEST(TextItems, ItemsEndAtTheirSeparatorsAndSkipThem) {
  struct Case {
    std::string_view text;
    std::string_view kinds;
    std::vector<std::string> expected;
  } cases[] = {
      {"C:\\BUCH\\\r\n 1 \r\n", "TN", {"C:\\BUCH\\@10", "1@15"}},
      {"Mai, 1994\r\n", "TT", {"Mai@4", "1994@11"}},  // one comma ends, blanks skipped
      {"a,,b", "TTT", {"a@2", "@3", "b@4"}},
      {"\"Haus, Hof\"  \r\nweiter", "TT", {"Haus, Hof@15", "weiter@21"}},
      {"\"offen", "T", {"offen@6"}},  // no closing quote: the rest
      {"\"\"", "T", {"@2"}},
      {"ei\nns\r\n", "T", {"eins@7"}},  // LF inside an unquoted item dropped
      {"\t\n  -80 \r\n 725,12.5e1,abc", "NNNN", {"-80@10", "725@15", "125@22", "0@25"}},
      {"1E3 x\r\n.5", "NTN", {"1000@4", "x@7", "0.5@9"}},
      {"\r\n", "N", {"0@2"}},
      {"", "TN", {"@0", "0@0"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Cut(c.text, c.kinds), c.expected) << c.text;
}

// Reading stops at the first character that cannot continue a decimal number, so "0x1A" gives 0
// and "1e" gives 1.
TEST(TextItems, LeadingNumberTakesOnlyADecimalStart) {
  struct Case {
    std::string_view item;
    double value;
  } cases[] = {
      {"12.50DM", 12.5}, {"+7", 7},
      {"-.5", -0.5},     {"5.", 5},
      {"1e", 1},         {"1e+2", 100},
      {"2E-1x", 0.2},    {".", 0},
      {"-", 0},          {"0x1A", 0},
      {"inf", 0},        {"nan", 0},
      {"1e-999", 0},     {"99999999999999999999", 1e20},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(LeadingNumber(c.item), c.value) << c.item;
  // Overflow gives a signed infinity, compared exactly.
  EXPECT_EQ(LeadingNumber("1e999"), HUGE_VAL);
  EXPECT_EQ(LeadingNumber("-1e999"), -HUGE_VAL);
}

TEST(TextItems, OnlyATextWithoutAnyCrTakesLfAsItsLineEnd) {
  const std::pair<std::string, std::string> cases[] = {
      {"a\nb\n\n", "a\r\nb\r\n\r\n"},
      {"\n", "\r\n"},
      {"ohne Ende", "ohne Ende"},
      {"", ""},
      {"a\r\nb\nc\r\n", "a\r\nb\nc\r\n"},  // one CR anywhere: every byte stays
      {"a\rb\n", "a\rb\n"},
  };
  for (const auto& [text, read] : cases) EXPECT_EQ(WithCrLineEnds(text), read) << text;
}

// The smallest int64_t has no positive counterpart in its type, so its digits cannot come from
// plain negation.
TEST(TextItems, NumberItemsHaveASignPlaceAndATrailingBlank) {
  EXPECT_EQ(NumberItem(0), " 0 ");
  EXPECT_EQ(NumberItem(725), " 725 ");
  EXPECT_EQ(NumberItem(-80), "-80 ");
  EXPECT_EQ(NumberItem(std::numeric_limits<int64_t>::min()), "-9223372036854775808 ");
}

// Rounding comes before the range check: 10.5 becomes 10 and fits, 10.6 becomes 11 and gives no
// value.
TEST(TextItems, RoundingHalvesGoesToTheEvenNeighbourWithinRange) {
  EXPECT_EQ(RoundToRange(2.5, 0, 10), 2);
  EXPECT_EQ(RoundToRange(3.5, 0, 10), 4);
  EXPECT_EQ(RoundToRange(-0.5, -1, 1), 0);
  EXPECT_EQ(RoundToRange(10.4, 0, 10), 10);
  EXPECT_EQ(RoundToRange(10.5, 0, 10), 10);
  EXPECT_EQ(RoundToRange(10.6, 0, 10), std::nullopt);
  EXPECT_EQ(RoundToRange(-0.6, 0, 10), std::nullopt);
  EXPECT_EQ(RoundToRange(HUGE_VAL, 0, 10), std::nullopt);
  EXPECT_EQ(RoundToRange(std::nan(""), 0, 10), std::nullopt);
}

}  // namespace
