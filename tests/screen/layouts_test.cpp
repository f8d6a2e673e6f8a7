/*
 * These tests draw the main, ledger and title screens and compare them with full pictures of 25
 * rows. Each picture comes as text and as a map with one letter per cell for its colour attribute,
 * so that a wrong character and a wrong colour fail separately. The palette must be chosen before
 * drawing, as it decides the attributes written. Where a drawing has to cover or clear old
 * content, the test first fills the screen with something that would show through. Smaller tests
 * check the date text and the position of the banner.
 */
#include "screen/layouts.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"
#include "support/golden_screen.h"
#include "support/test_console.h"

namespace {

// Day, month, year. Day and month have one digit, so the pictures also show the leading zeros.
const Date kToday{7, 3, 1994};

// Starts with a line break that element 1 skips, as in the other pictures. The banner fills rows 3
// to 10 and the grid begins in row 12. The menu box covers rows 13 to 23 and columns 20 to 59; its
// shadow lies two columns to the right and one row down, ending in row 24 and column 61.
const char* const kMainScreen = &R"(
 V.1.5s                                                       Datum: 07.03.1994

      ████████┐
      ██┌─────┘         ██┐     ██┐ ██┐
      ██│               ██│     ██│ └─┘
      ████████┐ ██████┐ ██│ ██████│ ██┐ ████████┐ ██████┐ █████┐ ██████┐
      └─────██│ └───██│ ██│ ██┌─██│ ██│ ██┐██┐██│ ██┌─██│ ██┌──┘ └───██│
            ██│ ██│ ██│ ██│ ██│ ██│ ██│ ██│██│██│ ██│ ██│ ██│    ██│ ██│
      ████████│ ██████│ ██│ ██████│ ██│ ██│██│██│ ██████│ ██│    ██████│
      └───────┘ └─────┘ └─┘ └─────┘ └─┘ └───────┘ └─────┘ └─┘    └─────┘
▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─█▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─█                                      █▒▒┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─█                                      █▒▒┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─█                                      █▒▒┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─█                                      █▒▒┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─█                                      █▒▒┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─█                                      █▒▒┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─█                                      █▒▒┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─█                                      █▒▒┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─█                                      █▒▒┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─█▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█▒▒┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
)"[1];

// The picture is 79 columns wide. The table has rows 8 to 16, five of them empty for bookings, and
// the message box rows 17 to 23. Row 24 is empty here because it holds only blanks; its colour
// shows in the colour map alone.
const char* const kLedgerScreen = &R"(
██████████████████████████ S A L D I M O R A  V.1.5s ██████████████████████████
▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀
█▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█
█  Konto :                                                 Datum: 07.03.1994  █
█═════════════════════════════════════════════════════════════════════════════█
█  Seite:      Monat:            Jahr:         Anfangsbestand:                █
█▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█
╔═════╤═══════════╤═══════════╤════════════╤═════╤════════════════════════════╗
║  Nr.│ Einnahmen │  Ausgaben │   Bestand  │ Dat.│           Text             ║
╟─────┼───────────┼───────────┼────────────┼─────┼────────────────────────────╢
║     │           │           │            │     │                            ║
║     │           │           │            │     │                            ║
║     │           │           │            │     │                            ║
║     │           │           │            │     │                            ║
║     │           │           │            │     │                            ║
╚═════╧═══════════╧═══════════╧════════════╧═════╧════════════════════════════╝
█▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█
█                                                                             █
█                                                                             █
█                                                                             █
█                                                                             █
█                                                                             █
█▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█


)"[1];

// The title begins in column 4 and the date in column 62. The grid fills rows 2 to 24 without a
// gap, and the last row is a line of half blocks.
const char* const kTitleScreen = &R"(
   Vorhandenen Monat laden                                   Datum: 07.03.1994
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀
)"[1];

// The colours beside the screens, one letter per attribute (legends at the tests).
const char* const kMainColours = &R"(
TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT
RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR
RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR
RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR
RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR
RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR
RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR
RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR
RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR
RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR
WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW
GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMGGGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMSSGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMSSGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMSSGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMSSGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMSSGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMSSGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMSSGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMSSGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMSSGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMSSGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGGGSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG
)"[1];

// Banner, grid and the row between them share one attribute here, so their borders can be seen
// only in the text picture. The shadow has its own letter, as its attribute differs from the
// grid's.
const char* const kMainMonochrome = &R"(
BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB
WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW
WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW
WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW
WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW
WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW
WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW
WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW
WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW
WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW
WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW
WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW
WWWWWWWWWWWWWWWWWWWBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBWWWWWWWWWWWWWWWWWWWWW
WWWWWWWWWWWWWWWWWWWBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBSSWWWWWWWWWWWWWWWWWWW
WWWWWWWWWWWWWWWWWWWBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBSSWWWWWWWWWWWWWWWWWWW
WWWWWWWWWWWWWWWWWWWBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBSSWWWWWWWWWWWWWWWWWWW
WWWWWWWWWWWWWWWWWWWBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBSSWWWWWWWWWWWWWWWWWWW
WWWWWWWWWWWWWWWWWWWBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBSSWWWWWWWWWWWWWWWWWWW
WWWWWWWWWWWWWWWWWWWBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBSSWWWWWWWWWWWWWWWWWWW
WWWWWWWWWWWWWWWWWWWBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBSSWWWWWWWWWWWWWWWWWWW
WWWWWWWWWWWWWWWWWWWBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBSSWWWWWWWWWWWWWWWWWWW
WWWWWWWWWWWWWWWWWWWBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBSSWWWWWWWWWWWWWWWWWWW
WWWWWWWWWWWWWWWWWWWBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBSSWWWWWWWWWWWWWWWWWWW
WWWWWWWWWWWWWWWWWWWWWSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSWWWWWWWWWWWWWWWWWWW
WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW
)"[1];

