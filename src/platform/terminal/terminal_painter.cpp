/*
 * Compares the wanted screen with a copy of the one last painted and appends the escape sequences
 * and glyphs that close the gap to a string. Paint walks the cells row by row, calling MoveTo and
 * then SetAttr for each changed one; both stay silent when the tracked cursor or colours already
 * match. That tracking must follow every byte appended, or later moves start from a wrong place. A
 * caller that discards the bytes has to call Invalidate afterwards.
 */
#include "platform/terminal/terminal_painter.h"

#include <array>

#include "platform/cp437.h"

namespace {

// DOS numbers its colours blue-green-red, ANSI red-green-blue.
constexpr std::array<int, 8> ANSI_OF_DOS = {0, 4, 2, 6, 1, 5, 3, 7};

// Not null-terminated: length says how many of the bytes count.
struct Glyph {
  char bytes[4];
  std::uint8_t length;
};

// The UTF-8 form of every code page 437 byte, made once.
const std::array<Glyph, 256>& Glyphs() {
  static const std::array<Glyph, 256> table = [] {
    std::array<Glyph, 256> t{};
    for (int b = 0; b < 256; ++b) {
      std::string utf8 = cp437::GlyphUtf8(static_cast<unsigned char>(b));
      Glyph& g = t[static_cast<std::size_t>(b)];
      g.length = static_cast<std::uint8_t>(utf8.size());
      for (std::size_t i = 0; i < utf8.size() && i < 4; ++i) g.bytes[i] = utf8[i];
    }
    return t;
  }();
  return table;
}

// The recursion puts the higher digits out first; n must not be negative.
void AppendNumber(std::string& out, int n) {
  if (n >= 10) AppendNumber(out, n / 10);
  out.push_back(static_cast<char>('0' + n % 10));
}

struct Rendition {
  int fg;  // 30-37 or 90-97
  int bg;  // 40-47
  bool bold;
  bool blink;
};

// Example: 0x9C is blinking light red on blue, giving bg 44 and blink, with fg 91 at 16 or more
// colours, or fg 31 plus bold below that.
Rendition RenditionOf(std::uint8_t attr, int colours) {
  int fg = attr & 15;
  Rendition r{};
  r.bg = 40 + ANSI_OF_DOS[static_cast<std::size_t>((attr >> 4) & 7)];
  r.blink = (attr & 0x80) != 0;
  int base = ANSI_OF_DOS[static_cast<std::size_t>(fg & 7)];
  if (fg < 8) {
    r.fg = 30 + base;
  } else if (colours >= 16) {
    r.fg = 90 + base;
  } else {
    r.fg = 30 + base;
    r.bold = true;
  }
  return r;
}

}  // namespace

// The leading 0 resets everything, so the result holds whatever the terminal's colours were
// before.
std::string TerminalPainter::FullSgr(std::uint8_t attr) const {
  Rendition r = RenditionOf(attr, caps_.colours);
  std::string s = "0;";
  AppendNumber(s, r.fg);
  s.push_back(';');
  AppendNumber(s, r.bg);
  if (r.bold) s += ";1";
  if (r.blink) s += ";5";
  return s;
}

namespace {

// ESC [ n letter, the number left out when it is 1.
void AppendRelative(std::string& out, int n, char letter) {
  out += "\x1b[";
  if (n != 1) AppendNumber(out, n);
  out.push_back(letter);
}

// Along the line from column `from` to column `to`.
void AppendAlong(std::string& out, int from, int to) {
  if (to > from) AppendRelative(out, to - from, 'C');
  if (to < from) AppendRelative(out, from - to, 'D');
}

}  // namespace

