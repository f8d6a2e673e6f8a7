#include "shell/month_flows.h"

#include <algorithm>
#include <string>
#include <utility>

#include "dialogs/change_log_questions.h"
#include "dialogs/file_dialog.h"
#include "dialogs/function_key_menu.h"
#include "dialogs/save_dialog.h"
#include "editor/booking_table.h"
#include "editor/editor.h"
#include "files/month_file.h"
#include "ledger/number_format.h"
#include "platform/cp437.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_paths.h"
#include "screen/edit_field.h"
#include "screen/file_error.h"
#include "screen/layouts.h"
#include "screen/window_guard.h"
#include "screen/yes_no.h"
#include "shell/program.h"

namespace {

constexpr int ACCOUNT_NAME_LENGTH = 45;
constexpr int MONTH_FIELD_WIDTH = 11;  // up to the "Jahr:" label
constexpr int YEAR_FIELD_WIDTH = 8;    // up to the "Anfangsbestand:" label

// Picks a month file in the data directory; false when the dialog was cancelled.
bool ChooseMonthFile(Program& p) {
  const Palette& c = p.screen.palette;
  ShellState& shell = p.shell;
  shell.chosenFileName = shell.lastFileName;
  SelectFile(p.filesDesk(), 5, 14, FileDialogColours(c), WithPaletteShadow(SelectMode::Pick, c),
             p.settings.dataDirectory, "SAL", shell.chosenFileName);
  if (shell.chosenFileName.empty()) return false;
  shell.lastFileName = shell.chosenFileName;
  return true;
}

// Loads the chosen file; a file that cannot be opened or that the ledger cannot hold is
// reported and nothing of it is kept.
bool LoadChosenMonth(Program& p) {
  DosFiles& files = p.files();
  const std::string path = PathInDirectory(p.settings.dataDirectory, p.shell.chosenFileName);
  p.fileErrorFlag = 0;
  // The bytes on disk, not the text view of them: their hash is the origin a save compares with.
  DosFile file = DosFile::ForReading(files, path, DosFiles::ReadAs::Bytes);
  if (p.fileErrorFlag != 0) {
    ShowFileError(p.screen);
    return false;
  }
  std::string bytes;
  const bool loaded = LoadMonthInto(p, file.number(), &bytes);
  file.Close();
  if (!loaded) ShowFileError(p.screen);
  p.monthOrigin = loaded ? OriginOf(files, path, bytes) : MonthOrigin{};
  return loaded;
}

// A month whose stored balances do not follow from its amounts (a file made outside) says so,
// and its balances are recomputed when the user agrees. true when they follow now.
bool OfferRecomputedBalances(Program& p) {
  const int astray = FirstBalanceNotFollowing(p.ledger);
  if (astray == 0) return true;
  if (ConfirmRecomputedBalances(p.screen, astray) == Answer::No) return false;
  RecomputeBalances(p.ledger, 1);
  return true;
}

// The booking screen with the header asked for (a month from scratch) or shown (a loaded one),
// then the editor until the month is saved. From the moment the header stands, a termination
// from outside rescues what has changed; a new month (no file holds it yet) counts as changed.
// A locked month says so in one window over its booking screen before the editor starts.
void EditMonth(Program& p, bool enterHeader, bool isNew, bool locked = false) {
  Screen& s = p.screen;
  DrawLedgerScreen(s, p.shell.versionText, p.Today());
  ShowFunctionKeys(s, p.functionKeyText);
  s.SetColours(s.palette.brightWhite, s.palette.blue);
  if (enterHeader) {
    EnterMonthHeader(p);
  } else {
    ShowMonthHeader(p);
  }
  if (locked) ShowLockedOnOpening(s, p.shell.chosenFileName);
  BeginMonthEdit(p.monthEdit, p.ledger, isNew);
  // After the edit began: recomputed balances are a change the leaving prompt and the rescue
  // see, saved only when the month is.
  if (!locked) OfferRecomputedBalances(p);
  MonthEditorHost host(p);
  RunLedgerEditor(p.editorDesk(host));
  EndMonthEdit(p.monthEdit);
}

void ShowOpeningBalance(Program& p, int fg, int bg) {
  p.screen.PrintAt(6, 63, FormatMask("#######,.## ", p.ledger.openingBalance), fg, bg);
}

// Offers the field until accept() takes its text; a refused text stays in the field.
template <typename Accept>
void EditUntilAccepted(Program& p, int row, int firstCol, int lastCol, std::string& text,
                       InputMode mode, Accept accept) {
  Screen& s = p.screen;
  for (;;) {
    KeyCode exitKeys = keys::kEnter;
    EditField(s, row, firstCol, lastCol, text, s.palette.brightWhite, s.palette.blue, exitKeys,
              mode, 1);
    if (accept(text)) return;
  }
}

}  // namespace

