/*
 * Judges the painter by its effect: the bytes from Paint go into MiniTerminal, which carries them
 * out on a small screen, and ExpectShows compares that screen cell by cell with the TextScreen
 * painted. A painter and its terminal must stay paired over several paints, since Paint sends only
 * the difference from the paint before, until Invalidate makes it start over. Other tests limit or
 * fix the number of bytes, and the last one reads colour sequences directly from FullSgr.
 */
#include "platform/terminal/terminal_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>

#include "platform/cp437.h"

namespace {

// A small terminal: the cursor moves, colour changes and UTF-8 glyphs the painter sends, with
// the wrap after the last column deferred as real terminals do.
class MiniTerminal {
 public:
  // Each call needs whole sequences and whole characters: the screen, cursor and colours last
  // between calls, but an unfinished sequence is a failure.
  void Feed(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences expected";
        // The sequence ends at the first byte from 0x40 to 0x7E; digits, ";" and "?" lie below
        // that. "\x1b[0;34;40m" reaches Csi as "0;34;40" and 'm'.
        std::size_t end = i + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
        ASSERT_LT(end, bytes.size());
        Csi(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
        continue;
      }
      if (b == '\r') {
        col = 1;
        pendingWrap = false;
        ++i;
        continue;
      }
      ASSERT_GE(b, 0x20) << "control byte " << int(b) << " sent as text";
      // DecodeUtf8 moves i past the character; nothing else here does.
      char32_t cp = cp437::DecodeUtf8(bytes, i);
      ASSERT_NE(cp, 0xFFFD);
      Put(cp);
    }
  }

  std::array<std::array<char32_t, 80>, 25> chars{};
  std::array<std::array<int, 80>, 25> attrs{};
  int row = 1, col = 1;
  bool pendingWrap = false;
  bool cursorVisible = true;
  bool sawBrightCode = false;

 private:
  void Put(char32_t cp) {
    if (pendingWrap) {
      pendingWrap = false;
      col = 1;
      ++row;
    }
    ASSERT_TRUE(row >= 1 && row <= 25) << "wrote below the screen";
    chars[row - 1][col - 1] = cp;
    attrs[row - 1][col - 1] = Attr();
    // The cursor stays in column 80 until another glyph comes, so the cell at 25,80 can be filled
    // without leaving the screen.
    if (col == 80) {
      pendingWrap = true;
    } else {
      ++col;
    }
  }

  // Builds the DOS attribute byte: foreground in the low four bits, background from bit 4, blink
  // in bit 7. Unset colours count as 7 on 0. Bold lifts only a dark colour, so "33;44;1" and
  // "93;44" both give 0x1E.
  int Attr() const {
    int f = fg < 0 ? 7 : fg;
    if (bold && f < 8) f += 8;
    return (blink ? 0x80 : 0) | ((bg < 0 ? 0 : bg) << 4) | f;
  }

  void Csi(const std::string& params, char final) {
    std::vector<int> n;
    std::string cur;
    // The added ";" closes the last parameter, so n has at least one entry and n[0] can be read
    // even for "\x1b[H". An empty parameter counts as 0.
    for (char c : params + ";") {
      if (c == ';') {
        n.push_back(cur.empty() ? 0 : std::stoi(cur));
        cur.clear();
      } else if (c != '?') {
        cur.push_back(c);
      }
    }
    // Terminals number red 1 and blue 4, DOS the other way round; yellow, 3, becomes 6.
    static constexpr int kDos[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    // Any sequence, even a colour change, cancels the waiting wrap. A glyph sent next would
    // overwrite column 80, so the painter has to move to the new line itself.
    pendingWrap = false;
    switch (final) {
      case 'H':
        row = n[0] ? n[0] : 1;
        col = n.size() > 1 && n[1] ? n[1] : 1;
        break;
      case 'A':
      case 'B':
      case 'C':
      case 'D': {
        const int by = n[0] ? n[0] : 1;
        int& moved = final == 'A' || final == 'B' ? row : col;
        moved += final == 'A' || final == 'D' ? -by : by;
        moved = std::clamp(moved, 1, final == 'A' || final == 'B' ? 25 : 80);
        break;
      }
      case 'J':
        for (auto& r : chars) r.fill(U' ');
        // No cell has the attribute -1, so after a clear even the blanks must be painted before
        // the screen can match.
        for (auto& r : attrs) r.fill(-1);
        break;
      case 'm':
        for (int p : n) {
          if (p == 0)
            fg = bg = -1, bold = blink = false;
          else if (p == 1)
            bold = true;
          else if (p == 5)
            blink = true;
          else if (p >= 30 && p <= 37)
            fg = kDos[p - 30];
          else if (p >= 90 && p <= 97)
            fg = kDos[p - 90] + 8, sawBrightCode = true;
          else if (p >= 40 && p <= 47)
            bg = kDos[p - 40];
          else
            ADD_FAILURE() << "unexpected SGR " << p;
        }
        break;
      case 'l':
      case 'h':
        if (n == std::vector<int>{25}) cursorVisible = final == 'h';
        break;
      default:
        ADD_FAILURE() << "unexpected sequence final " << final;
    }
  }

  int fg = -1, bg = -1;
  bool bold = false, blink = false;
};

void ExpectShows(const MiniTerminal& term, const TextScreen& screen) {
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      Cell cell = screen.At(r, c);
      ASSERT_EQ(term.chars[r - 1][c - 1], cp437::TO_UNICODE[cell.ch]) << r << "," << c;
      ASSERT_EQ(term.attrs[r - 1][c - 1], cell.attr) << r << "," << c;
    }
  }
  EXPECT_EQ(term.cursorVisible, screen.cursorVisible);
  // A hidden cursor may be left anywhere, which lets the painter save the move.
  if (screen.cursorVisible) {
    EXPECT_EQ(term.row, screen.cursorRow);
    EXPECT_EQ(term.col, screen.cursorCol);
  }
}

