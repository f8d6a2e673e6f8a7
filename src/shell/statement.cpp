#include "shell/statement.h"

#include <cstdint>
#include <functional>
#include <string_view>

#include "dialogs/file_dialog.h"
#include "files/change_log_file.h"
#include "files/month_file.h"
#include "ledger/number_format.h"
#include "platform/cp437.h"
#include "platform/dos/dos_file.h"
#include "platform/text_items.h"
#include "screen/edit_field.h"
#include "screen/file_error.h"
#include "screen/layouts.h"
#include "screen/window_guard.h"
#include "shell/errors.h"
#include "shell/month_flows.h"
#include "shell/program.h"

namespace {

constexpr char FORM_FEED = 12;
constexpr char ESC = 27;

// The printer channel as the statement sees it: a byte stream that keeps a print position.
// Control bytes take no column; everything else, escape sequences' letters included, takes one.
class PrintChannel {
 public:
  void Send(std::string_view bytes) {
    out.append(bytes);
    for (char c : bytes) {
      if (static_cast<unsigned char>(c) >= 32) ++position_;
    }
  }
  void Send(char c) { Send(std::string_view(&c, 1)); }
  void Repeat(char c, int count) {
    out.append(static_cast<std::size_t>(count), c);
    if (static_cast<unsigned char>(c) >= 32) position_ += count;
  }
  void LineEnd() {
    out += "\r\n";
    position_ = 1;
  }
  void Tab(int column) {
    if (position_ > column) LineEnd();
    Repeat(' ', column - position_);
  }

  std::string out;

 private:
  int position_ = 1;  // column the next byte takes; a new job always starts at 1
};

struct RuleCharacters {
  char verticalBar, horizontalRule, doubleRule;
};

// A control byte inside a text from a file would reach the printer as a command (a form feed,
// a pitch change, a reset): every byte below 32 prints as this one visible character instead,
// on every printer type and in the PDF.
constexpr char STAND_IN = '?';

std::string Printable(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 32) c = STAND_IN;
  }
  return out;
}

RuleCharacters RulesFor(int printerType) {
  if (printerType == 3) return {'I', '-', '='};
  return {"│"_cp[0], "─"_cp[0], "═"_cp[0]};
}

// The value the top-margin text stands for: its leading digits, 0 without any.
int TopMarginLines(const std::string& text) {
  std::size_t i = text.find_first_not_of(' ');
  int lines = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (lines < 1000) lines = lines * 10 + (text[i] - '0');
  }
  return lines;
}

// What every part of a statement needs to know about the printer.
struct StatementForm {
  int printerType;
  RuleCharacters rules;
  int marginLines;
};

void Rule(PrintChannel& ch, char c) {
  ch.Tab(7);
  ch.Repeat(c, PRINT_RULE_WIDTH);
}

// Top margin, title, account and page number, the opening balance on the first page only, and
// the column heads; ends on the rule above the first booking line.
void PageHead(PrintChannel& ch, const Ledger& ledger, const StatementForm& form, int pageNumber,
              bool firstPage) {
  for (int k = 0; k < form.marginLines; ++k) ch.LineEnd();

  ch.Tab(7);
  std::string title =
      "Kontoabrechnung  " + Printable(ledger.monthName) + " " + Printable(ledger.year);
  switch (form.printerType) {
    case 1:
      ch.Send('\x0E');  // SO: double width for the rest of the line
      ch.Send(title);
      break;
    case 2:
      ch.Send("\x1B(s1Q\x1B(s5H");
      ch.Send(title);
      ch.Send("\x1B(s10H");
      ch.LineEnd();
      break;
    case 3:
      ch.Send("K o n t o a b r e c h n u n g    " + Printable(ledger.monthName) + "  " +
              Printable(ledger.year));
      break;
    default:
      break;
  }

  Rule(ch, form.rules.doubleRule);
  ch.LineEnd();

  ch.Tab(7);
  ch.Send("Konto: ");
  ch.Send(Printable(ledger.accountName));
  ch.Tab(70);
  ch.Send("Seite:");
  ch.Send(NumberItem(pageNumber));
  ch.LineEnd();

  if (firstPage) {
    ch.Tab(7);
    ch.Send("Anfangsbestand: ");
    ch.Send(FormatMaskTrimmed("#######.##", ledger.openingBalance));
    ch.LineEnd();
  }

  Rule(ch, form.rules.horizontalRule);
  ch.LineEnd();

  const char bar = form.rules.verticalBar;
  ch.Tab(8);
  ch.Send(std::string("Nr.") + bar + "Dat." + bar + " Einnahmen" + bar + " Ausgaben " + bar +
          "  Bestand  " + bar + " Text");
  ch.LineEnd();

  Rule(ch, form.rules.horizontalRule);
}

