/*
 * Draws the booking table from the ledger and, if one is open, the draft, changing neither. Each
 * ShowTableRows call builds a fresh view that merges the two and hands it the rows from top to
 * bottom. The cursor marker and the line number take turns in the same columns of the cursor row,
 * and the status helpers write to a line of their own.
 */
#include "editor/booking_table.h"

#include <string>

#include "ledger/number_format.h"

namespace {

constexpr int TEXT_COLUMN = 52;

void DrawBookingLine(const EditorDesk& desk, int row, int n, const Booking& b, int32_t balance) {
  Screen& s = desk.screen;
  const Palette& c = s.palette;
  const int fg = c.white;
  const int bg = c.black;
  const std::string noAmount(10, ' ');

  s.PrintAt(row, 2, FormatMask("#### ", n), fg, bg);
  const int32_t amount = b.amount;
  // Expenses go to column 20 without their sign, anything else to column 8; the other column is
  // blanked so no earlier amount stays there. An amount of -1250 shows as 12.50 at column 20.
  if (amount < 0) {
    s.PrintAt(row, 8, noAmount, fg, bg);
    s.PrintAt(row, 20, FormatMask("######,.##", -int64_t{amount}), fg, bg);
  } else {
    s.PrintAt(row, 8, FormatMask("######,.##", amount), fg, bg);
    s.PrintAt(row, 20, noAmount, fg, bg);
  }
  s.PrintAt(row, 32, FormatMask("#######,.##", balance), balance > 0 ? fg : c.lightRed, bg);
  s.SetColours(fg, bg);
  // A new draft has its amount before its day; a day of 0 prints nothing.
  if (b.day > 0) s.PrintAt(row, 47, FormatMask("##", b.day), fg, bg);
  s.PrintAt(row, TEXT_COLUMN, std::string(TEXT_LENGTH, ' '), fg, bg);
  // A longer text (from a foreign file) stops at the frame; the ledger keeps it whole.
  s.PrintAt(row, TEXT_COLUMN, std::string_view(b.text).substr(0, TEXT_LENGTH), fg, bg);
}

// The bookings the table shows: the month with the draft in its place. A new draft holds its
// line (blank until its amount stands) and moves the later bookings up by one; once its amount
// stands, the balances after it run on from its own as they will be when it is committed.
class TableView {
 public:
  // Borrows the draft, so the view must not outlive it. The running balance starts at the draft's
  // own line and is used only once its amount is accepted.
  explicit TableView(const EditorDesk& desk)
      : ledger_(desk.ledger), draft_(desk.editor.draft ? &*desk.editor.draft : nullptr) {
    if (draft_) {
      shift_ = draft_->isNew ? 1 : 0;
      runningAt_ = draft_->position;
      running_ = draft_->booking.balance;
    }
  }

  int Count() const { return ledger_.bookingCount() + shift_; }

  void Draw(const EditorDesk& desk, int row, int n) {
    if (!draft_ || n < draft_->position) {
      DrawBookingLine(desk, row, n, ledger_.booking(n), ledger_.booking(n).balance);
      return;
    }
    if (n == draft_->position) {
      if (draft_->amountAccepted) {
        DrawBookingLine(desk, row, n, draft_->booking, draft_->booking.balance);
      } else if (draft_->isNew) {
        ClearTableRow(desk, row);
      } else {
        // A change of an existing booking shows the old values until the new amount is accepted.
        DrawBookingLine(desk, row, n, ledger_.booking(n), ledger_.booking(n).balance);
      }
      return;
    }
    const Booking& b = ledger_.booking(n - shift_);
    DrawBookingLine(desk, row, n, b, draft_->amountAccepted ? BalanceAt(n) : b.balance);
  }

 private:
  // Rows are drawn downwards, so the running balance only ever moves on.
  int32_t BalanceAt(int n) {
    while (runningAt_ < n) {
      ++runningAt_;
      running_ = BalanceAfterAmount(running_, ledger_.booking(runningAt_ - shift_).amount);
    }
    return running_;
  }

  const Ledger& ledger_;
  const BookingDraft* draft_;
  int shift_ = 0;
  int runningAt_ = 0;
  int32_t running_ = 0;
};

}  // namespace

void ShowTableRows(const EditorDesk& desk, int topBooking) {
  TableView view(desk);
  int n = topBooking;
  for (int row = TABLE_FIRST_ROW; row <= TABLE_LAST_ROW; ++row) {
    if (n >= 1 && n <= view.Count()) {
      view.Draw(desk, row, n);
      ++n;
    } else {
      // Rows past the end are wiped: with 7 lines and top booking 5, rows 14 and 15 are cleared.
      ClearTableRow(desk, row);
    }
  }
}

// Blanks just the six fields, with the widths DrawBookingLine uses; the columns between them are
// left alone.
void ClearTableRow(const EditorDesk& desk, int row) {
  Screen& s = desk.screen;
  const int fg = s.palette.white;
  const int bg = s.palette.black;
  s.PrintAt(row, 2, std::string(5, ' '), fg, bg);
  s.PrintAt(row, 8, std::string(10, ' '), fg, bg);
  s.PrintAt(row, 20, std::string(10, ' '), fg, bg);
  s.PrintAt(row, 32, std::string(11, ' '), fg, bg);
  s.PrintAt(row, 47, std::string(2, ' '), fg, bg);
  s.PrintAt(row, TEXT_COLUMN, std::string(TEXT_LENGTH, ' '), fg, bg);
}

// Covers the five columns of the booking number, which ShowLineNumber puts back.
void ShowCursorMarker(const EditorDesk& desk) {
  Screen& s = desk.screen;
  const Palette& c = s.palette;
  s.PrintAt(desk.editor.cursorRow, 2, "[   ]", c.white, c.black);
  s.PrintAt(desk.editor.cursorRow, 3, "+/-", c.white + 16, c.black);
}

void ShowLineNumber(const EditorDesk& desk) {
  Screen& s = desk.screen;
  const Palette& c = s.palette;
  const EditorState& e = desk.editor;
  // The line past the last booking has no number yet, so blanks remove the marker there.
  const std::string number = e.currentBooking <= desk.ledger.bookingCount()
                                 ? FormatMask("#### ", e.currentBooking)
                                 : std::string(5, ' ');
  s.PrintAt(e.cursorRow, 2, number, c.white, c.black);
}

void ShowPageIndicator(const EditorDesk& desk) {
  Screen& s = desk.screen;
  s.PrintAt(6, 10, FormatMask("####", PageOfBooking(desk.ledger, desk.editor.currentBooking)),
            s.palette.brightWhite, s.palette.blue);
}

void ShowStatus(const EditorDesk& desk, std::string_view text) {
  Screen& s = desk.screen;
  s.PrintCentred(STATUS_ROW, 1, 80, text, s.palette.brightWhite, s.palette.green);
}

void ClearStatus(const EditorDesk& desk) {
  // Wipes the middle 70 columns; a longer status text would leave its ends behind.
  ShowStatus(desk, std::string(70, ' '));
}

int TopBooking(const EditorDesk& desk) {
  // With booking 8 on row 13 the top line is 6; redrawing from it keeps the current booking on the
  // cursor row.
  return desk.editor.currentBooking - (desk.editor.cursorRow - 11);
}
