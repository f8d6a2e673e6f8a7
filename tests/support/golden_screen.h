// Golden screens: a whole screen written out as text, so a test can compare it with a raw
// string that reads like the screen itself.
#pragma once

#include <string>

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
