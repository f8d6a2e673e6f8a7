// Code page 437 text in Windows-1252, the character set of the booking batch. A byte goes over
// as the glyph the PC shows for it ("§" for 0x15, as German DOS typed it). A glyph that
// Windows-1252 lacks (box drawing, Greek, the faces of the control range) goes over as a stand-in
// from plain text, so that a month whose texts can no longer be changed still makes its batch.
#pragma once

#include <array>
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

// The stand-in for a code page 437 glyph that Windows-1252 lacks: box drawing as the lines a
// typewriter draws them with, blocks as "#", arrows and comparisons as the sign they point like,
// Greek as its Latin letter, everything else "?". One character for one, so a text keeps its
// length and the first 60 characters of the Buchungstext are the first 60 the user typed.
struct StandInRule {
  char32_t from, to;  // a range of code points
  char standIn;
};
inline constexpr std::array<StandInRule, 40> STAND_INS = {{
    {0x2500, 0x2500, '-'},    {0x2550, 0x2550, '-'},    {0x25AC, 0x25AC, '-'},  // ─ ═ ▬
    {0x2194, 0x2194, '-'},                                                      // ↔
    {0x2502, 0x2502, '|'},    {0x2551, 0x2551, '|'},    {0x2195, 0x2195, '|'},  // │ ║ ↕
    {0x21A8, 0x21A8, '|'},                                                      // ↨
    {0x2500, 0x257F, '+'},    {0x221F, 0x221F, '+'},  // the other frame pieces, ∟
    {0x2580, 0x2593, '#'},    {0x25A0, 0x25A0, '#'},  // blocks and shades, ■
    {0x25BA, 0x25BA, '>'},    {0x2192, 0x2192, '>'},    {0x2265, 0x2265, '>'},  // ► → ≥
    {0x25C4, 0x25C4, '<'},    {0x2190, 0x2190, '<'},    {0x2264, 0x2264, '<'},  // ◄ ← ≤
    {0x2191, 0x2191, '^'},    {0x25B2, 0x25B2, '^'},                            // ↑ ▲
    {0x2193, 0x2193, 'v'},    {0x25BC, 0x25BC, 'v'},                            // ↓ ▼
    {0x203C, 0x203C, '!'},    {0x2261, 0x2261, '='},    {0x2248, 0x2248, '~'},  // ‼ ≡ ≈
    {0x2219, 0x2219, '\xB7'}, {0x2310, 0x2310, '\xAC'},  // ∙ as the middle dot, ⌐ as the not sign
    {0x207F, 0x207F, 'n'},                               // ⁿ
    {0x03B1, 0x03B1, 'a'},    {0x0393, 0x0393, 'G'},    {0x03C0, 0x03C0, 'p'},  // α Γ π
    {0x03A3, 0x03A3, 'S'},    {0x03C3, 0x03C3, 's'},    {0x03C4, 0x03C4, 't'},  // Σ σ τ
    {0x03A6, 0x03A6, 'F'},    {0x0398, 0x0398, 'T'},    {0x03A9, 0x03A9, 'O'},  // Φ Θ Ω
    {0x03B4, 0x03B4, 'd'},    {0x03C6, 0x03C6, 'f'},    {0x03B5, 0x03B5, 'e'},  // δ φ ε
}};

constexpr char StandIn(char32_t cp) {
  // The first rule that holds the code point: the lines before the frames' range.
  for (const StandInRule& r : STAND_INS) {
    if (cp >= r.from && cp <= r.to) return r.standIn;
  }
  return '?';
}

constexpr std::array<int, 256> MakeFromCp437() {
  std::array<int, 256> table{};
  for (std::size_t b = 0; b < 256; ++b) table[b] = FromUnicode(cp437::TO_UNICODE[b]);
  return table;
}

// Windows-1252 byte for each code page 437 byte, -1 where there is none.
inline constexpr std::array<int, 256> FROM_CP437 = MakeFromCp437();

constexpr std::array<char, 256> MakeWrittenFromCp437() {
  std::array<char, 256> table{};
  for (std::size_t b = 0; b < 256; ++b) {
    table[b] =
        FROM_CP437[b] >= 0 ? static_cast<char>(FROM_CP437[b]) : StandIn(cp437::TO_UNICODE[b]);
  }
  return table;
}

// The byte the batch writes for each code page 437 byte: its own form or its stand-in.
inline constexpr std::array<char, 256> WRITTEN_FROM_CP437 = MakeWrittenFromCp437();

// Appends the text in Windows-1252, a stand-in for each byte without a form there. Returns
// whether every byte had its own form.
bool AppendFromCp437(std::string& out, std::string_view cp437Text);

}  // namespace windows1252
