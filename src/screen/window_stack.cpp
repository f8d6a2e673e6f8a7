// The window stack: framed windows with shadows that save the screen under them and give it
// back when they close, titles on the frame, printing relative to the top window, the palette.
#include <algorithm>
#include <string>

#include "platform/cp437.h"
#include "screen/screen.h"

namespace {

// Screen coordinates are 1-based, and a rectangle may hang over the screen edge; ClipRow trims it
// row by row.
struct Rect {
  int top, left, height, width;
};

// The window plus its shadow: what opening covers and closing gives back.
Rect SavedRect(int top, int left, int height, int width, Shadow shadow) {
  // The shadow adds one row below and two columns at its side. A window at row 6, column 13, 13
  // high and 52 wide with SHADOW_RIGHT gives {6, 13, 14, 54}, that is rows 6 to 19 and columns 13
  // to 66. DrawWindow must paint nothing beyond this, or closing would leave remains.
  switch (shadow) {
    case SHADOW_LEFT:
    case SHADOW_LEFT_GREY:
      return {top, left - 2, height + 1, width + 2};
    case SHADOW_RIGHT:
    case SHADOW_RIGHT_GREY:
      return {top, left, height + 1, width + 2};
    default:
      return {top, left, height, width};
  }
}

// The columns of a row that lie on the screen, as 0-based [from, to).
bool ClipRow(int row, int left, int width, int& from, int& to) {
  // On a row off the screen, from and to stay unset, so callers must test the result first. With
  // 80 columns, left 79 and width 4 give [78, 80), two cells.
  if (row < 1 || row > SCREEN_ROWS) return false;
  from = std::max(left, 1) - 1;
  to = std::min(left + width - 1, SCREEN_COLS);
  return from < to;
}

}  // namespace

// Only the value 1 means colour. Starting from a fresh Palette keeps monochrome values of an
// earlier call from lingering.
void Screen::SetPalette(int isColour) {
  Palette p;  // the colour values
  if (isColour != 1) {
    p.blue = p.green = p.red = p.magenta = 0;
    p.cyan = p.brown = p.white = p.grey = 7;
    p.lightBlue = p.lightGreen = p.lightCyan = p.lightRed = p.lightMagenta = p.yellow = 15;
    p.shadow = SHADOW_RIGHT_GREY;
  }
  palette = p;
}

void Screen::OpenWindow(int top, int left, int height, int width, int fg, int bg,
                        FrameStyle frameStyle, Shadow shadow) {
  if (windowLevel >= MAX_WINDOWS) {
    // No entry left to hold the background: draw nothing rather than lose what is under it,
    // and let the matching CloseWindow pass so the windows below stay paired.
    ++refusedWindows;
    return;
  }
  // The shadow counts towards the saved area, so the entry also records it and CloseWindow can
  // work out the same rectangle.
  Rect r = SavedRect(top, left, height, width, shadow);
  ++windowLevel;
  WindowEntry& w = windows[static_cast<std::size_t>(windowLevel - 1)];
  w.top = static_cast<int16_t>(top);
  w.left = static_cast<int16_t>(left);
  w.height = static_cast<int16_t>(height);
  w.width = static_cast<int16_t>(width);
  w.fg = static_cast<int16_t>(fg);
  w.bg = static_cast<int16_t>(bg);
  w.shadow = shadow;
  // Saving comes before drawing; the other way round the window would save its own picture.
  SaveScreenRect(r.top, r.left, r.height, r.width, windowLevel);
  DrawWindow(top, left, height, width, fg, bg, frameStyle, shadow);
}

void Screen::CloseWindow() {
  // Refused windows were opened last, so they are closed first. With a full stack and two
  // refusals, the next two calls only count down and the third restores the screen.
  if (refusedWindows > 0) {
    --refusedWindows;
    return;
  }
  if (windowLevel == 0) {
    text.Write(" Kein Fenster mehr da zum Schliesen "_cp);
    text.cursorRow = std::min(text.cursorRow + 1, SCREEN_ROWS);
    text.cursorCol = 1;
    return;
  }
  const WindowEntry& w = windows[static_cast<std::size_t>(windowLevel - 1)];
  Rect r = SavedRect(w.top, w.left, w.height, w.width, w.shadow);
  // The level is lowered only after restoring, because it selects the entry that holds the saved
  // cells.
  RestoreScreenRect(r.top, r.left, r.height, r.width, windowLevel);
  --windowLevel;
}

