// A program at the booking screen with a month of our choosing, for the booking command tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/booking_table.h"
#include "editor/editor.h"
#include "ledger/ledger.h"
#include "screen/layouts.h"
#include "support/months.h"
#include "support/test_program.h"

class BookingDesk {
 public:
  BookingDesk() {
    t.StartLikeConfigured();
    DrawLedgerScreen(t.screen(), p().shell.versionText, p().Today());
  }

  TestProgram t;
  int16_t command = CMD_NONE;
  Program& p() { return t.p(); }
  EditorDesk desk() { return t.desk(); }
  Ledger& ledger() { return t.p().ledger; }
  EditorState& editor() { return t.p().editor; }

  void Month(int32_t opening, const std::vector<EnteredBooking>& lines) {
    MonthHeader header = ledger().header();
    header.openingBalance = opening;
    ledger() = MonthOf(std::move(header), lines);
  }

  // Puts the cursor on a booking in a screen row and draws the table around it; command is what
  // Run gives the editor there.
  void CursorOn(int booking, int row, int16_t command = CMD_NONE) {
    editor().currentBooking = static_cast<int16_t>(booking);
    editor().cursorRow = static_cast<int16_t>(row);
    this->command = command;
    ShowTableRows(desk(), TopBooking(desk()));
  }
  // The command as the editor's loop runs it, with everything it leads to.
  EditorExit Run() { return RunEditorCommand(desk(), command); }

  void Type(std::string_view bytes) { t.console.Type(bytes); }
  void Press(const KeyCode& key) { t.console.Press(key); }

  // True when the command ran to its end without needing more keys than were scripted.
  template <typename Fn>
  bool Completes(Fn&& fn) {
    return !t.RunUntilScriptEnds(fn);
  }

  // The six fields of a table line joined by "|", trailing blanks of the line removed.
  std::string Line(int row) const {
    std::string out = t.Text(row, 2, 6) + "|" + t.Text(row, 8, 17) + "|" + t.Text(row, 20, 29) +
                      "|" + t.Text(row, 32, 42) + "|" + t.Text(row, 47, 48) + "|" +
                      t.Text(row, 52, 78);
    return out.erase(out.find_last_not_of(' ') + 1);
  }

  // A screen row with its leading and trailing blanks removed (frame columns left out).
  std::string Inner(int row, int from = 12, int to = 69) const {
    std::string text = t.Text(row, from, to);
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    text.erase(0, first);
    return text.erase(text.find_last_not_of(' ') + 1);
  }

  std::vector<int32_t> Amounts() const {
    const Ledger& l = t.program->ledger;
    std::vector<int32_t> amounts;
    for (const Booking& b : l.bookings) amounts.push_back(b.amount);
    return amounts;
  }
  std::vector<int32_t> Balances() const {
    const Ledger& l = t.program->ledger;
    std::vector<int32_t> balances = {l.openingBalance};
    for (const Booking& b : l.bookings) balances.push_back(b.balance);
    return balances;
  }
};
