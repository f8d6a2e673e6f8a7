/*
 * Feeds printer byte strings to a PrintPageModel and compares the pages that come back, written
 * out as text, with literal expectations. Render runs a whole job through one Feed and Finish, and
 * Describe turns the pages into the text. The later tests drive the model by hand: they split a
 * job over several Feed calls, use one model again after Finish, and collect pages with
 * TakeFinishedPages before Finish hands over the rest.
 */
#include "platform/printer/print_page_model.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/printer/pdf_renderer.h"

namespace {

// A job's pages as text: each page in brackets, each run of cells as line@x:characters, a
// run being cells that follow each other at one width; "*2" marks a double-width run.
std::string Describe(const std::vector<PrintPage>& pages) {
  std::ostringstream out;
  for (const PrintPage& page : pages) {
    out << "[";
    bool firstRun = true;
    for (int line = 0; line < PAGE_LINES; ++line) {
      const auto& cells = page.lines[static_cast<std::size_t>(line)];
      for (std::size_t i = 0; i < cells.size();) {
        std::size_t j = i;
        std::string text;
        // A run goes on only while the next cell starts exactly where the last one ended.
        // Overprinting therefore shows as a run of its own: in "ABC\rX" the X at 0 is not the
        // expected 3, which gives "1@0:ABC 1@0:X". The first cell always matches itself, so i
        // moves on.
        float next = cells[i].x;
        while (j < cells.size() && cells[j].width == cells[i].width && cells[j].x == next) {
          text += static_cast<char>(cells[j].byte);
          next += cells[j].width;
          ++j;
        }
        // Lines are counted from 1 in the text, columns from 0 as in the cells.
        out << (firstRun ? "" : " ") << line + 1 << "@" << cells[i].x << ":" << text;
        if (cells[i].width != 1) out << "*" << cells[i].width;
        firstRun = false;
        i = j;
      }
    }
    out << "]";
  }
  return out.str();
}

std::string Render(const std::string& bytes) {
  PrintPageModel model;
  model.Feed(bytes);
  return Describe(model.Finish());
}

std::string Lines(int count) {
  std::string s;
  for (int i = 1; i <= count; ++i) s += "L" + std::to_string(i) + "\r\n";
  return s;
}

}  // namespace