void Screen::DrawWindow(int top, int left, int height, int width, int fg, int bg,
                        FrameStyle frameStyle, Shadow shadow) {
  constexpr std::uint8_t kUpperHalf = 0xDF, kLowerHalf = 0xDC, kFull = 0xDB, kShade = 0xB1;
  // Anything smaller than 3 by 3 gets no body or frame, but its shadow is still drawn.
  if (height >= 3 && width >= 3) {
    FillBox(top, left, height, width, ' ', fg, bg);
    int bottom = top + height - 1, right = left + width - 1;
    // Odd styles draw the top and bottom in half blocks, even ones in full blocks; 3 and 4 add
    // sides.
    if (frameStyle >= 1 && frameStyle <= 4) {
      const bool half = frameStyle % 2 == 1;
      FillBox(top, left, 1, width, half ? kUpperHalf : kFull, fg, bg);
      FillBox(bottom, left, 1, width, half ? kLowerHalf : kFull, fg, bg);
      if (frameStyle >= 3) {
        // The sides come after the top and bottom rows and run the full height, so the corners end
        // up as full blocks even in the half-block style.
        FillBox(top, left, height, 1, kFull, fg, bg);
        FillBox(top, right, height, 1, kFull, fg, bg);
      }
    }
  }
  int shadowFg = shadow < 0 ? 7 : 0;
  if (shadow == SHADOW_LEFT || shadow == SHADOW_LEFT_GREY) {
    // The shadow starts one row below the top and is shifted two columns to its side. The side
    // strip ends at the window's last row, and the bottom strip takes the row after it.
    FillBox(top + 1, left - 2, height - 1, 2, kShade, shadowFg, 0);
    FillBox(top + height, left - 2, 1, width, kShade, shadowFg, 0);
  } else if (shadow == SHADOW_RIGHT || shadow == SHADOW_RIGHT_GREY) {
    FillBox(top + 1, left + width, height - 1, 2, kShade, shadowFg, 0);
    FillBox(top + height, left + 2, 1, width, kShade, shadowFg, 0);
  }
}

void Screen::ClearWindow() {
  if (windowLevel == 0) return;
  const WindowEntry& w = windows[static_cast<std::size_t>(windowLevel - 1)];
  // Insetting by one cell on each side leaves the frame and its titles alone. FillBox draws
  // nothing if the inside has no height or width.
  FillBox(w.top + 1, w.left + 1, w.height - 2, w.width - 2, ' ', w.fg, w.bg);
}

void Screen::PrintWindowTitle(TitlePosition position, std::string_view title, int fg, int bg) {
  if (windowLevel == 0) return;
  const WindowEntry& w = windows[static_cast<std::size_t>(windowLevel - 1)];
  // One byte fills one column, so the byte count serves as the title's width. For a window in
  // columns 13 to 64, a right-hand title of 10 bytes starts at 13 + 52 - 10 - 2 = 53 and ends at
  // 62, leaving two columns free as on the left.
  int n = static_cast<int>(title.size());
  int bottom = w.top + w.height - 1, right = w.left + w.width - 1;
  switch (position) {
    case TITLE_TOP_LEFT:
      PrintAt(w.top, w.left + 2, title, fg, bg);
      break;
    case TITLE_TOP_CENTRE:
      PrintCentred(w.top, w.left, right, title, fg, bg);
      break;
    case TITLE_TOP_RIGHT:
      PrintAt(w.top, w.left + w.width - n - 2, title, fg, bg);
      break;
    case TITLE_BOTTOM_LEFT:
      PrintAt(bottom, w.left + 2, title, fg, bg);
      break;
    case TITLE_BOTTOM_CENTRE:
      PrintCentred(bottom, w.left, right, title, fg, bg);
      break;
    case TITLE_BOTTOM_RIGHT:
      PrintAt(bottom, w.left + w.width - n - 2, title, fg, bg);
      break;
  }
}