// The 2000 cells go through all 256 bytes, and as 7 is odd, through all 256 attributes too.
// Neighbours always differ in colour: cell 40 has attribute 280 % 256 = 24, the next one 31.
TextScreen EveryByteAndColour() {
  TextScreen s;
  for (int i = 0; i < 25 * 80; ++i) {
    s.Put(i / 80 + 1, i % 80 + 1,
          Cell{static_cast<std::uint8_t>(i % 256), static_cast<std::uint8_t>((i * 7) % 256)});
  }
  return s;
}

TEST(TerminalPainter, FirstPaintShowsEveryGlyphAndColour) {
  for (int colours : {16, 8}) {
    TerminalPainter painter({colours});
    TextScreen screen = EveryByteAndColour();
    std::string out;
    painter.Paint(screen, out);
    MiniTerminal term;
    term.Feed(out);
    ExpectShows(term, screen);
    EXPECT_EQ(term.sawBrightCode, colours == 16) << "bright colours as 90-97 only with 16";
  }
}

// Random edits, painted one after the other, always leave the terminal equal to the model.
TEST(TerminalPainter, ChangesKeepTerminalEqualToModel) {
  for (int colours : {16, 8}) {
    TerminalPainter painter({colours});
    MiniTerminal term;
    TextScreen screen;
    // Seeded with the colour count, so the edits are the same on each run.
    std::mt19937 random(colours);
    for (int step = 0; step < 300; ++step) {
      int edits = static_cast<int>(random() % 40);
      for (int e = 0; e < edits; ++e) {
        int r = static_cast<int>(random() % 25) + 1;
        int c = static_cast<int>(random() % 80) + 1;
        // Few attributes, so that unchanged colours and runs of cells occur.
        static constexpr std::uint8_t kAttrs[] = {0x07, 0x1F, 0x1E, 0x9F, 0x70, 0x4E, 0x0C, 0x8A};
        screen.Put(r, c, Cell{static_cast<std::uint8_t>(random()), kAttrs[random() % 8]});
      }
      screen.cursorVisible = random() % 2;
      screen.cursorRow = static_cast<int>(random() % 25) + 1;
      screen.cursorCol = static_cast<int>(random() % 80) + 1;
      std::string out;
      painter.Paint(screen, out);
      term.Feed(out);
      // An ASSERT inside ExpectShows leaves only that function; this wrapper ends the test at the
      // first step that goes wrong.
      ASSERT_NO_FATAL_FAILURE(ExpectShows(term, screen)) << "step " << step;
    }
  }
}