// Booking i (1-based) as one line, with a blank line before it.
void BookingLine(PrintChannel& ch, const Ledger& ledger, int i, char bar) {
  const Booking& b = ledger.booking(i);
  const int64_t amount = b.amount;
  ch.LineEnd();
  ch.Send(FormatMask("#########", i));
  ch.Tab(11);
  ch.Send(bar);
  ch.Send(FormatMask("###", b.day));
  ch.Tab(16);
  ch.Send(bar);
  if (amount > 0) ch.Send(FormatMask("######.##", amount));
  ch.Tab(27);
  ch.Send(bar);
  if (amount < 0) ch.Send(FormatMask("######.##", -amount));
  ch.Tab(38);
  ch.Send(bar);
  ch.Send(FormatMask("#######.##", b.balance));
  ch.Tab(50);
  ch.Send(bar);
  ch.Tab(52);
  ch.Send(Printable(b.text));
  ch.LineEnd();
}

// The totals line under the last page, its double rule and the printer's reset.
// chainHead: printed on a line of its own after the statement when given.
void Totals(PrintChannel& ch, const StatementForm& form, int64_t incomeTotal, int64_t expenseTotal,
            int64_t closing, std::string_view chainHead) {
  const char bar = form.rules.verticalBar;
  ch.Tab(7);
  ch.Send(bar);
  ch.Send(" Einnahmen: ");
  ch.Send(FormatMaskTrimmed("#######.##", incomeTotal));
  ch.Tab(32);
  ch.Send(bar);
  ch.Send(" Ausgaben: ");
  ch.Send(FormatMaskTrimmed("#######.##", expenseTotal));
  ch.Tab(56);
  ch.Send(bar);
  ch.Send(" Endbestand: ");
  ch.Send(FormatMaskTrimmed("#######.##", closing));
  ch.LineEnd();
  Rule(ch, form.rules.doubleRule);
  if (!chainHead.empty()) {
    ch.LineEnd();
    ch.Tab(7);
    ch.Send("Kette: ");
    ch.Send(chainHead);
    ch.LineEnd();
  }
  ch.Send(FORM_FEED);
  if (form.printerType == 1 || form.printerType == 3) {
    ch.Send(ESC);
    ch.Send('@');
  } else if (form.printerType == 2) {
    ch.Send(ESC);
    ch.Send('E');
  }
}

// The whole job, handed to pageDone after every page so that a long statement reaches the
// printer while it is made. chainHead: the month's log head for the last page, or empty.
void BuildStatement(const Program& p, const std::function<void(std::string&)>& pageDone,
                    std::string_view chainHead = {}) {
  const Ledger& ledger = p.ledger;
  const StatementForm form{p.settings.printerType, RulesFor(p.settings.printerType),
                           TopMarginLines(p.settings.topMarginText)};
  const int count = ledger.bookingCount();

  // 64 bits: 999 bookings near the balance limit overflow 32-bit totals.
  int64_t incomeTotal = 0;
  int64_t expenseTotal = 0;
  int pageNumber = ledger.firstPage;
  int lastPrinted = 0;

  PrintChannel ch;
  for (;;) {
    PageHead(ch, ledger, form, pageNumber, lastPrinted == 0);
    for (int k = 0; k < BOOKINGS_PER_PAGE && lastPrinted < count; ++k) {
      const int i = ++lastPrinted;
      BookingLine(ch, ledger, i, form.rules.verticalBar);
      const int64_t amount = ledger.booking(i).amount;
      if (amount > 0) {
        incomeTotal += amount;
      } else {
        expenseTotal -= amount;
      }
    }
    Rule(ch, form.rules.horizontalRule);
    ch.LineEnd();
    if (lastPrinted >= count) break;
    ch.Send(FORM_FEED);
    ++pageNumber;
    pageDone(ch.out);
  }

  const int64_t closing = ledger.balanceAfter(count);
  Totals(ch, form, incomeTotal, expenseTotal, closing, chainHead);
  pageDone(ch.out);
}

