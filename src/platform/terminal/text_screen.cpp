/*
 * Holds the cells in memory, addressed from 1 by callers and from 0 in the array; At and Put check
 * the bounds, so Write and the UTF-8 output need no checks of their own.
 */
#include "platform/terminal/text_screen.h"

#include "platform/cp437.h"

Cell TextScreen::At(int row, int col) const {
  if (row < 1 || row > SCREEN_ROWS || col < 1 || col > SCREEN_COLS) return Cell{' ', 0x07};
  return rows_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)];
}

void TextScreen::Put(int row, int col, Cell cell) {
  if (row < 1 || row > SCREEN_ROWS || col < 1 || col > SCREEN_COLS) return;
  rows_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)] = cell;
}

void TextScreen::Write(std::string_view bytes) {
  for (unsigned char b : bytes) {
    Put(cursorRow, cursorCol, Cell{b, currentAttr});
    ++cursorCol;
  }
  // Writing two bytes at column 80 stores the first, drops the second and reaches 82, which is
  // pulled back to 81.
  if (cursorCol > SCREEN_COLS + 1) cursorCol = SCREEN_COLS + 1;
}

void TextScreen::Clear() {
  for (auto& row : rows_) row.fill(Cell{' ', currentAttr});
}

std::string TextScreen::RowUtf8(int row) const {
  std::string out;
  for (int c = 1; c <= SCREEN_COLS; ++c) out += cp437::GlyphUtf8(At(row, c).ch);
  return out;
}

std::string TextScreen::Utf8() const {
  std::string out;
  for (int r = 1; r <= SCREEN_ROWS; ++r) {
    out += RowUtf8(r);
    out += '\n';
  }
  return out;
}
