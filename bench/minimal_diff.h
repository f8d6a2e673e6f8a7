// What a good cell-diff renderer would send to bring a terminal from one screen to the next:
// the yardstick for the painter's bytes. Walks the changed cells in reading order and reaches
// each stretch of them the cheapest of the usual ways (an absolute cursor move, a relative move
// along or across the line, a carriage return, or overwriting the unchanged cells between with
// what they already show), and changes the colours only by the parameters that differ. It
// knows nothing of the painter; both are held to the same terminal.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "platform/cp437.h"
#include "platform/terminal/text_screen.h"

namespace bench {

class MinimalDiff {
 public:
  // The bytes from `shown` to `next`, the terminal's cursor and colours carried from the last
  // call (unknown at first); the cursor and its visibility at the end are not counted.
  std::size_t Bytes(const TextScreen& shown, const TextScreen& next) {
    std::size_t bytes = 0;
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
      for (int col = 1; col <= SCREEN_COLS; ++col) {
        const Cell cell = next.At(row, col);
        const Cell was = shown.At(row, col);
        if (cell.ch == was.ch && cell.attr == was.attr) continue;
        bytes += Reach(next, row, col);
        bytes += Colours(cell.attr);
        bytes += Glyph(cell.ch);
        col_ = col + 1;
        if (col_ > SCREEN_COLS) row_ = 0;  // waiting to wrap: not to be trusted
      }
    }
    return bytes;
  }

 private:
  static std::size_t Digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }
  static std::size_t Glyph(unsigned char ch) {
    static const std::array<std::size_t, 256> lengths = [] {
      std::array<std::size_t, 256> l{};
      for (int b = 0; b < 256; ++b)
        l[static_cast<std::size_t>(b)] = cp437::GlyphUtf8(static_cast<unsigned char>(b)).size();
      return l;
    }();
    return lengths[ch];
  }
  // ESC [ n X for a relative move of n (n = 1 leaves the number out).
  static std::size_t Relative(int n) { return n == 1 ? 3 : 3 + Digits(n); }

  std::size_t Reach(const TextScreen& next, int row, int col) {
    if (row == row_ && col == col_) return 0;
    // ESC [ r ; c H, with ";c" left out in column 1 and "r" in row 1 as well.
    std::size_t best = col == 1 ? (row == 1 ? 3 : 3 + Digits(row)) : 4 + Digits(row) + Digits(col);
    if (row_ != 0) {
      if (col == 1)
        best = std::min<std::size_t>(best, 1 + (row == row_ ? 0 : Relative(std::abs(row - row_))));
      std::size_t across = row == row_ ? 0 : Relative(std::abs(row - row_));
      if (col != col_) across += Relative(std::abs(col - col_));
      best = std::min(best, across);
      if (row == row_ && col > col_) {
        // Overwriting the cells between with what they show, in their own colours.
        std::size_t over = 0;
        int attr = attr_;
        for (int c = col_; c < col; ++c) {
          const Cell between = next.At(row, c);
          if (between.attr != attr) over += SgrBytes(attr, between.attr);
          attr = between.attr;
          over += Glyph(between.ch);
        }
        if (over < best) {
          best = over;
          attr_ = attr;
        }
      }
    }
    row_ = row;
    col_ = col;
    return best;
  }

  std::size_t Colours(int attr) {
    std::size_t bytes = attr == attr_ ? 0 : SgrBytes(attr_, attr);
    attr_ = attr;
    return bytes;
  }

  // ESC [ ... m with the parameters that change: foreground (30-37, 90-97), background
  // (40-47), blink on; blink off or from unknown colours starts with 0.
  static std::size_t SgrBytes(int from, int to) {
    auto fg = [](int a) { return a & 15; };
    auto bg = [](int a) { return (a >> 4) & 7; };
    auto blink = [](int a) { return (a & 0x80) != 0; };
    std::size_t params = 0;
    int count = 0;
    if (from < 0 || (blink(from) && !blink(to))) {
      params = 1 + 3 + 3;  // 0;fg;bg
      count = 3;
      if (blink(to)) params += 2, ++count;
      return 3 + params;
    }
    if (fg(from) != fg(to)) params += 2, ++count;
    if (bg(from) != bg(to)) params += 2, ++count;
    if (blink(to) && !blink(from)) params += 1, ++count;
    return 2 + params + static_cast<std::size_t>(count - 1) + 1;
  }

  int row_ = 0, col_ = 0;  // 0: unknown
  int attr_ = -1;          // -1: unknown
};

}  // namespace bench
