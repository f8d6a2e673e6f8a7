// The printer of our own: what an Epson/IBM, HP DeskJet or plain printer of the parallel-port
// days puts on paper for a byte stream, as pages of cells. A page is 66 lines at 6 lines per
// inch and 8 inches of 10 characters each; a cell is one code page 437 byte at its place.
//
// The bytes as those printers treat them:
//   CR          back to the left edge (the line is printed over)
//   LF          down one line, same column; past line 66 onto a new page
//   FF          the page ends; the next byte starts a new page at the top left
//   SO / DC4    double width on / off; the end of a line (LF, FF) ends it too
//   ESC ( s nH  pitch n characters per inch (HP; 5 and 10 in the statement); other PCL
//               parameter sequences (ESC ( s 1 Q ...) are consumed without effect
//   ESC @, ESC E  reset: 10 characters per inch, single width
//   any other ESC x, and every other byte below 32: consumed, nothing printed
// A character that does not fit before the right edge continues at the start of the next line.
// Pages come into being with their first printed cell, so a form feed on a page that holds
// nothing yet (the end of a job, or right after line 66 ran over) makes no empty sheet.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

constexpr int PAGE_LINES = 66;
// What one job may fill: far beyond any statement (999 bookings with texts of 255 bytes take
// about 120 pages and 400,000 cells), and small enough that a job from a hostile file cannot
// take the machine's memory. Past either bound the model stops taking bytes.
constexpr std::size_t MAX_JOB_PAGES = 1000;
constexpr std::size_t MAX_JOB_CELLS = 2'000'000;
constexpr int PAGE_TENTHS = 80;  // printable width in tenths of an inch: 80 columns at 10 cpi

// x and width in tenths of an inch from the left edge of the grid (a 10 cpi column is 1 wide).
struct PrintCell {
  unsigned char byte;
  float x;
  float width;
};

struct PrintPage {
  std::array<std::vector<PrintCell>, PAGE_LINES> lines;  // cells in the order they were printed
};

class PrintPageModel {
 public:
  // Takes the next bytes of the job; a sequence may be split across calls.
  void Feed(std::string_view bytes);
  // True once the job went past MAX_JOB_PAGES or MAX_JOB_CELLS; what came later was dropped.
  bool Exceeded() const { return exceeded_; }
  // The pages of the job so far; the model then starts a fresh job.
  std::vector<PrintPage> Finish();
  // The pages that are complete (no later byte can print on them), handed out and forgotten,
  // so that a long job need not be held whole; the rest of the job goes on as before.
  std::vector<PrintPage> TakeFinishedPages();

 private:
  enum class State { TEXT, ESCAPE, PARAMETERISED, VALUE };

  void Text(unsigned char c);
  void Escape(unsigned char c);
  void Parameterised(unsigned char c);
  void Value(unsigned char c);
  void Print(unsigned char c);
  void LineFeed();
  void FormFeed();
  void Reset();

  std::vector<PrintPage> pages_;
  std::size_t cells_ = 0;
  bool exceeded_ = false;
  bool pageOpen_ = false;  // pages_.back() is the page being printed on
  int line_ = 0;
  float x_ = 0;
  float pitchWidth_ = 1;  // tenths of an inch per character at the current pitch
  bool doubleWidth_ = false;

  State state_ = State::TEXT;
  unsigned char parameterChar_ = 0;  // '(' in ESC ( s 5 H
  unsigned char group_ = 0;          // 's'
  std::string value_;
};