// The full stops mark column 80 and row 25, which the ledger leaves in the plain attribute. In
// rows 4 and 6 the H cells are exactly the labels and the date: "Konto :" covers columns 4 to 10,
// the date columns 60 to 76. Row 24 is a coloured line without text.
const char* const kLedgerColours = &R"(
BBBBBBBBBBBBBBBBBBBBBBBBBBTTTTTTTTTTTTTTTTTTTTTTTTTTTBBBBBBBBBBBBBBBBBBBBBBBBBB.
YYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYY.
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF.
FFFHHHHHHHFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFHHHHHHHHHHHHHHHHHFFF.
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF.
FFFHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHFFFFFFFFFFFFFFFFF.
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF.
YYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYY.
YYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYY.
YYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYY.
YYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYY.
YYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYY.
YYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYY.
YYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYY.
YYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYY.
YYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYY.
RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR.
RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR.
RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR.
RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR.
RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR.
RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR.
RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR.
GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG.
................................................................................
)"[1];

// The first row shows exactly which cells are written as text: 23 for the title from column 4 and
// 17 for the date from column 62. The blanks between and beside them carry another foreground on
// the same background.
const char* const kTitleColours = &R"(
BBBTTTTTTTTTTTTTTTTTTTTTTTBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBTTTTTTTTTTTTTTTTTBB
GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG
GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG
LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL
)"[1];

// GoogleTest builds a new fixture for each test, so palette, colours and cell contents do not
// carry over from one to the next.
class LayoutsTest : public ::testing::Test {
 protected:
  TestConsole console;
  // Declared after the console because it is constructed from it.
  Screen s{console};
};

// One date needs padding and the other does not. Both texts are 17 characters long, the width that
// the date takes up in the screen pictures.
TEST_F(LayoutsTest, DateTextHasTwoDigitDayAndMonth) {
  EXPECT_EQ(DateText(kToday), "Datum: 07.03.1994");
  EXPECT_EQ(DateText(Date{31, 12, 2024}), "Datum: 31.12.2024");
}

// The same screen is drawn in both palettes. The characters must be identical, and only the
// attributes may differ, so one text picture serves both while each palette has its own colour
// map.
TEST_F(LayoutsTest, MainScreenGoldenAndColours) {
  // Has to come before the drawing: the attributes are stored in the cells as they are written.
  s.SetPalette(1);
  // Switched on so that the check after drawing proves that the main screen hides the cursor.
  s.text.cursorVisible = true;
  DrawMainScreen(s, "V.1.5s", kToday);
  EXPECT_EQ(ScreenLines(s.text), kMainScreen);
  EXPECT_FALSE(s.text.cursorVisible);
  // Title bar bright white on blue, banner cleared in red on light grey down to its black on
  // light grey last row, grid black on cyan, menu box yellow on blue with its black shadow.
  EXPECT_EQ(
      AttributeLines(
          s.text, {{'T', 0x1F}, {'R', 0x74}, {'W', 0x70}, {'G', 0x30}, {'M', 0x1E}, {'S', 0x00}}),
      kMainColours);

  // The second drawing goes over the first without a clear in the test, so a cell that keeps its
  // old colour would differ from the monochrome map.
  s.SetPalette(0);
  DrawMainScreen(s, "V.1.5s", kToday);
  EXPECT_EQ(ScreenLines(s.text), kMainScreen);
  // Title bar and menu box bright white on black, the rest black on light grey, the shadow
  // shaded light grey on black.
  EXPECT_EQ(AttributeLines(s.text, {{'B', 0x0F}, {'W', 0x70}, {'S', 0x07}}), kMainMonochrome);
}

