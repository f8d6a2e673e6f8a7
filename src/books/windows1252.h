// Code page 437 text in Windows-1252, the character set of the booking batch. A byte goes over
// as the glyph the PC shows for it ("§" for 0x15, as German DOS typed it); a glyph that
// Windows-1252 lacks (box drawing, Greek, the faces of the control range) has no form there.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cp437.h"

namespace windows1252 {

// The Windows-1252 byte of a code point, or -1.
constexpr int FromUnicode(char32_t cp) {
  if ((cp >= 0x20 && cp < 0x7F) || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  // 0x80 to 0x9F: the printable characters Windows-1252 puts where Latin-1 has controls.
  constexpr std::array<char32_t, 32> HIGH = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  for (std::size_t i = 0; i < HIGH.size(); ++i) {
    if (HIGH[i] != 0 && HIGH[i] == cp) return static_cast<int>(0x80 + i);
  }
  return -1;
}

constexpr std::array<int, 256> MakeFromCp437() {
  std::array<int, 256> table{};
  for (std::size_t b = 0; b < 256; ++b) table[b] = FromUnicode(cp437::TO_UNICODE[b]);
  return table;
}

// Windows-1252 byte for each code page 437 byte, -1 where there is none.
inline constexpr std::array<int, 256> FROM_CP437 = MakeFromCp437();

// Appends the text in Windows-1252. Returns the first byte without a form (nothing is
// appended then), or nullopt when all of it went over.
std::optional<unsigned char> AppendFromCp437(std::string& out, std::string_view cp437Text);

}  // namespace windows1252
