// Text output and key waiting: printing into the screen model at a position, centring, and
// waiting for one of a list of keys.
#include <algorithm>
#include <string>

#include "screen/screen.h"

namespace {

// Floor division, so that centring stays right for texts wider than their range.
int FloorDiv2(int v) {
  return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

}  // namespace

void Screen::SetColours(int fg, int bg) {
  text.currentAttr = MakeAttribute(fg, bg);
}

void Screen::ClearScreen() {
  text.Clear();
  text.cursorRow = 1;
  text.cursorCol = 1;
  text.cursorVisible = false;
}

void Screen::MoveCursor(int row, int col) {
  text.cursorRow = row;
  text.cursorCol = col;
}

void Screen::PrintAt(int row, int col, std::string_view bytes, int fg, int bg) {
  SetColours(fg, bg);
  MoveCursor(row, col);
  text.cursorVisible = false;
  text.Write(bytes);
}

void Screen::PrintCentred(int row, int leftCol, int rightCol, std::string_view bytes, int fg,
                          int bg) {
  // Start column (span - n) / 2 + leftCol, halves rounded to the even neighbour.
  int twice = rightCol - leftCol + 1 - static_cast<int>(bytes.size()) + 2 * leftCol;
  int col = FloorDiv2(twice);
  if (twice % 2 != 0 && col % 2 != 0) ++col;
  PrintAt(row, col, bytes, fg, bg);
}

std::uint8_t Screen::ReadScreenChar(int row, int col) const {
  return text.At(row, col).ch;
}

KeyCode Screen::PollKey() {
  return console.PollKey();
}

KeyCode Screen::ReadKey() {
  return console.WaitForKey(text);
}

void Screen::DiscardTypedAhead() {
  while (!console.PollKey().empty()) {
  }
}

int FindKey(std::string_view keyList, std::string_view key) {
  if (key.empty()) return 0;
  for (std::size_t pos = 0; pos < keyList.size();) {
    std::size_t len = keyList[pos] == '\0' && pos + 1 < keyList.size() ? 2 : 1;
    if (keyList.substr(pos, len) == key) return static_cast<int>(pos) + 1;
    pos += len;
  }
  return 0;
}

int Screen::WaitKey(std::string_view allowed) {
  for (;;) {
    int choice = FindKey(allowed, ReadKey());
    if (choice > 0) return choice;
  }
}

void Screen::Beep() {
  console.Beep();
}