TEST(TerminalPainter, SendsOnlyWhatChanged) {
  TerminalPainter painter({16});
  TextScreen screen = EveryByteAndColour();
  std::string out;
  painter.Paint(screen, out);

  out.clear();
  painter.Paint(screen, out);
  EXPECT_EQ(out, "") << "nothing changed, nothing sent";

  // One cell in the worst place with new colours and blink: still a couple of dozen bytes.
  screen.Put(25, 80, Cell{0xDB, MakeAttribute(31, 4)});
  // An absolute move takes 8 bytes, the colours "0;97;41;5" take 12 as a sequence and the block
  // glyph 3, together 23.
  painter.Paint(screen, out);
  EXPECT_LE(out.size(), 24u) << out.size();

  // A run of cells in one colour: one move, one colour change, the glyphs.
  out.clear();
  TextScreen row = screen;
  for (int c = 10; c < 30; ++c) row.Put(12, c, Cell{'x', 0x1E});
  painter.Paint(row, out);
  // 20 one-byte glyphs, 8 bytes for the move to 12;10 and 10 for the colours "0;93;44".
  EXPECT_LE(out.size(), 20u + 8u + 10u);
}

// A booking table of 18 lines between bars, its lines from booking `first` on, the current
// line in inverse.
TextScreen BookingTable(int first, int current) {
  TextScreen s;
  for (int line = 0; line < 18; ++line) {
    // Booking 100 reads "100|8|3700,00|Buchung 100". Its characters go four columns apart, so that
    // the moves between changed cells weigh in the byte count.
    const int booking = first + line;
    const std::string text = std::to_string(booking) + "|" + std::to_string(booking % 31 + 1) +
                             "|" + std::to_string(booking * 37 % 10000) + ",00|Buchung " +
                             std::to_string(booking);
    const std::uint8_t attr = booking == current ? 0x70 : 0x1E;
    int col = 1;
    for (char c : text) {
      const bool bar = c == '|';
      s.Put(line + 5, col * 4,
            Cell{bar ? std::uint8_t{0xB3} : static_cast<std::uint8_t>(c),
                 bar ? std::uint8_t{0x1F} : attr});
      ++col;
    }
  }
  return s;
}

// Golden byte counts for scrolling the table: a line (Up on its top line) and a page. Each
// cell that changes costs its glyph; getting to it takes the shortest way (an absolute move to
// each stretch took 1007 and 3350 bytes).
TEST(TerminalPainter, ScrollingTheTableSendsFewBytes) {
  struct Case {
    const char* what;
    int first, current;
    std::size_t bytes;
  } cases[] = {
      {"one line up", 99, 99, 723},
      {"one page up", 82, 82, 2250},
  };
  for (const Case& c : cases) {
    TerminalPainter painter({16});
    MiniTerminal term;
    std::string out;
    // Brings painter and terminal to bookings 100 to 117. After the clear below, only the scroll
    // is counted: to 99 for a line, to 82, 18 less, for a page.
    painter.Paint(BookingTable(100, 100), out);
    term.Feed(out);
    out.clear();
    const TextScreen scrolled = BookingTable(c.first, c.current);
    painter.Paint(scrolled, out);
    term.Feed(out);
    ExpectShows(term, scrolled);
    EXPECT_EQ(out.size(), c.bytes) << c.what;
  }
}

TEST(TerminalPainter, InvalidateRepaintsEverything) {
  TerminalPainter painter({16});
  TextScreen screen = EveryByteAndColour();
  std::string out;
  painter.Paint(screen, out);
  painter.Invalidate();
  std::string again;
  painter.Paint(screen, again);
  MiniTerminal term;
  // Spoils the terminal after both paints were made, so only a complete repaint can bring it back
  // to the screen.
  term.Feed("\x1b[2J\x1b[1;1Hgarbage");
  term.Feed(again);
  ExpectShows(term, screen);
}

TEST(TerminalPainter, DosColoursInTerminalOrder) {
  struct Case {
    int fg, bg, colours;
    const char* sgr;
  };
  // A foreground from 16 up blinks: 31 is 16 + 15, giving "97" and "5". A background keeps three
  // bits, so 15 becomes 7, "47". The leading 0 clears bold and blink left over from earlier cells.
  const Case cases[] = {
      {1, 0, 16, "0;34;40"},    {4, 1, 16, "0;31;44"},   {6, 3, 16, "0;33;46"},
      {14, 1, 16, "0;93;44"},   {9, 0, 16, "0;94;40"},   {14, 1, 8, "0;33;44;1"},
      {31, 4, 16, "0;97;41;5"}, {15, 15, 16, "0;97;47"}, {16 + 4, 0, 8, "0;31;40;5"},
  };
  for (const Case& c : cases) {
    TerminalPainter painter({c.colours});
    EXPECT_EQ(painter.FullSgr(MakeAttribute(c.fg, c.bg)), c.sgr) << c.fg << " on " << c.bg;
  }
}

}  // namespace