// States the banner's limits as rules, apart from the full picture: rows 3 to 10, six blank
// columns on the left, nothing beyond column 75. If the banner changes, this tells whether it
// still keeps to its place.
TEST_F(LayoutsTest, BannerKeepsItsRows) {
  s.SetPalette(1);
  DrawMainScreen(s, "V.1.5s", kToday);
  // Looks for a character code anywhere in a row. It reads the cells themselves, so the differing
  // lengths of UTF-8 characters play no part.
  auto rowHas = [&](int row, std::uint8_t ch) {
    for (int c = 1; c <= SCREEN_COLS; ++c)
      if (s.ReadScreenChar(row, c) == ch) return true;
    return false;
  };
  // Exactly the banner's eight rows.
  for (int r = 3; r <= 10; ++r) {
    std::string row = s.text.RowUtf8(r);
    // Blanks take one byte each in UTF-8, so the first six bytes are the first six columns as long
    // as the margin is empty.
    EXPECT_EQ(row.substr(0, 6), "      ") << r;
    // Stays 0 for a blank row; otherwise it ends as the column of the rightmost character that is
    // not a blank.
    int last = 0;
    for (int c = 1; c <= SCREEN_COLS; ++c)
      if (s.ReadScreenChar(r, c) != ' ') last = c;
    // Leaves at least five blank columns at the right edge.
    EXPECT_LE(last, 75) << r;
    // 0xDB is the full block from which the letters are built. Rows 3 to 9 must contain it and row
    // 10 must not, so this fails if the letters move up or down by a row.
    EXPECT_EQ(rowHas(r, 0xDB), r <= 9) << r;  // row 10 holds only the outline
  }
  // Only the capital reaches row 3; lower case starts on row 6, ascenders on row 4.
  for (int c = 16; c <= 80; ++c) EXPECT_EQ(s.ReadScreenChar(3, c), ' ') << c;
  // The row between title bar and banner must be free of letter blocks as well.
  EXPECT_FALSE(rowHas(2, 0xDB));
}

// The ledger does not use the last column or the last row. Besides the pictures, the test
// therefore checks that both end up blank and in the plain attribute, even where something stood
// before.
TEST_F(LayoutsTest, LedgerScreenGoldenAndColours) {
  s.SetPalette(1);
  // Old content in the last row, white on red. If drawing the ledger did not clear it, the x
  // characters would appear in the picture and the attribute 0x4F in the colour map.
  s.PrintAt(25, 1, std::string(80, 'x'), 15, 4);
  DrawLedgerScreen(s, "V.1.5s", kToday);
  EXPECT_EQ(ScreenLines(s.text), kLedgerScreen);
  // The offset counts bytes: the 26 full blocks before the title take three bytes each in UTF-8,
  // so byte 78 is the first one of column 27.
  EXPECT_EQ(s.text.RowUtf8(1).substr(26 * 3, 1), " ");  // title starts in column 27
  // Bar red on brown with the title bright white on red, header frame white on blue with its
  // texts bright white, table yellow on black, message box light grey on red, status line
  // bright white on green; column 80 and row 25 untouched light grey on black.
  EXPECT_EQ(AttributeLines(s.text, {{'B', 0x64},
                                    {'T', 0x4F},
                                    {'Y', 0x0E},
                                    {'F', 0x17},
                                    {'H', 0x1F},
                                    {'R', 0x47},
                                    {'G', 0x2F},
                                    {'.', 0x07}}),
            kLedgerColours);
  // Compares character and attribute together. The text picture cannot show this column, because
  // trailing blanks are dropped from its rows.
  for (int r = 1; r <= SCREEN_ROWS; ++r) EXPECT_EQ(s.text.At(r, 80), (Cell{' ', 0x07})) << r;
  // Row 25 held the x characters before, so this proves that they were cleared and not merely
  // recoloured.
  for (int c = 1; c <= SCREEN_COLS; ++c) EXPECT_EQ(s.text.At(25, c), (Cell{' ', 0x07})) << c;
}

// The title screen must replace all 2000 cells, the bottom right one included, so the test begins
// with a screen full of foreign content.
TEST_F(LayoutsTest, TitleScreenGoldenCoversEveryCell) {
  s.SetPalette(1);
  // An x in attribute 0x4F occurs nowhere in the expected screen, so a single cell left out shows
  // up in the text picture as well as in the colour map.
  for (int r = 1; r <= SCREEN_ROWS; ++r) s.PrintAt(r, 1, std::string(80, 'x'), 15, 4);
  // The colour argument sets the background of the title row and the foreground of the line at the
  // bottom: blue is 1, which gives 0x1F for the title text and 0x01 for the line.
  DrawTitleScreen(s, "Vorhandenen Monat laden", s.palette.blue, kToday);
  EXPECT_EQ(ScreenLines(s.text), kTitleScreen);
  // Title row blue with its texts bright white on blue, grid black on cyan, bottom line blue
  // on black: every cell drawn over.
  EXPECT_EQ(AttributeLines(s.text, {{'B', 0x10}, {'T', 0x1F}, {'G', 0x30}, {'L', 0x01}}),
            kTitleColours);

  // A long title runs under the date.
  DrawTitleScreen(s, std::string(70, 'T'), s.palette.red, kToday);
  // The title of 70 characters would reach from column 4 to column 73, but the date must still be
  // complete from column 62 on. That holds only if the date is written after the title. The row is
  // plain ASCII, so byte offset 61 is column 62.
  EXPECT_EQ(s.text.RowUtf8(1).substr(61, 17), "Datum: 07.03.1994");
  // The last column before the date still belongs to the title: the title is not shortened to
  // leave a gap.
  EXPECT_EQ(s.ReadScreenChar(1, 61), 'T');
}

}  // namespace