bool LoadMonthInto(Program& p, int file, std::string* bytesRead) {
  FileResult<Ledger> loaded = LoadLedger(p.files(), file, bytesRead);
  if (!loaded.ok()) {
    p.ledger = Ledger{};
    if (loaded.error() != NOT_A_MONTH_FILE) p.fileErrorFlag = 1;
    return false;
  }
  p.ledger = std::move(*loaded);
  return true;
}

bool MonthEditorHost::SaveMonth() {
  // A month is never saved with balances that do not follow from its amounts.
  if (!OfferRecomputedBalances(p_)) return false;
  return SaveLedger(p_.filesDesk(), p_.ledger, p_.shell.lastFileName, p_.monthOrigin) !=
         SaveResult::Cancelled;
}

void MonthEditorHost::FunctionKeyMenu() {
  ::FunctionKeyMenu(p_.filesDesk(), p_.settings.dataDirectory, p_.functionKeyText);
}

void OpenMonth(Program& p) {
  DrawTitleScreen(p.screen, "Vorhandenen Monat laden", p.screen.palette.blue, p.Today());
  if (!ChooseMonthFile(p)) return;
  if (!LoadChosenMonth(p)) return;
  // A locked month opens as before, but only to be viewed and printed.
  const bool locked = !p.monthOrigin.realFile.empty() && IsLockedMonth(p.monthOrigin.realFile);
  // A file that gives no first page still holds a month: asking for its header would start it
  // afresh and lose its bookings.
  EditMonth(p, false, false, locked);
}

void CreateMonth(Program& p) {
  Screen& s = p.screen;
  const Palette& c = s.palette;
  DrawTitleScreen(s, "Vormonat auswählen"_cp, c.blue, p.Today());
  WindowGuard window(s, 8, 20, 9, 40, c.brightWhite, c.magenta, FRAME_HALF_SIDES, c.shadow);
  s.PrintCentredInWindow(2, "Wollen Sie die Endwerte des ", c.brightWhite, c.magenta);
  s.PrintCentredInWindow(4, "Vormonats laden.", c.brightWhite, c.magenta);
  s.PrintCentredInWindow(6, "[J/N]", c.brightWhite, c.magenta);
  const Answer answer = AskYesNo(s, J_OR_N);
  window.Close();
  if (answer == Answer::No) {
    StartEditing(p);
    return;
  }
  if (!ChooseMonthFile(p)) return;
  if (!LoadChosenMonth(p)) return;
  // The new month comes from no file; its first entry in the account chain names the head of
  // the month it carries over.
  const std::string previousHead =
      p.monthOrigin.realFile.empty() ? std::string() : LogHeadOf(p.monthOrigin.realFile);
  p.monthOrigin = MonthOrigin{};
  p.monthOrigin.previousMonthHead = previousHead;
  CarryOverPreviousMonth(p);
  EditMonth(p, false, true);
}

void CarryOverPreviousMonth(Program& p) {
  Ledger& ledger = p.ledger;
  const auto& names = p.shell.monthNames;
  int position = 0;
  for (int m = 1; m <= 12; ++m) {
    if (ledger.monthName == names[static_cast<size_t>(m)]) {
      position = m;
      break;
    }
  }
  if (position == 12) {
    ledger.monthName = names[1];
    ledger.year = std::to_string(LeadingDigitsValue(ledger.year) + 1);
    ledger.year.insert(0, ledger.year.size() < 4 ? 4 - ledger.year.size() : 0, '0');
    ledger.firstPage = 1;
  } else if (position > 0) {
    ledger.monthName = names[static_cast<size_t>(position + 1)];
    // The page after the last one the previous month used; a month without bookings used none.
    const int next = PageOfBooking(ledger, ledger.bookingCount()) + 1;
    ledger.firstPage = static_cast<int16_t>(std::min(next, int{INT16_MAX}));
  }
  const int32_t closing = ledger.balanceAfter(ledger.bookingCount());
  ClearBookings(ledger);
  ledger.openingBalance = closing;
  p.editor.currentBooking = 1;
  p.editor.cursorRow = TABLE_FIRST_ROW;
}

void StartEditing(Program& p) {
  p.monthOrigin = MonthOrigin{};
  EditMonth(p, p.ledger.firstPage == 0, true);
}

