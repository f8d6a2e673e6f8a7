// Golden screens: a whole screen written out as text, and its colours as a map beside it, so a
// test can compare both with raw strings that read like the screen itself.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/terminal/text_screen.h"

// The screen as 25 lines of text, trailing blanks dropped, each ended by a newline.
inline std::string ScreenLines(const TextScreen& t) {
  std::string out;
  for (int r = 1; r <= SCREEN_ROWS; ++r) {
    std::string row = t.RowUtf8(r);
    row.erase(row.find_last_not_of(' ') + 1);
    out += row + "\n";
  }
  return out;
}

// One letter for each attribute a golden attribute map shows.
using AttributeLegend = std::initializer_list<std::pair<char, std::uint8_t>>;

// The attributes of the screen as 25 lines of 80 letters, each ended by a newline: every cell
// the letter the legend gives its attribute, '?' where the legend has none.
inline std::string AttributeLines(const TextScreen& t, AttributeLegend legend) {
  std::string out;
  for (int r = 1; r <= SCREEN_ROWS; ++r) {
    for (int c = 1; c <= SCREEN_COLS; ++c) {
      char letter = '?';
      for (const auto& [l, attr] : legend)
        if (attr == t.At(r, c).attr) letter = l;
      out += letter;
    }
    out += '\n';
  }
  return out;
}
