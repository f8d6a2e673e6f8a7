/*
 * Walks through separated items by position and converts numbers to and from their text form. Both
 * cutting functions skip leading separators, take the item and let FinishItem step over what
 * follows, so the returned next can serve as pos for the following item. A number item gets its
 * value from LeadingNumber as a double, which RoundToRange can turn into an integer. In the other
 * direction NumberItem is a string wrapper around WriteNumberItem.
 */
#include "platform/text_items.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace {

bool IsLeadingSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

std::size_t SkipLeading(std::string_view text, std::size_t pos) {
  while (pos < text.size() && IsLeadingSeparator(text[pos])) ++pos;
  return pos;
}

// Skips the separators after an item: blanks, tabs and LF, then one comma or one CR with the LF
// after it.
std::size_t FinishItem(std::string_view text, std::size_t pos) {
  pos = SkipLeading(text, pos);
  // Just one comma is taken, so an empty item between two commas survives: "1,,2" read as numbers
  // gives 1, 0, 2.
  if (pos < text.size() && text[pos] == ',') {
    ++pos;
  } else if (pos < text.size() && text[pos] == '\r') {
    ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
  }
  return pos;
}

}  // namespace

TextItemCut CutTextItem(std::string_view text, std::size_t pos) {
  TextItemCut cut;
  pos = SkipLeading(text, pos);
  if (pos < text.size() && text[pos] == '"') {
    std::size_t close = text.find('"', pos + 1);
    if (close == std::string_view::npos) close = text.size();
    cut.text.assign(text.substr(pos + 1, close - pos - 1));
    // Without a closing quote, close is already the text size and close + 1 would point past the
    // end; the minimum holds pos at the end.
    pos = std::min(close + 1, text.size());
  } else {
    // Blanks and tabs do not end an unquoted item, so "ab ,c" gives "ab " with its trailing blank.
    while (pos < text.size() && text[pos] != ',' && text[pos] != '\r') {
      if (text[pos] != '\n') cut.text += text[pos];
      ++pos;
    }
  }
  cut.next = FinishItem(text, pos);
  return cut;
}

NumberItemCut CutNumberItem(std::string_view text, std::size_t pos) {
  pos = SkipLeading(text, pos);
  std::size_t start = pos;
  while (pos < text.size()) {
    char c = text[pos];
    if (c == ' ' || c == ',' || c == '\r' || c == '\t' || c == '\n') break;
    ++pos;
  }
  NumberItemCut cut;
  cut.value = LeadingNumber(text.substr(start, pos - start));
  cut.next = FinishItem(text, pos);
  return cut;
}

std::string WithCrLineEnds(std::string text) {
  if (text.find('\r') != std::string::npos) return text;
  const auto lineEnds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  if (lineEnds == 0) return text;
  std::string out;
  out.reserve(text.size() + lineEnds);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

double LeadingNumber(std::string_view s) {
  std::size_t i = 0;
  bool negative = false;
  // The sign is consumed here and applied to the finished value at the end, so the text handed to
  // from_chars starts after it.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::size_t start = i;
  auto digits = [&] {
    std::size_t from = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i - from;
  };
  std::size_t whole = digits();
  std::size_t frac = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    frac = digits();
    if (whole == 0 && frac == 0) return 0;
  }
  if (whole == 0 && frac == 0) return 0;
  std::size_t end = i;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    std::size_t k = j;
    while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k;
    // The exponent counts only when it has digits; otherwise end stays before the letter, and "5e"
    // or "5e+" reads as 5.
    if (k > j) end = k;
  }
  std::string text(s.substr(start, end - start));
  // The text is brought into a plain form before parsing: ".5e+3" becomes "0.5e3" and gives 500.
  if (!text.empty() && text[0] == '.') text.insert(text.begin(), '0');
  if (text.find('+') != std::string::npos) text.erase(text.find('+'), 1);
  double value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars leaves value unchanged when the number is out of range, so the sign of the exponent
  // decides: 1e-999 gives 0, 1e999 gives HUGE_VAL.
  if (ec == std::errc::result_out_of_range) {
    // Beyond the range of a double: huge stays huge, tiny becomes 0.
    bool tiny =
        text.find_first_of("eE") != std::string::npos && text[text.find_first_of("eE") + 1] == '-';
    value = tiny ? 0.0 : HUGE_VAL;
  }
  return negative ? -value : value;
}

std::string NumberItem(int64_t value) {
  // The longest result takes 21 characters: a sign, the 19 digits of INT64_MIN and the blank.
  std::array<char, 22> item{};
  return std::string(item.data(), WriteNumberItem(item.data(), item.data() + item.size(), value));
}

char* WriteNumberItem(char* at, char* end, int64_t value) {
  // Sign place, digits, one blank. The magnitude is taken unsigned so INT64_MIN writes too.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  *at++ = value < 0 ? '-' : ' ';
  // Stopping at end - 1 reserves the place of the trailing blank. The value -42 is written as "-42
  // " and 7 as " 7 ".
  at = std::to_chars(at, end - 1, magnitude).ptr;
  *at++ = ' ';
  return at;
}

std::optional<int64_t> RoundToRange(double value, int64_t lo, int64_t hi) {
  if (!std::isfinite(value)) return std::nullopt;
  // nearbyint under the default rounding mode rounds halves to the even neighbour.
  double rounded = std::nearbyint(value);
  // The rounded value is what must fit: with hi at 2, an input of 2.5 becomes 2 and is accepted,
  // while 2.6 becomes 3 and is refused.
  if (rounded < static_cast<double>(lo) || rounded > static_cast<double>(hi)) return std::nullopt;
  return static_cast<int64_t>(rounded);
}