void Report(Program& p, int error) {
  if (error != 0) HandleRuntimeError(p, error);
}

}  // namespace

std::string StatementTitle(const Ledger& ledger) {
  return "Kontoabrechnung " + Printable(ledger.monthName) + " " + Printable(ledger.year);
}

std::string StatementBytes(const Program& p) {
  std::string job;
  BuildStatement(p, [&](std::string& page) {
    job += page;
    page.clear();
  });
  return job;
}

bool PrintLoadedStatement(Program& p) {
  PrinterPort& printer = p.platform.printer;
  p.fileErrorFlag = 0;
  const Ledger& ledger = p.ledger;
  Report(p, printer.BeginJob(StatementTitle(ledger)));
  // The month's log head goes on paper for the adviser; only a document gets the line, so that
  // the byte streams of the printer types stay as they always were.
  const std::string head = printer.MakesDocuments() ? ChainHeadText(p.monthOrigin, ledger) : "";
  // A recoverable failure does not stop the job: every page is still offered to the printer.
  BuildStatement(
      p,
      [&](std::string& page) {
        Report(p, printer.Write(page));
        page.clear();
      },
      head);
  Report(p, printer.EndJob());
  return p.fileErrorFlag == 0;
}

void PrintStatement(Program& p) {
  Screen& s = p.screen;
  const Palette& c = s.palette;

  DrawTitleScreen(s, "Saldimora ausdrucken", c.red, p.Today());

  p.shell.chosenFileName = p.shell.lastFileName;
  SelectFile(p.filesDesk(), 5, 14, FileDialogColours(c), WithPaletteShadow(SelectMode::Pick, c),
             p.settings.dataDirectory, "SAL", p.shell.chosenFileName);
  if (p.shell.chosenFileName.empty()) return;

  // A month that cannot be read is never printed half: tell the user and go back to the menu.
  p.shell.lastFileName = p.shell.chosenFileName;
  DosFiles& files = p.files();
  p.fileErrorFlag = 0;
  bool loaded = false;
  {
    // The bytes give the printed month's origin: its log's head goes on a PDF statement.
    const std::string path = p.settings.dataDirectory + p.shell.chosenFileName;
    DosFile file = DosFile::ForReading(files, path, DosFiles::ReadAs::Bytes);
    std::string bytes;
    loaded = p.fileErrorFlag == 0 && LoadMonthInto(p, file.number(), &bytes);
    p.monthOrigin = loaded ? OriginOf(files, path, bytes) : MonthOrigin{};
  }
  if (!loaded) {
    ShowFileError(p.screen);
    return;
  }

  WindowGuard marginWindow(s, 8, 15, 5, 50, c.brightWhite, c.magenta, FRAME_HALF_SIDES, c.shadow);
  s.PrintInWindow(2, 4, "Bitte geben Sie den oberen Rand ein.", c.brightWhite, c.magenta);
  s.PrintInWindow(2, 41, "   ", c.brightWhite, c.black);
  KeyCode exitKeys = keys::kEnter;
  EditField(s, 10, 57, 57, p.settings.topMarginText, c.brightWhite, c.black, exitKeys, INPUT_DIGITS,
            1);
  marginWindow.Close();

  WindowGuard waitWindow(s, 10, 15, 5, 50, c.yellow, c.black, FRAME_HALF_SIDES, c.shadow);
  s.PrintCentredInWindow(2, "Bitte warten es wird gedruckt", c.yellow, c.black);
  p.platform.console.Show(s.text);  // the job is synchronous: show the window before it runs

  bool printed = PrintLoadedStatement(p);
  waitWindow.Close();
  // A failed print must never pass for a good one.
  if (!printed) ShowFileError(p.screen);
}