void EnterMonthHeader(Program& p) {
  Screen& s = p.screen;
  const Palette& c = s.palette;
  Ledger& ledger = p.ledger;
  ShellState& shell = p.shell;
  const int fg = c.brightWhite;
  const int bg = c.blue;

  s.PrintAt(4, 12, std::string(ACCOUNT_NAME_LENGTH, ' '), fg, bg);
  ledger.accountName.clear();
  EditUntilAccepted(p, 4, 12, 56, ledger.accountName, INPUT_TEXT,
                    [](const std::string& t) { return !t.empty(); });

  s.PrintAt(6, 11, "   ", fg, bg);
  EditUntilAccepted(p, 6, 11, 13, shell.firstPageText, INPUT_DIGITS,
                    [](const std::string& t) { return LeadingDigitsValue(t) > 0; });
  ledger.firstPage = static_cast<int16_t>(LeadingDigitsValue(shell.firstPageText));
  s.PrintAt(6, 10, FormatMask("####", ledger.firstPage), fg, bg);

  std::string month = ledger.monthName;
  EditUntilAccepted(p, 6, 23, 24, month, INPUT_DIGITS, [](const std::string& t) {
    const int64_t m = LeadingDigitsValue(t);
    return m >= 1 && m <= 12;
  });
  ledger.monthName = shell.monthNames[static_cast<size_t>(LeadingDigitsValue(month))];
  s.PrintAt(6, 23, ledger.monthName, fg, bg);

  EditUntilAccepted(p, 6, 40, 43, ledger.year, INPUT_DIGITS,
                    [](const std::string& t) { return t.size() == 4; });

  s.PrintCentred(STATUS_ROW, 1, 80, "Drücken Sie die Plus oder die Minustaste"_cp, fg, c.green);
  s.PrintAt(6, 66, "[+/-]", fg, bg);
  const bool negative = s.WaitKey("+-") == 2;
  s.PrintCentred(STATUS_ROW, 1, 80, std::string(70, ' '), fg, c.green);

  s.PrintAt(6, 64, std::string(AMOUNT_DIGITS, ' '), fg, bg);
  EditUntilAccepted(p, 6, 64, 71, shell.openingBalanceText, INPUT_DIGITS,
                    [](const std::string& t) { return !t.empty(); });
  const auto cents = static_cast<int32_t>(
      std::min<int64_t>(LeadingDigitsValue(shell.openingBalanceText), BALANCE_LIMIT));
  ledger.openingBalance = negative ? -cents : cents;
  if (negative) {
    s.SetColours(c.lightRed, c.black);
    ShowOpeningBalance(p, c.lightRed, c.black);
  } else {
    s.SetColours(fg, bg);
    ShowOpeningBalance(p, fg, bg);
  }

  ledger.bookings.clear();
  p.editor.currentBooking = 1;
  p.editor.cursorRow = TABLE_FIRST_ROW;
}

void ShowMonthHeader(Program& p) {
  Screen& s = p.screen;
  const Palette& c = s.palette;
  Ledger& ledger = p.ledger;
  const int fg = c.brightWhite;
  const int bg = c.blue;

  // Texts from a file may be longer than their places; they stop short of the next label.
  s.PrintAt(4, 12, std::string_view(ledger.accountName).substr(0, ACCOUNT_NAME_LENGTH), fg, bg);
  const int page =
      ledger.bookingCount() == 0 ? ledger.firstPage : PageOfBooking(ledger, ledger.bookingCount());
  s.PrintAt(6, 10, FormatMask("####", page), fg, bg);
  s.PrintAt(6, 23, std::string_view(ledger.monthName).substr(0, MONTH_FIELD_WIDTH), fg, bg);
  s.PrintAt(6, 40, std::string_view(ledger.year).substr(0, YEAR_FIELD_WIDTH), fg, bg);
  if (ledger.openingBalance > 0) {
    ShowOpeningBalance(p, fg, bg);
  } else {
    ShowOpeningBalance(p, c.lightRed, c.black);
  }

  EditorState& e = p.editor;
  if (ledger.bookingCount() < MAX_BOOKINGS) {
    e.currentBooking = static_cast<int16_t>(ledger.bookingCount() + 1);
    e.cursorRow = TABLE_FIRST_ROW;
  } else {
    e.currentBooking = MAX_BOOKINGS;
    e.cursorRow = TABLE_LAST_ROW;
    MonthEditorHost host(p);
    ShowTableRows(p.editorDesk(host), MAX_BOOKINGS - (TABLE_LINES - 1));
  }
}
