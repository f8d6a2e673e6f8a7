/*
 * Formats amounts, numbers and code page 437 text onto the end of a caller's string. The UTF-8
 * form of each of the 256 byte values is worked out at compile time, so converting text is only a
 * lookup and a copy. The append functions don't clear the buffer; a caller that reuses one has to.
 */
#include "books/output_text.h"

#include <array>
#include <charconv>

#include "platform/cp437.h"

namespace {

struct Utf8Glyphs {
  std::array<std::array<char, 4>, 256> bytes{};
  std::array<unsigned char, 256> length{};
};

// Three bytes are the longest form built here, so the table's code points must lie below 0x10000.
// U+00FC, for example, splits into C3 BC.
constexpr Utf8Glyphs MakeGlyphs() {
  Utf8Glyphs g;
  for (std::size_t b = 0; b < 256; ++b) {
    char32_t cp = cp437::TO_UNICODE[b];
    auto& out = g.bytes[b];
    if (cp < 0x80) {
      out[0] = static_cast<char>(cp);
      g.length[b] = 1;
    } else if (cp < 0x800) {
      out[0] = static_cast<char>(0xC0 | (cp >> 6));
      out[1] = static_cast<char>(0x80 | (cp & 0x3F));
      g.length[b] = 2;
    } else {
      out[0] = static_cast<char>(0xE0 | (cp >> 12));
      out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out[2] = static_cast<char>(0x80 | (cp & 0x3F));
      g.length[b] = 3;
    }
  }
  return g;
}

constexpr Utf8Glyphs GLYPHS = MakeGlyphs();

}  // namespace

void AppendAmount(std::string& out, int64_t cents, char decimalMark) {
  // Unsigned, so that the smallest 64-bit value has a magnitude too.
  uint64_t magnitude = cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  // Made up on the stack and appended once: the exports write three amounts a line.
  char text[32];
  char* end = text;
  if (cents < 0) *end++ = '-';
  // The sign is written apart because whole units can be zero: -5 cents becomes "-", "0", the
  // mark, "05". The longest result has 21 characters, so the buffer suffices.
  end = std::to_chars(end, text + sizeof text, magnitude / 100).ptr;
  *end++ = decimalMark;
  *end++ = static_cast<char>('0' + magnitude % 100 / 10);
  *end++ = static_cast<char>('0' + magnitude % 10);
  out.append(text, end);
}

void AppendNumber(std::string& out, int64_t n) {
  char text[24];
  out.append(text, std::to_chars(text, text + sizeof text, n).ptr);
}

std::string AmountText(int64_t cents, char decimalMark) {
  std::string out;
  AppendAmount(out, cents, decimalMark);
  return out;
}

void AppendUtf8(std::string& out, std::string_view cp437, Controls controls) {
  std::size_t i = 0;
  while (i < cp437.size()) {
    // Plain ASCII goes over in runs.
    std::size_t run = i;
    while (run < cp437.size() && static_cast<unsigned char>(cp437[run]) >= 0x20 &&
           static_cast<unsigned char>(cp437[run]) < 0x7F) {
      ++run;
    }
    // The run is empty when two special bytes follow each other; nothing is appended then, and the
    // byte at run is handled alone below.
    out.append(cp437, i, run - i);
    if (run == cp437.size()) break;
    const auto b = static_cast<unsigned char>(cp437[run]);
    if ((b < 0x20 || b == 0x7F) && controls == Controls::Kept) {
      out += static_cast<char>(b);
    } else {
      out.append(GLYPHS.bytes[b].data(), GLYPHS.length[b]);
    }
    i = run + 1;
  }
}

std::string Collapsed(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Drops a blank at the start or after another blank, so at most one is left at the end to
    // remove. Tabs and line breaks stay.
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}