TEST(PrintPageModel, ControlBytesAsThePrintersTreatThem) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string pages;
  } cases[] = {
      {"lines", "AB\r\nC", "[1@0:AB 2@0:C]"},
      {"a blank moves on without a cell", "A B", "[1@0:A 1@2:B]"},
      {"CR without LF prints over the line", "ABC\rX", "[1@0:ABC 1@0:X]"},
      {"LF alone keeps the column", "AB\nC", "[1@0:AB 2@2:C]"},
      {"SO doubles the rest of the line",
       "A\x0E"
       "BC\r\nD",
       "[1@0:A 1@1:BC*2 2@0:D]"},
      {"DC4 ends double width",
       "\x0E"
       "A\x14"
       "B",
       "[1@0:A*2 1@2:B]"},
      {"SO ends at a form feed too",
       "\x0E"
       "A\fB",
       "[1@0:A*2][1@0:B]"},
      {"HP pitch 5 and back to 10", "\x1B(s1Q\x1B(s5HAB\x1B(s10HC", "[1@0:AB*2 1@4:C]"},
      {"PCL values combined in one sequence", "\x1B(s1q5HA", "[1@0:A*2]"},
      {"ESC E resets the pitch",
       "\x1B(s5HA\x1B"
       "EB",
       "[1@0:A*2 1@2:B]"},
      {"ESC @ resets double width",
       "\x0E"
       "A\x1B@B",
       "[1@0:A*2 1@2:B]"},
      {"other control bytes print nothing",
       std::string("A\x07\x00\x08\x1B"
                   "ZB\x7F",
                   8),
       "[1@0:AB\x7F]"},
      {"a broken sequence gives its byte back", "\x1B(s5\rA", "[1@0:A]"},
      {"code page 437 bytes are cells", "\x84\xC4\xFF\xB3", "[1@0:\x84\xC4 1@3:\xB3]"},
      {"the right edge continues on the next line", std::string(81, 'x'),
       "[1@0:" + std::string(80, 'x') + " 2@0:x]"},
      {"double width continues on the next line", "\x0E" + std::string(41, 'y'),
       "[1@0:" + std::string(40, 'y') + "*2 2@0:y*2]"},
      {"form feed at the end makes no empty sheet", "A\f", "[1@0:A]"},
      {"nor two of them", "A\f\f\r\n\f", "[1@0:A]"},
      {"a job with nothing printed has no page", "\r\n\f\x1B@", ""},
      {"a form feed starts the next page at the top left", "AB\fC", "[1@0:AB][1@0:C]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Render(c.bytes), c.pages) << c.what;
}

TEST(PrintPageModel, SeventyLinesRunOverOntoASecondPage) {
  std::string first, second;
  for (int i = 1; i <= 66; ++i)
    first += (i > 1 ? " " : "") + std::to_string(i) + "@0:L" + std::to_string(i);
  for (int i = 67; i <= 70; ++i)
    second += (i > 67 ? " " : "") + std::to_string(i - 66) + "@0:L" + std::to_string(i);
  EXPECT_EQ(Render(Lines(70)), "[" + first + "][" + second + "]");
  // A page filled to line 66 and then fed on: the form feed right after it makes no sheet.
  EXPECT_EQ(Render(Lines(66) + "\f"), "[" + first + "]");
  // The line end after L66 and the form feed together make one page change: X is on page 2, not on
  // page 3.
  EXPECT_EQ(Render(Lines(66) + "\fX"), "[" + first + "][1@0:X]");
}

TEST(PrintPageModel, SequencesSplitAcrossWritesAndAFreshJobAfterFinish) {
  PrintPageModel model;
  model.Feed("\x1B(");
  model.Feed("s5");
  model.Feed("HA\x0E");
  model.Feed("B");
  // Pitch 5 makes A two columns wide, and SO doubles that again, so B starts at 2 with width 4.
  EXPECT_EQ(Describe(model.Finish()), "[1@0:A*2 1@2:B*4]");
  // Nothing carries over into the next job: pitch, width, line and pages start afresh.
  model.Feed("C");
  EXPECT_EQ(Describe(model.Finish()), "[1@0:C]");
}

// Pages handed out as they complete, then the rest at the end, are the job's pages: a page is
// complete only once no later byte can print on it.
TEST(PrintPageModel, FinishedPagesTakenOnTheWayAreTheJobsPages) {
  const std::string job = "A\fB" + Lines(70) + "C\r" + "\x1B(s5H" + "D\f\fE";
  PrintPageModel whole;
  whole.Feed(job);
  const std::string expected = Describe(whole.Finish());
  for (std::size_t piece : {1, 3, 70, 1000}) {
    PrintPageModel model;
    std::vector<PrintPage> taken;
    for (std::size_t at = 0; at < job.size(); at += piece) {
      model.Feed(std::string_view(job).substr(at, piece));
      for (PrintPage& page : model.TakeFinishedPages()) taken.push_back(std::move(page));
    }
    // Finish returns only what was not taken before, so appending keeps the pages in job order
    // without duplicates.
    for (PrintPage& page : model.Finish()) taken.push_back(std::move(page));
    EXPECT_EQ(Describe(taken), expected) << "pieces of " << piece;
  }
  PrintPageModel open;
  open.Feed("A\fB");
  EXPECT_EQ(Describe(open.TakeFinishedPages()), "[1@0:A]");
  open.Feed("\rC");  // the page of B is still being printed on
  EXPECT_EQ(Describe(open.TakeFinishedPages()), "");
  EXPECT_EQ(Describe(open.Finish()), "[1@0:B 1@0:C]");
}

// Comparing the returned text instead of a yes or no makes a failure print it.
TEST(PrintPageModel, ThePrinterFontHasEveryCodePage437Glyph) {
  EXPECT_EQ(MissingPrinterGlyphs(), "");
}
