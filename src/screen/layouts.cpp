/*
 * Paints whole backgrounds from the top down, taking nearly all colours from the screen's palette.
 * Later calls print over earlier ones, so the order within each function decides what stays
 * visible: bars come before the titles and dates on them, and the grid comes before the window
 * that covers its middle. The date is formatted by DateText, and the grid rows of the main and
 * title screens share PrintGridRows.
 */
#include "screen/layouts.h"

#include <array>
#include <cstdio>

#include "platform/cp437.h"
#include "platform/text.h"

namespace {

// The product name in block letters; the outline on the right and below makes the letters
// stand out from the background. Rows 3 to 10 of the main screen.
constexpr std::array<std::string_view, 8> kBanner = {
    "      ████████┐"_cp,
    "      ██┌─────┘         ██┐     ██┐ ██┐"_cp,
    "      ██│               ██│     ██│ └─┘"_cp,
    "      ████████┐ ██████┐ ██│ ██████│ ██┐ ████████┐ ██████┐ █████┐ ██████┐"_cp,
    "      └─────██│ └───██│ ██│ ██┌─██│ ██│ ██┐██┐██│ ██┌─██│ ██┌──┘ └───██│"_cp,
    "            ██│ ██│ ██│ ██│ ██│ ██│ ██│ ██│██│██│ ██│ ██│ ██│    ██│ ██│"_cp,
    "      ████████│ ██████│ ██│ ██████│ ██│ ██│██│██│ ██████│ ██│    ██████│"_cp,
    "      └───────┘ └─────┘ └─┘ └─────┘ └─┘ └───────┘ └─────┘ └─┘    └─────┘"_cp,
};

// The five table strings are each 79 columns wide with their separators in the same columns, so a
// change to one column's width has to be made in all five.
constexpr std::string_view kTableTop =
    "╔═════╤═══════════╤═══════════╤════════════╤═════╤════════════════════════════╗"_cp;
constexpr std::string_view kTableHeader =
    "║  Nr.│ Einnahmen │  Ausgaben │   Bestand  │ Dat.│           Text             ║"_cp;
constexpr std::string_view kTableRule =
    "╟─────┼───────────┼───────────┼────────────┼─────┼────────────────────────────╢"_cp;
constexpr std::string_view kTableRow =
    "║     │           │           │            │     │                            ║"_cp;
constexpr std::string_view kTableBottom =
    "╚═════╧═══════════╧═══════════╧════════════╧═════╧════════════════════════════╝"_cp;

void PrintGridRows(Screen& screen, int fromRow, int toRow) {
  // Two characters repeated 40 times fill the 80 columns of a row.
  const std::string grid = Repeated("─┼"_cp, 40);
  for (int r = fromRow; r <= toRow; ++r)
    screen.PrintAt(r, 1, grid, screen.palette.black, screen.palette.cyan);
}

}  // namespace

std::string DateText(const Date& date) {
  char buf[32];
  // A date with a four-digit year takes 17 characters, which the fixed columns of the callers
  // leave room for; snprintf cuts anything that exceeds the buffer.
  std::snprintf(buf, sizeof buf, "Datum: %02d.%02d.%04d", date.day, date.month, date.year);
  return buf;
}

void DrawMainScreen(Screen& screen, std::string_view versionText, const Date& today) {
  const Palette& c = screen.palette;
  screen.SetColours(c.red, c.white);
  screen.ClearScreen();

  std::string titleBar = " " + std::string(versionText);
  // Resizing pads a short version text with blanks and cuts a long one, so the bar is exactly one
  // row wide.
  titleBar.resize(SCREEN_COLS, ' ');
  screen.PrintAt(1, 1, titleBar, c.brightWhite, c.blue);
  // The date goes on after the bar, which would otherwise wipe it out, and covers columns 63 to
  // 79.
  screen.PrintAt(1, 63, DateText(today), c.brightWhite, c.blue);

  for (int k = 0; k < static_cast<int>(kBanner.size()); ++k)
    screen.PrintAt(3 + k, 1, kBanner[static_cast<std::size_t>(k)], c.red, c.white);

  screen.PrintAt(11, 1, std::string(SCREEN_COLS, '\xDC'), c.black, c.white);
  // The grid runs over the full width to the last row; the window drawn next covers its rows 13 to
  // 23 in columns 20 to 59.
  PrintGridRows(screen, 12, 25);
  screen.DrawWindow(13, 20, 11, 40, c.yellow, c.blue, FRAME_HALF_SIDES, c.shadow);
}

void DrawLedgerScreen(Screen& screen, std::string_view versionText, const Date& today) {
  const Palette& c = screen.palette;
  screen.SetColours(7, 0);
  screen.ClearScreen();

  // This screen is laid out 79 columns wide, so column 80 keeps the blank left by ClearScreen.
  screen.PrintAt(1, 1, std::string(79, '\xDB'), c.red, c.yellow);
  screen.PrintCentred(1, 1, 79, " S A L D I M O R A  " + std::string(versionText) + " ",
                      c.brightWhite, c.red);
  screen.PrintAt(2, 1, std::string(79, '\xDF'), c.yellow, c.black);

  // The parts stack without a gap: this window takes rows 3 to 7, the table rows 8 to 16, the
  // lower window rows 17 to 23 and the bar row 24.
  screen.DrawWindow(3, 1, 5, 79, c.white, c.blue, FRAME_HALF_SIDES, SHADOW_NONE);
  screen.PrintAt(4, 4, "Konto :", c.brightWhite, c.blue);
  screen.PrintAt(4, 60, DateText(today), c.brightWhite, c.blue);
  // The line starts at column 2 and is 77 long, so the window's sides in columns 1 and 79 stay
  // intact.
  screen.PrintAt(5, 2, std::string(77, '\xCD'), c.white, c.blue);
  screen.PrintAt(6, 4, "Seite:      Monat:            Jahr:         Anfangsbestand:", c.brightWhite,
                 c.blue);

  screen.PrintAt(8, 1, kTableTop, c.yellow, c.black);
  screen.PrintAt(9, 1, kTableHeader, c.yellow, c.black);
  screen.PrintAt(10, 1, kTableRule, c.yellow, c.black);
  // Five empty rows lie between the rule and the bottom edge; another row here would need
  // everything below to move down.
  for (int r = 11; r <= 15; ++r) screen.PrintAt(r, 1, kTableRow, c.yellow, c.black);
  screen.PrintAt(16, 1, kTableBottom, c.yellow, c.black);

  screen.DrawWindow(17, 1, 7, 79, c.white, c.red, FRAME_HALF_SIDES, SHADOW_NONE);
  screen.PrintCentred(24, 1, 79, std::string(79, ' '), c.brightWhite, c.green);
}

void DrawTitleScreen(Screen& screen, std::string_view title, int colour, const Date& today) {
  const Palette& c = screen.palette;
  // No ClearScreen comes first: this bar, the grid in rows 2 to 24 and the last line together
  // cover all 25 rows.
  screen.PrintAt(1, 1, std::string(SCREEN_COLS, ' '), c.black, colour);
  screen.PrintAt(1, 4, title, c.brightWhite, colour);
  // Printed after the title, the date overwrites any part of it that reaches column 62.
  screen.PrintAt(1, 62, DateText(today), c.brightWhite, colour);
  PrintGridRows(screen, 2, 24);
  screen.PrintAt(25, 1, std::string(SCREEN_COLS, '\xDF'), colour, c.black);
}
