// Drives the booking editor with random key scripts and checks the month after every command:
// balances follow the amounts and stay within the limits, counts and cursor stay in range, no
// window is left open, and a saved month loads back as it was.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>

#include "editor/booking_table.h"
#include "editor/editor.h"
#include "files/month_file.h"
#include "platform/terminal/console.h"
#include "screen/layouts.h"
#include "shell/main_menu.h"
#include "shell/month_flows.h"
#include "shell/program.h"
#include "support/program_on_drive.h"

namespace {

namespace fs = std::filesystem;

// A script byte picks its key modulo 40, so a repeated entry comes up more often: Enter stands
// here four times, and byte 50 gives index 10, an Enter. F1, F2, F3 and F10 are the keys whose
// lines in the STANDARD.FTS written by Root are not blank.
const std::array<KeyCode, 40> kKeys = {
    "+",          "-",         "0",         "1",         "2",         "3",         "5",
    "8",          "9",         ".",         "\r",        "\r",        "\r",        "\x1b",
    "j",          "J",         "n",         "s",         "A",         "*",         "\b",
    keys::kUp,    keys::kDown, keys::kPgUp, keys::kPgDn, keys::kIns,  keys::kDel,  keys::kLeft,
    keys::kRight, keys::F(1),  keys::F(2),  keys::F(3),  keys::F(10), keys::kAltF, "4",
    "6",          "7",         "9",         "\r",        "0"};

const std::array<int32_t, 8> kOpenings = {0,         100000,   -100000,  99999000,
                                          -99999000, 50000000, 99999999, -99999999};
const std::array<int32_t, 8> kAmounts = {1,        -1,        2500,     -2500,
                                         30000000, -30000000, 99999999, -99999999};

void Fail(const char* what) {
  std::fprintf(stderr, "editor check failed: %s\n", what);
  std::abort();
}

// Holds only between commands: inside one, a window or a draft may well be open.
void CheckMonth(const Program& p) {
  const Ledger& l = p.ledger;
  const EditorState& e = p.editor;
  if (p.screen.windowLevel < 0 || p.screen.windowLevel > MAX_WINDOWS) Fail("window count");
  if (p.screen.windowLevel != 0) Fail("window left open after a command");
  if (l.bookingCount() < 0 || l.bookingCount() > MAX_BOOKINGS) Fail("booking count");
  // The cursor may stand one past the last booking, where a new one is entered, except in a full
  // month, which has no such place.
  if (e.currentBooking < 1 || e.currentBooking > l.bookingCount() + 1 ||
      e.currentBooking > MAX_BOOKINGS)
    Fail("current booking");
  if (e.cursorRow < TABLE_FIRST_ROW || e.cursorRow > TABLE_LAST_ROW) Fail("cursor row");
  if (e.draft) Fail("draft left after a command");
  for (int i = 1; i <= l.bookingCount(); ++i) {
    const auto s = static_cast<std::size_t>(i);
    if (l.booking(s).balance > BALANCE_LIMIT || l.booking(s).balance < -BALANCE_LIMIT)
      Fail("balance limit");
    // Each balance is checked against the one before it, from balanceAfter(0) for the first
    // booking. The sum is formed in 64 bits, so that a wild amount shows as a mismatch and does
    // not overflow.
    if (static_cast<int64_t>(l.booking(s).balance) !=
        static_cast<int64_t>(l.balanceAfter(s - 1)) + l.booking(s).amount)
      Fail("running balance");
    if (l.booking(s).amount == 0) Fail("booking without amount");
    if (l.booking(s).day < 1 || l.booking(s).day > 31) Fail("day");
    if (l.booking(s).text.size() > static_cast<std::size_t>(TEXT_LENGTH)) Fail("text length");
  }
}

// Loading writes into p.ledger, so the month is copied first and the copy compared with what comes
// back. The program is left with the loaded month.
void CheckSavedMonth(Program& p) {
  const Ledger saved = p.ledger;
  p.fileErrorFlag = 0;
  int file = p.files().OpenForReading(p.shell.lastFileName, DosFiles::ReadAs::Bytes);
  if (file == 0 || p.fileErrorFlag != 0) Fail("saved month cannot be opened");
  if (!LoadMonthInto(p, file)) Fail("saved month does not load");
  p.files().Close(file);
  const Ledger& l = p.ledger;
  if (l.accountName != saved.accountName || l.firstPage != saved.firstPage ||
      l.monthName != saved.monthName || l.year != saved.year ||
      l.openingBalance != saved.openingBalance || l.bookings != saved.bookings)
    Fail("saved month loads back different");
}

// Made once per process and then shared by all its inputs. The process id in the name keeps
// fuzzers running side by side out of each other's files.
const fs::path& Root() {
  static const fs::path root = [] {
    fs::path dir = fs::temp_directory_path() / ("saldimora-fuzz-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "SALDI15.INF", std::ios::binary) << "\r\n 1 \r\n 1 \r\n\r\n";
    // Ten lines, one per function key: texts for 1 to 3, six blank ones, and a lone asterisk for
    // 10.
    std::ofstream(dir / "STANDARD.FTS", std::ios::binary)
        << "Miete*\r\nLohn\r\n" + std::string(40, 'x') + "\r\n\r\n\r\n\r\n\r\n\r\n\r\n*\r\n";
    return dir;
  }();
  return root;
}

// Only the months go; the two files Root wrote must stay, since they are not written again.
void RemoveMonthFiles() {
  for (const auto& entry : fs::directory_iterator(Root()))
    if (entry.path().extension() == ".SAL") fs::remove(entry.path());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The program is new for every input, but the directory behind it is not.
  ProgramOnDrive<> run(Root());
  TestConsole& console = run.console;
  Program& p = *run.program;
  MonthEditorHost host(p);
  const EditorDesk desk = p.editorDesk(host);
  StartUp(p);

  // The first two bytes choose the month the editor starts on.
  Ledger& l = p.ledger;
  ClearBookings(l);
  l.accountName = "Giro";
  l.firstPage = 1;
  l.monthName = "März";
  l.year = "1994";
  l.openingBalance = kOpenings[data[0] % kOpenings.size()];
  // Usually 0 to 15 bookings; 250 to 254 give 998 and 255 gives 999, so that the editor also works
  // at the upper end of the table.
  int count = data[1] % 16;
  if (data[1] >= 250) count = data[1] == 255 ? 999 : 998;
  int64_t balance = l.openingBalance;
  for (int i = 1; i <= count; ++i) {
    int32_t amount = kAmounts[static_cast<std::size_t>(i * 7 + data[1]) % kAmounts.size()];
    // An amount that would pass the limit is turned round, so the month already satisfies
    // CheckMonth before the first key.
    if (balance + amount > BALANCE_LIMIT || balance + amount < -BALANCE_LIMIT) amount = -amount;
    if (balance + amount > BALANCE_LIMIT || balance + amount < -BALANCE_LIMIT) amount = 1;
    balance += amount;
    // The balance stays 0 until RecomputeBalances fills it in. Days run from 1 to 31: booking 30
    // gets day 31, booking 31 day 1.
    l.bookings.push_back(
        Booking{amount, 0, static_cast<int16_t>(1 + i % 31), "B" + std::to_string(i)});
  }
  RecomputeBalances(l, 1);

  for (size_t i = 2; i < size; ++i) console.script.push_back(kKeys[data[i] % kKeys.size()]);

  DrawLedgerScreen(p.screen, p.shell.versionText, p.Today());
  EditorState& e = p.editor;
  // A full month has no free entry, so the cursor starts on booking 999 itself: with 995 in row
  // 11, it stands in row 15.
  if (count == MAX_BOOKINGS) {
    e.currentBooking = 999;
    e.cursorRow = 15;
    ShowTableRows(desk, 995);
  } else {
    e.currentBooking = static_cast<int16_t>(count + 1);
    e.cursorRow = 11;
  }
  CheckMonth(p);

  // The editor loop, with the checks between its commands.
  try {
    // Ends with a save or when the script runs out. Running out throws from within a command,
    // which skips CheckMonth for that unfinished one.
    for (;;) {
      ShowStatus(desk, "Esc = Ende       F1 = Hilfe");
      const EditorExit result = RunEditorCommand(desk, ReadEditorKey(desk));
      CheckMonth(p);
      if (result == EditorExit::Saved) {
        CheckSavedMonth(p);
        break;
      }
    }
  } catch (const ScriptExhausted&) {
  }
  RemoveMonthFiles();
  return 0;
}