void TerminalPainter::MoveTo(const TextScreen::Row* cells, int row, int col, std::string& out) {
  if (row == termRow_ && col == termCol_) return;
  // The absolute move always works; from a known place a relative one or, along the line,
  // sending again what the cells between already show may be shorter.
  std::string best = "\x1b[";
  AppendNumber(best, row);
  if (col != 1) {
    best.push_back(';');
    AppendNumber(best, col);
  }
  best.push_back('H');
  int bestAttr = termAttr_;
  if (termRow_ != 0) {
    auto consider = [&](std::string candidate, int attr) {
      if (candidate.size() < best.size()) {
        best = std::move(candidate);
        bestAttr = attr;
      }
    };
    std::string vertical;
    if (row > termRow_) AppendRelative(vertical, row - termRow_, 'B');
    if (row < termRow_) AppendRelative(vertical, termRow_ - row, 'A');
    std::string along = vertical;
    AppendAlong(along, termCol_, col);
    consider(std::move(along), termAttr_);
    // Pays off near the left edge: from row 12, column 70 to row 13, column 1 this takes 4 bytes,
    // the absolute move 5.
    std::string fromLeft = "\r" + vertical;
    AppendAlong(fromLeft, 1, col);
    consider(std::move(fromLeft), termAttr_);
    // Each cell costs at least one byte, so a gap as wide as the best move is long cannot win. Two
    // ASCII cells in the current colours cost 2 bytes, against 4 for ESC [ 2 C.
    if (row == termRow_ && col > termCol_ && cells != nullptr &&
        static_cast<std::size_t>(col - termCol_) < best.size()) {
      std::string over;
      // SetAttr changes termAttr_ while the candidate is built; it is put back because the
      // candidate may still lose.
      const int savedAttr = termAttr_;
      const auto& glyphs = Glyphs();
      // Stopping early leaves a candidate cut short, but it is then no shorter than the best and
      // gets rejected.
      for (int c = termCol_; c < col && over.size() < best.size(); ++c) {
        const Cell& cell = (*cells)[static_cast<std::size_t>(c - 1)];
        SetAttr(cell.attr, over);
        const Glyph& g = glyphs[cell.ch];
        over.append(g.bytes, g.length);
      }
      const int overAttr = termAttr_;
      termAttr_ = savedAttr;
      consider(std::move(over), overAttr);
    }
  }
  out += best;
  termAttr_ = bestAttr;
  termRow_ = row;
  termCol_ = col;
}

void TerminalPainter::SetAttr(std::uint8_t attr, std::string& out) {
  if (attr == termAttr_) return;
  out += "\x1b[";
  if (termAttr_ < 0) {
    out += FullSgr(attr);
  } else {
    Rendition from = RenditionOf(static_cast<std::uint8_t>(termAttr_), caps_.colours);
    Rendition to = RenditionOf(attr, caps_.colours);
    if ((from.bold && !to.bold) || (from.blink && !to.blink)) {
      out += FullSgr(attr);  // switching bold or blink off costs as much as starting anew
    } else {
      // Never stays empty, since different attributes give different renditions; an empty list
      // would mean a full reset. From 0x07 to 0x17 only 44 is sent.
      std::string params;
      auto add = [&](int n) {
        if (!params.empty()) params.push_back(';');
        AppendNumber(params, n);
      };
      if (from.fg != to.fg) add(to.fg);
      if (from.bg != to.bg) add(to.bg);
      if (to.bold && !from.bold) add(1);
      if (to.blink && !from.blink) add(5);
      out += params;
    }
  }
  out.push_back('m');
  termAttr_ = attr;
}

void TerminalPainter::Paint(const TextScreen& screen, std::string& out) {
  const auto& glyphs = Glyphs();
  // Colours are reset before erasing so that the blanks take the default background. The unknown
  // attribute then makes the first cell send a full rendition.
  if (!valid_) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    termRow_ = 1;
    termCol_ = 1;
    termAttr_ = -1;
  }
  for (int row = 1; row <= SCREEN_ROWS; ++row) {
    const TextScreen::Row& cells = screen.RowCells(row);
    const TextScreen::Row& before = shown_.RowCells(row);
    if (valid_ && cells == before) continue;
    for (int col = 1; col <= SCREEN_COLS; ++col) {
      const Cell& cell = cells[static_cast<std::size_t>(col - 1)];
      if (valid_ && cell == before[static_cast<std::size_t>(col - 1)]) continue;
      // The new row can serve as what the terminal shows: cells left of col were either just sent
      // or unchanged.
      MoveTo(&cells, row, col, out);
      SetAttr(cell.attr, out);
      const Glyph& g = glyphs[cell.ch];
      out.append(g.bytes, g.length);
      // After the last column the terminal waits to wrap: its cursor is best not trusted.
      if (++termCol_ > SCREEN_COLS) termRow_ = 0;
    }
  }
  if (screen.cursorVisible) {
    // Write can leave the cursor at column 81, which is shown at 80.
    int row = screen.cursorRow < 1             ? 1
              : screen.cursorRow > SCREEN_ROWS ? SCREEN_ROWS
                                               : screen.cursorRow;
    int col = screen.cursorCol < 1             ? 1
              : screen.cursorCol > SCREEN_COLS ? SCREEN_COLS
                                               : screen.cursorCol;
    MoveTo(nullptr, row, col, out);
    if (cursorShown_ != 1) out += caps_.showCursor;
    cursorShown_ = 1;
  } else {
    if (cursorShown_ != 0) out += caps_.hideCursor;
    cursorShown_ = 0;
  }
  shown_ = screen;
  valid_ = true;
}
