// Turns changes of the TextScreen into the bytes a terminal needs to show them: only cells
// that differ from what the terminal already shows, cursor moves and colour changes kept
// short (each move the shortest of an absolute one, a relative one, or sending again the cells
// between), every code page 437 byte as its Unicode glyph (never as a control code).
#pragma once

#include <cstdint>
#include <string>

#include "platform/terminal/text_screen.h"

class TerminalPainter {
 public:
  struct Capabilities {
    // 16 or more: bright foregrounds as terminal colours 8-15; fewer: as bold.
    int colours = 16;
    std::string hideCursor = "\x1b[?25l";
    std::string showCursor = "\x1b[?25h";
  };

  explicit TerminalPainter(Capabilities caps) : caps_(std::move(caps)) {}

  // Appends to out what brings the terminal from its shown state to screen.
  void Paint(const TextScreen& screen, std::string& out);
  // The terminal's contents are unknown (start, resize, notice): the next Paint clears it and
  // sends every cell.
  void Invalidate() {
    valid_ = false;
    cursorShown_ = -1;
  }
  bool Valid() const { return valid_; }
  const TextScreen& Shown() const { return shown_; }

  // The select-graphic-rendition parameters for a DOS attribute, e.g. "0;94;44;5".
  std::string FullSgr(std::uint8_t attr) const;

 private:
  // Brings the terminal's cursor to row, col the shortest way; cells, when given, are what
  // the terminal shows on that row, to be sent again in place of a move.
  void MoveTo(const TextScreen::Row* cells, int row, int col, std::string& out);
  void SetAttr(std::uint8_t attr, std::string& out);

  Capabilities caps_;
  TextScreen shown_;
  bool valid_ = false;
  int termRow_ = 0;  // where the terminal's cursor stands; 0 when unknown
  int termCol_ = 0;
  int termAttr_ = -1;     // the terminal's current colours as a DOS attribute; -1 unknown
  int cursorShown_ = -1;  // 1 shown, 0 hidden, -1 unknown
};