// With no window open, window coordinates are screen coordinates (the frame is row and
// column 0 of the screen), so a stray call still lands somewhere sensible.
void Screen::PrintInWindow(int row, int col, std::string_view bytes, int fg, int bg) {
  int top = 0, left = 0;
  if (windowLevel > 0) {
    const WindowEntry& w = windows[static_cast<std::size_t>(windowLevel - 1)];
    top = w.top;
    left = w.left;
  }
  // Row 0, column 0 is the frame's top left corner. In a window at row 6, column 13, position (2,
  // 3) is screen row 8, column 16.
  PrintAt(top + row, left + col, bytes, fg, bg);
}

void Screen::PrintCentredInWindow(int row, std::string_view bytes, int fg, int bg) {
  // Here left is the first column of the range, not an offset, hence 1 without a window. Counting
  // both frame columns does not move the centre.
  int top = 0, left = 1, right = SCREEN_COLS;
  if (windowLevel > 0) {
    const WindowEntry& w = windows[static_cast<std::size_t>(windowLevel - 1)];
    top = w.top;
    left = w.left;
    right = w.left + w.width - 1;
  }
  PrintCentred(top + row, left, right, bytes, fg, bg);
}

void Screen::FillBox(int top, int left, int height, int width, std::uint8_t charCode, int fg,
                     int bg) {
  SetColours(fg, bg);
  // A negative width is raised to 0 before the cast, which would otherwise turn it into a huge
  // length.
  std::string line(static_cast<std::size_t>(std::max(width, 0)), static_cast<char>(charCode));
  for (int r = top; r < top + height; ++r) {
    MoveCursor(r, left);
    text.cursorVisible = false;
    text.Write(line);
  }
}

void Screen::SaveScreenRect(int top, int left, int height, int width, int level) {
  if (level < 1 || level > MAX_WINDOWS) return;
  WindowEntry& w = windows[static_cast<std::size_t>(level - 1)];
  for (int k = 1; k <= std::min(height, SCREEN_ROWS); ++k) {
    auto& saved = w.savedRows[static_cast<std::size_t>(k - 1)];
    int from = 0, to = 0;
    if (!ClipRow(top + k - 1, left, width, from, to)) {
      // The entry is reused by later windows at this level, so cells of an earlier one must not
      // stay behind.
      saved.clear();
      continue;
    }
    const auto& row = text.RowCells(top + k - 1);
    saved.assign(row.begin() + from, row.begin() + to);
  }
}

void Screen::RestoreScreenRect(int top, int left, int height, int width, int level) {
  if (level < 1 || level > MAX_WINDOWS) return;
  const WindowEntry& w = windows[static_cast<std::size_t>(level - 1)];
  for (int k = 1; k <= std::min(height, SCREEN_ROWS); ++k) {
    const auto& saved = w.savedRows[static_cast<std::size_t>(k - 1)];
    int from = 0, to = 0;
    // The same rectangle clips the same way as when it was saved, so the first saved cell belongs
    // at from.
    if (!ClipRow(top + k - 1, left, width, from, to)) continue;
    auto& row = text.RowCells(top + k - 1);
    std::size_t n = std::min(saved.size(), static_cast<std::size_t>(to - from));
    std::copy_n(saved.begin(), n, row.begin() + from);
  }
}

void Screen::RepaintListRow(int top, int left, int row, int fg, int bg) {
  std::string chars;
  // Takes the 14 characters back from the screen and prints them in new colours. The top and left
  // passed in must be those of the top window, since PrintInWindow writes relative to that one.
  for (int c = left + 8; c <= left + 21; ++c)
    chars += static_cast<char>(ReadScreenChar(top + row, c));
  PrintInWindow(row, 8, chars, fg, bg);
}

void Screen::PrintListPage(const std::vector<std::string>& names, int first, int fg, int bg) {
  int i = first;
  for (int row = 4; row <= 13; ++row, ++i) {
    // Names count from 1, and the first empty or missing one ends the page, leaving the rows below
    // untouched. With names 1 to 5 and first = 3, rows 4 to 6 are filled and row 7 stops.
    if (i < 1 || i > 512 || static_cast<std::size_t>(i) >= names.size() ||
        names[static_cast<std::size_t>(i)].empty())
      return;
    // Blanks go first so that a short name does not keep the tail of a longer one.
    PrintInWindow(row, 9, std::string(13, ' '), fg, bg);
    PrintInWindow(row, 9, names[static_cast<std::size_t>(i)], fg, bg);
  }
}
