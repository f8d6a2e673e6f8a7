/*
 * Writes whole numbers through "#" masks and reads digits back out of typed fields. ParseMask
 * measures the mask, FormatMask builds the number and pads it to that width, and the trimmed and
 * German forms are made from its result. The arithmetic is in integers throughout, so cents are
 * never rounded.
 */
#include "ledger/number_format.h"

#include <algorithm>
#include <cstdlib>

namespace {

struct MaskShape {
  size_t width = 0;  // characters of the "#", "," and "." part
  int decimals = 0;
  bool hasPoint = false;
  bool separators = false;
};

// Stops at the first character that cannot belong to the number, also a second "." or a "," after
// the point. "######,.##" gives width 10, 2 decimals and separators.
MaskShape ParseMask(std::string_view mask) {
  MaskShape shape;
  size_t i = 0;
  for (; i < mask.size(); ++i) {
    const char c = mask[i];
    if (c == '#') {
      if (shape.hasPoint) ++shape.decimals;
    } else if (c == ',' && !shape.hasPoint) {
      shape.separators = true;
    } else if (c == '.' && !shape.hasPoint) {
      shape.hasPoint = true;
    } else {
      break;
    }
  }
  shape.width = i;
  return shape;
}

}  // namespace

std::string FormatMask(std::string_view mask, int64_t value) {
  const MaskShape shape = ParseMask(mask);
  const bool negative = value < 0;
  // Magnitude in unsigned arithmetic so that the most negative value has one too.
  const uint64_t magnitude =
      negative ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  uint64_t scale = 1;
  for (int i = 0; i < shape.decimals; ++i) scale *= 10;

  std::string digits = std::to_string(magnitude / scale);
  if (shape.separators) {
    std::string grouped;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
      // A comma goes where a multiple of three digits remains: "1234" gets it before i = 1, giving
      // "1,234".
      if (i > 0 && (n - i) % 3 == 0) grouped += ',';
      grouped += digits[i];
    }
    digits = std::move(grouped);
  }

  std::string body = negative ? "-" : "";
  body += digits;
  if (shape.hasPoint) {
    body += '.';
    if (shape.decimals > 0) {
      const std::string fraction = std::to_string(magnitude % scale);
      // The remainder loses its leading zeros: -5 with two decimals leaves "5", padded to "05", so
      // the body is "-0.05".
      body.append(static_cast<size_t>(shape.decimals) - fraction.size(), '0');
      body += fraction;
    }
  }

  std::string out;
  if (body.size() < shape.width) out.assign(shape.width - body.size(), ' ');
  out += body;
  out += mask.substr(shape.width);
  return out;
}

std::string FormatMaskTrimmed(std::string_view mask, int64_t value) {
  const std::string text = FormatMask(mask, value);
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string{} : text.substr(first);
}

int64_t LeadingDigitsValue(std::string_view text) {
  int64_t value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') break;
    value = std::min<int64_t>(value * 10 + (ch - '0'), 1'000'000'000'000);
  }
  return value;
}

// "1.234,56" gives 123456. The cap is applied after each digit, so a long field cannot overflow
// and stays at the cap.
int64_t AllDigitsValue(std::string_view text) {
  int64_t value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') continue;
    value = value * 10 + (ch - '0');
    if (value > 999999999) value = 999999999;
  }
  return value;
}

std::string GermanAmount(int64_t cents) {
  // The masks group with "," and mark the decimals with ".": the other way round.
  std::string text = FormatMaskTrimmed("#,.##", cents);
  // Both signs are exchanged in one pass; two replacements in turn would turn all of them into the
  // same sign.
  for (char& c : text) c = c == ',' ? '.' : c == '.' ? ',' : c;
  return text;
}
