/*
 * Edits one row of the screen with the screen cells themselves as the buffer. Each round works out
 * which characters are allowed, waits for a key and then ends the input, types, clears, deletes or
 * moves the cursor. Changes are printed at once, and Cells reads them back when a later step needs
 * the contents. The caller's text is written only when an exit key arrives.
 */
#include "screen/edit_field.h"

#include <algorithm>

#include "platform/cp437.h"
#include "screen/navigation_keys.h"

namespace {

// Everything printable from 32 to 126 plus the umlauts and the few symbols people type in
// booking texts.
constexpr std::string_view kTextSet =
    " !\"#$%&()*+,-./:;<=>?°²ⁿ{}~|µ@\\[]0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÜ^_`'abcdefghijklmnopqrstuvwxyzäöüß"_cp;
constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kDecimal = "0123456789,.";

// The field is the working copy: every edit reads its cells back from the screen.
std::string Cells(const Screen& screen, int row, int from, int to) {
  std::string out;
  for (int c = from; c <= to; ++c) out += static_cast<char>(screen.ReadScreenChar(row, c));
  return out;
}

bool FieldShowsPoint(const Screen& screen, int row, int firstCol, int lastCol) {
  return Cells(screen, row, firstCol, lastCol).find('.') != std::string::npos;
}

std::string_view AllowedSet(const Screen& screen, InputMode mode, int row, int firstCol,
                            int lastCol) {
  switch (mode) {
    case INPUT_TEXT:
      return kTextSet;
    case INPUT_DIGITS:
      return kDigits;
    case INPUT_DECIMAL:
      // Once the field holds a point, only digits remain allowed, so a second point cannot be
      // typed.
      return FieldShowsPoint(screen, row, firstCol, lastCol) ? kDigits : kDecimal;
    default:
      return {};
  }
}

}  // namespace

void EditField(Screen& screen, int row, int firstCol, int lastCol, std::string& text, int fg,
               int bg, KeyCode& exitKeys, InputMode mode, int cursorPos) {
  const int width = lastCol - firstCol + 1;
  screen.SetColours(fg, bg);
  if (!text.empty()) {
    screen.PrintAt(row, firstCol, std::string(static_cast<std::size_t>(std::max(width, 0)), ' '),
                   fg, bg);
    // Never let an over-long initial text spill past the field.
    screen.PrintAt(row, firstCol, std::string_view(text).substr(0, std::max(width, 0)), fg, bg);
  } else {
    // Each cell is printed again with its own character, which keeps the contents and changes only
    // the colours.
    for (int c = firstCol; c <= lastCol; ++c)
      screen.PrintAt(row, c, std::string(1, static_cast<char>(screen.ReadScreenChar(row, c))), fg,
                     bg);
  }
  if (exitKeys.empty()) exitKeys = keys::kEnter;

  // cursorPos counts from 1: in a field from column 10 to 20, 3 gives column 12 and 0 is held at
  // 10. The inner maximum keeps the bounds in order for std::clamp when lastCol lies before
  // firstCol.
  int cursor = std::clamp(firstCol + cursorPos - 1, firstCol, std::max(firstCol, lastCol));
  bool insertMode = false;
  auto printAt = [&](int col, std::string_view bytes) { screen.PrintAt(row, col, bytes, fg, bg); };

  for (;;) {
    std::string_view allowed = AllowedSet(screen, mode, row, firstCol, lastCol);
    screen.MoveCursor(row, cursor);
    screen.text.cursorVisible = true;
    KeyCode k = screen.ReadKey();
    if (k.empty()) continue;
    // This has to come before the check against the allowed set, so that a comma follows the rule
    // for the point.
    if (mode == INPUT_DECIMAL && k == ",") k = ".";

    // Exit keys are tested first, so an Esc listed among them ends the input instead of clearing
    // the field.
    if (FindKey(exitKeys, k) > 0) {
      screen.text.cursorVisible = false;
      // This overwrites the caller's list of exit keys, which must be set again before the next
      // call.
      exitKeys = k;
      text = Cells(screen, row, firstCol, lastCol);
      // In a blank field the search gives npos, and adding 1 wraps to 0, so the whole text is
      // erased.
      text.erase(text.find_last_not_of(' ') + 1);
      return;
    }

    // The size test keeps an extended key from being typed as a character.
    if (k.size() == 1 && allowed.find(k[0]) != std::string_view::npos) {
      // The rest of the field moves one cell right and the last character drops out: typing X on
      // the b of a full "abc" gives "aXb".
      if (insertMode) printAt(cursor, " " + Cells(screen, row, cursor, lastCol - 1));
      printAt(cursor, k);
      if (cursor < lastCol) ++cursor;
    } else if (k[0] == 27) {
      printAt(firstCol, std::string(static_cast<std::size_t>(std::max(width, 0)), ' '));
      cursor = firstCol;
      insertMode = false;
    } else if (k[0] == 8) {
      if (cursor > firstCol) {
        --cursor;
        // The cells after the new cursor position move left and a blank fills the end: "abc" with
        // the cursor on c becomes "ac ".
        printAt(cursor, Cells(screen, row, cursor + 1, lastCol) + " ");
      }
    } else {
      // Only the last byte is looked at, so in number fields the capitals M, K, R and S
      // work as the cursor keys whose scan codes they share.
      switch (NavigationOfScanCode(k)) {
        case NavigationKey::Right:
          // In number fields the cursor cannot step right from a blank cell, so no gap opens
          // between digits; text fields allow it.
          if (cursor < lastCol && (screen.ReadScreenChar(row, cursor) > 32 || mode == INPUT_TEXT))
            ++cursor;
          break;
        case NavigationKey::Left:
          if (cursor > firstCol) --cursor;
          break;
        case NavigationKey::Insert:
          insertMode = !insertMode;
          break;
        case NavigationKey::Delete:
          printAt(cursor, Cells(screen, row, cursor + 1, lastCol) + " ");
          break;
        default:
          break;
      }
    }
  }
}
