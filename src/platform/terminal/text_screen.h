// The 25 x 80 text screen as the PC text buffer held it: per cell a code page 437 character
// byte and an attribute byte, plus the cursor. Every output of the program writes here; the
// terminal console only shows it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLS = 80;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Attribute byte from DOS colours: foreground 0-15 (+16 blinks), background 0-7 (8-15 act as 0-7).
constexpr std::uint8_t MakeAttribute(int fg, int bg) {
  int attr = ((bg & 7) << 4) | (fg & 15);
  if (fg >= 16) attr |= 0x80;
  return static_cast<std::uint8_t>(attr);
}

class TextScreen {
 public:
  using Row = std::array<Cell, SCREEN_COLS>;

  // 1-based row and column; out-of-range positions read as a blank and ignore writes.
  Cell At(int row, int col) const;
  void Put(int row, int col, Cell cell);
  Row& RowCells(int row) { return rows_[static_cast<std::size_t>(row - 1)]; }
  const Row& RowCells(int row) const { return rows_[static_cast<std::size_t>(row - 1)]; }

  // Writes bytes from the cursor in the current attribute, moving the cursor; clipped at
  // column 80, never wraps or scrolls.
  void Write(std::string_view bytes);
  void Clear();  // every cell a blank in the current attribute

  int cursorRow = 1;
  int cursorCol = 1;
  bool cursorVisible = false;
  std::uint8_t currentAttr = 0x07;

  // For tests and tools: one row as UTF-8 text, and the whole screen as 25 such lines.
  std::string RowUtf8(int row) const;
  std::string Utf8() const;

  friend bool operator==(const TextScreen&, const TextScreen&) = default;

 private:
  std::array<Row, SCREEN_ROWS> rows_{};
};
