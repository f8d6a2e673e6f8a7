/*
 * Compares the printed month statement byte by byte, first as the string StatementBytes builds,
 * then as a job sent by PrintLoadedStatement, and last through key 3 of the main menu. Expected
 * pages are put together from readable UTF-8 pieces and converted by Bytes into what the chosen
 * printer type receives. A capturing printer counts jobs, keeps their bytes and can be told to
 * fail at the beginning, while writing or at the end. Menu tests queue keys, run until these are
 * used up and inspect the screen left behind. Errors 24 and 27 end the run by FatalError, whereas
 * 57 leads to the file error message.
 */
#include "shell/statement.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "shell/errors.h"
#include "shell/main_menu.h"
#include "support/capture_printer.h"
#include "support/months.h"
#include "support/test_program.h"

namespace {

// Expected texts are written as they read (UTF-8, with the box characters) and turned into
// printer bytes here; type 3 swaps the box characters for its plain ones.
std::string Bytes(const std::string& utf8, int printerType = 1) {
  // ASCII, control bytes included, stays as it is; only the box characters are converted.
  std::string s;
  // DecodeUtf8 moves i past one character, so the loop header has no step and i - start is that
  // character's length. The three bytes of │ become one CP437 byte; a length of 1 is copied
  // untouched, which keeps ESC, form feed and line ends intact.
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t start = i;
    cp437::DecodeUtf8(utf8, i);
    std::string_view one(utf8.data() + start, i - start);
    s += one.size() == 1 ? std::string(one) : cp437::FromUtf8(one);
  }
  // The swap waits until after the conversion, when each box character is a single byte that can
  // be compared and replaced in place.
  if (printerType == 3) {
    for (char& c : s) {
      if (c == "│"_cp[0]) c = 'I';
      if (c == "─"_cp[0]) c = '-';
      if (c == "═"_cp[0]) c = '=';
    }
  }
  return s;
}

// Takes a string because a box character is three bytes in UTF-8 and does not fit a char.
std::string Repeat(const std::string& utf8, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += utf8;
  return out;
}

const std::string kDouble = "      " + Repeat("═", 73);
const std::string kSingle = "      " + Repeat("─", 73);
const std::string kHeader = "       Nr.│Dat.│ Einnahmen│ Ausgaben │  Bestand  │ Text\r\n";

// Amount and day are plain int so that computed values can stand in braces; a computed int would
// not be allowed to narrow to int16_t there. LoadMonth does the cast.
struct BookingFixture {
  int amount;
  int day;
  std::string text;
};

// Haushalt, first page 3, Mai 1993, opening balance 9.00; balances run on from it.
void LoadMonth(Program& p, const std::vector<BookingFixture>& bookings, int opening = 900) {
  std::vector<EnteredBooking> entries;
  for (const auto& b : bookings) entries.push_back({b.amount, static_cast<int16_t>(b.day), b.text});
  // MonthOf adds the running balances. For kThree they are 900 + 1234 = 2134, then 2084 after -50,
  // and 2084 again after the zero booking.
  p.ledger = MonthOf({"Haushalt", 3, "Mai", "1993", opening}, entries);
}

std::string Money(long long cents) {
  char buf[32];
  // The sign is printed separately, because -50 / 100 is 0 in whole numbers and would lose it: -50
  // has to read -0.50.
  std::snprintf(buf, sizeof buf, "%s%lld.%02lld", cents < 0 ? "-" : "", std::llabs(cents) / 100,
                std::llabs(cents) % 100);
  return buf;
}

// One booking line, laid out by printf widths: number in 9, day in 3, money in 9 and 10.
std::string BookingLine(int i, int day, const std::string& income, const std::string& expense,
                        const std::string& balance, const std::string& text) {
  // Without the text a line takes 63 bytes, since each of its five separators is three bytes in
  // UTF-8. That leaves 96 bytes for the text; snprintf would cut off more. The separators stand in
  // the format itself, so they do not disturb the printf widths.
  char buf[160];
  std::snprintf(buf, sizeof buf, "%9d │%3d │%9s │%9s │%10s │ %s\r\n", i, day, income.c_str(),
                expense.c_str(), balance.c_str(), text.c_str());
  return buf;
}

// Blanks up to a width counted in characters, not UTF-8 bytes.
std::string PadTo(std::string utf8, std::size_t width) {
  std::size_t chars = 0;
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. The income block
  // with 0.00 is 23 characters long and gets 8 blanks to reach 31; a text already at the width or
  // beyond stays as it is.
  for (unsigned char c : utf8) chars += (c & 0xC0) != 0x80;
  if (chars < width) utf8.append(width - chars, ' ');
  return utf8;
}

std::string AccountLine(int page) {
  std::string line = "      Konto: Haushalt";
  // Puts the page label in column 70: the 21 characters before it are followed by 48 blanks.
  // Counting bytes is enough here, as the line is plain ASCII.
  line.append(69 - line.size(), ' ');
  return line + "Seite: " + std::to_string(page) + " \r\n";
}

// One income, one expense and one zero, so that each way of filling the two money columns occurs;
// the zero leaves both empty.
const std::vector<BookingFixture> kThree = {{1234, 4, "Lohn"}, {-50, 5, "Brot"}, {0, 6, "Null"}};

// Everything after the title line of the three-booking month.
const std::string kThreeBody =
    kDouble + "\r\n" +
    "      Konto: Haushalt                                                Seite: 3 \r\n"
    "      Anfangsbestand: 9.00\r\n" +
    kSingle + "\r\n" + kHeader + kSingle + "\r\n" +
    "        1 │  4 │    12.34 │          │     21.34 │ Lohn\r\n"
    "\r\n"
    "        2 │  5 │          │     0.50 │     20.84 │ Brot\r\n"
    "\r\n"
    "        3 │  6 │          │          │     20.84 │ Null\r\n" +
    kSingle + "\r\n" +
    "      │ Einnahmen: 12.34       │ Ausgaben: 0.50        │ Endbestand: 20.84\r\n" + kDouble +
    "\f";

}  // namespace

TEST(StatementBytes, WholeJobPerPrinterTypeAndTopMargin) {
  struct Case {
    int printerType;
    // Kept as text, as the setting is. For type 2 the margin 3 shows up as three line ends before
    // the title.
    std::string margin;
    std::string title;  // what precedes the first rule
    // The type 2 reset, ESC E, is split into two literals because E is a hex digit and would
    // otherwise be read as part of the \x escape.
    std::string reset;
  } cases[] = {
      {1, "", "      \x0EKontoabrechnung  Mai 1993\r\n", "\x1B@"},
      {2, "3", "\r\n\r\n\r\n      \x1B(s1Q\x1B(s5HKontoabrechnung  Mai 1993\x1B(s10H\r\n",
       "\x1B"
       "E"},
      {3, "", "      K o n t o a b r e c h n u n g    Mai  1993\r\n", "\x1B@"},
      // Any other type: no title line and no reset; the rule follows the title's tab directly.
      {0, "", "", ""},
      {7, "0", "", ""},
      // A top margin that is not a digit counts as no margin.
      {1, "x", "      \x0EKontoabrechnung  Mai 1993\r\n", "\x1B@"},
  };
  for (const auto& c : cases) {
    TestProgram t;
    LoadMonth(t.p(), kThree);
    t.p().settings.printerType = static_cast<int16_t>(c.printerType);
    t.p().settings.topMarginText = c.margin;
    // Title and reset are ASCII and are compared as written; only the body has box characters to
    // convert for the printer type.
    EXPECT_EQ(StatementBytes(t.p()), c.title + Bytes(kThreeBody, c.printerType) + c.reset)
        << "type " << c.printerType << " margin '" << c.margin << "'";
  }
}

TEST(StatementBytes, TypeThreeUsesOnlyPlainCharacters) {
  TestProgram t;
  LoadMonth(t.p(), kThree);
  t.p().settings.printerType = 3;
  // The loop variable has to be unsigned. As a signed char, a byte of 128 or more would be
  // negative and pass the comparison.
  for (unsigned char c : StatementBytes(t.p())) EXPECT_LT(c, 128);
}

TEST(StatementBytes, MonthWithoutBookingsPrintsOnePageWithTheOpeningBalanceAsClosing) {
  TestProgram t;
  LoadMonth(t.p(), {}, -1999);
  t.p().settings.printerType = 1;
  // With no bookings the rule under the column heads is followed at once by the closing rule, and
  // -19.99 appears as both opening and closing balance.
  std::string expected = "      \x0EKontoabrechnung  Mai 1993\r\n" + kDouble + "\r\n" +
                         AccountLine(3) + "      Anfangsbestand: -19.99\r\n" + kSingle + "\r\n" +
                         kHeader + kSingle + "\r\n" + kSingle + "\r\n" +
                         "      │ Einnahmen: 0.00        │ Ausgaben: 0.00        │ Endbestand: "
                         "-19.99\r\n" +
                         kDouble + "\f\x1B@";
  EXPECT_EQ(StatementBytes(t.p()), Bytes(expected));
}

TEST(StatementBytes, PagesHold28BookingsAndLaterPagesHaveNoOpeningBalance) {
  // One booking, an exactly full page, and one booking too many: 28 must not start an empty second
  // page, and 29 must put a single line on page 4.
  for (int count : {1, 28, 29}) {
    TestProgram t;
    std::vector<BookingFixture> bookings;
    for (int i = 1; i <= count; ++i) {
      // Odd numbers are incomes and even ones expenses, 1 giving 100 and 2 giving -200. Days run
      // from 1 to 28 and begin again, so booking 29 has day 1.
      bookings.push_back(
          {i % 2 ? 100 * i : -100 * i, (i - 1) % 28 + 1, "Posten " + std::to_string(i)});
    }
    LoadMonth(t.p(), bookings);
    t.p().settings.printerType = 1;
    t.p().settings.topMarginText = "1";

    // Margin, title and upper rule are repeated on every page, not just on the first.
    const std::string title = "\r\n      \x0EKontoabrechnung  Mai 1993\r\n" + kDouble + "\r\n";
    std::string expected;
    long long balance = 900, income = 0, expense = 0;
    for (int first = 1, page = 3; first <= count; first += 28, ++page) {
      expected += title + AccountLine(page);
      if (first == 1) expected += "      Anfangsbestand: 9.00\r\n";
      // This rule gets no line end here because each booking brings one in front. The first ends
      // the rule; the later ones make the blank line between bookings.
      expected += kSingle + "\r\n" + kHeader + kSingle;
      for (int i = first; i < first + 28 && i <= count; ++i) {
        long long amount = i % 2 ? 100 * i : -100 * i;
        balance += amount;
        (amount > 0 ? income : expense) += std::llabs(amount);
        expected += "\r\n" + BookingLine(i, (i - 1) % 28 + 1, amount > 0 ? Money(amount) : "",
                                         amount < 0 ? Money(-amount) : "", Money(balance),
                                         "Posten " + std::to_string(i));
      }
      expected += kSingle + "\r\n";
      // A form feed separates pages only when another follows. The last page gets its own after
      // the totals.
      if (first + 28 <= count) expected += "\f";
    }
    // Padding to 31 and then 24 characters starts the expense block in column 32 and the closing
    // balance in column 56.
    expected += PadTo("      │ Einnahmen: " + Money(income), 31) +
                PadTo("│ Ausgaben: " + Money(expense), 24) + "│ Endbestand: " + Money(balance) +
                "\r\n" + kDouble + "\f\x1B@";
    EXPECT_EQ(StatementBytes(t.p()), Bytes(expected)) << count << " bookings";
  }
}

TEST(StatementBytes, TotalsBeyond32BitsArePrintedInFull) {
  // 999 bookings swinging between the balance limits: 500 incomes of 1,999,999.98 each.
  TestProgram t;
  Ledger& l = t.p().ledger;
  MonthHeader header = l.header();
  header.firstPage = 1;
  header.openingBalance = -99999999;
  std::vector<EnteredBooking> entries;
  // The 500 odd entries add 199999998 each and the 499 even ones take off 199999997, so incomes
  // reach 99999999000 hundredths, far above the 32-bit limit of 2147483647. The closing balance is
  // -99999999 + 99999999000 - 99799998503 = 100000498.
  for (int i = 1; i <= MAX_BOOKINGS; ++i)
    entries.push_back({i % 2 ? 2 * 99999999 : -2 * 99999999 + 1, 0, ""});
  l = MonthOf(std::move(header), entries);
  t.p().settings.printerType = 3;
  // With these totals the first two blocks are exactly 31 and 24 characters long, which leaves no
  // blank before the next separator.
  std::string job = StatementBytes(t.p());
  // Each wide total pushes the next separator onto the column it tabs to.
  EXPECT_NE(job.find("      I Einnahmen: 999999990.00I Ausgaben: 997999985.03I Endbestand: "
                     "1000004.98\r\n"),
            std::string::npos);
  // 36 pages, numbered on from the first.
  EXPECT_NE(job.find("Seite: 36 \r\n"), std::string::npos);
  // 35 full pages hold 980 bookings, and the remaining 19 go on the 36th.
  EXPECT_EQ(job.find("Seite: 37 "), std::string::npos);
}

TEST(PrintLoadedStatement, TwoJobsInOneRunAreAlike) {
  TestProgram t;
  LoadMonth(t.p(), kThree);
  t.p().settings.printerType = 1;  // ends right of column 7 after ESC @
  // Serves as the pattern for both jobs. The second equals it only if the column where the first
  // one stopped has no influence on its tabs.
  std::string one = StatementBytes(t.p());
  EXPECT_TRUE(PrintLoadedStatement(t.p()));
  EXPECT_TRUE(PrintLoadedStatement(t.p()));
  EXPECT_EQ(t.printer.jobs, 2);
  EXPECT_EQ(t.printer.bytes, one + one);
}

TEST(PrintLoadedStatement, PortErrorsMapToTheErrorTable) {
  // begin and write are the error numbers the printer returns at those two steps, 0 meaning
  // success. Errors 24 and 27 must throw at either step; 57 must not.
  struct Case {
    int begin, write;
    int fatal;  // 0: recoverable
  } cases[] = {{24, 0, 24}, {27, 0, 27}, {0, 24, 24}, {0, 27, 27}, {0, 57, 0}};
  for (const auto& c : cases) {
    TestProgram t;
    LoadMonth(t.p(), kThree);
    t.printer.beginError = c.begin;
    t.printer.writeError = c.write;
    if (c.fatal) {
      try {
        PrintLoadedStatement(t.p());
        // Reached only if nothing was thrown; without it a missing FatalError would pass
        // unnoticed.
        ADD_FAILURE() << "no FatalError for " << c.fatal;
      } catch (const FatalError& e) {
        EXPECT_EQ(e.number, c.fatal);
      }
    } else {
      EXPECT_FALSE(PrintLoadedStatement(t.p()));
      // A recoverable error is reported twice over, by the false return and by the flag that the
      // flows test.
      EXPECT_EQ(t.p().fileErrorFlag, 1);
    }
  }
}

// --- menu key 3 -------------------------------------------------------------------------

namespace {

// The three-booking month as a month file.
const std::string kMonthFile =
    "Haushalt\r\n 3 \r\nMai\r\n1993\r\n 900 \r\n"
    " 1234 \r\n 2134 \r\n 4 \r\nLohn\r\n"
    "-50 \r\n 2084 \r\n 5 \r\nBrot\r\n"
    " 0 \r\n 2084 \r\n 6 \r\nNull\r\n";

// Configured for type 1 with MAI93.SAL on offer in the start directory.
void Prepare(TestProgram& t, const std::string& monthFile = kMonthFile) {
  t.StartLikeConfigured(1, 1);
  t.WriteHostFile("MAI93.SAL", monthFile);
  // Set after start-up, so this is the name the file dialog offers whatever start-up left there.
  t.p().shell.lastFileName = "MAI93.SAL";
}

}  // namespace

TEST(PrintStatement, MenuKey3PrintsTheChosenMonthWithTheTypedMargin) {
  TestProgram t;
  Prepare(t);
  t.console.Type("3");            // main menu
  t.console.Press(keys::kEnter);  // the preselected file
  t.console.Type("2");            // top margin
  t.console.Press(keys::kEnter);
  // True means that the keys ran out while the menu was still running, which is how these tests
  // normally stop.
  EXPECT_TRUE(t.RunUntilScriptEnds([&] { ShowMainMenu(t.p()); }));

  EXPECT_EQ(t.p().settings.topMarginText, "2");
  EXPECT_EQ(t.printer.jobs, 1);
  EXPECT_EQ(t.printer.title, "Kontoabrechnung Mai 1993");  // what a PDF printer puts on it
  // The typed 2 becomes two line ends before the title. The body already ends in a form feed, and
  // the reset follows it.
  EXPECT_EQ(t.printer.bytes,
            Bytes("\r\n\r\n      \x0EKontoabrechnung  Mai 1993\r\n" + kThreeBody + "\x1B@"));
  // Back at the main menu, with no message on the way.
  EXPECT_NE(t.Row(18).find("3 = Saldimora ausdrucken"), std::string::npos);
  EXPECT_EQ(t.console.beeps, 0);
}

TEST(PrintStatement, MarginWindowOffersTheCurrentMarginOverTheTitleScreen) {
  TestProgram t;
  Prepare(t);
  t.p().settings.topMarginText = "3";
  t.console.Type("3");
  t.console.Press(keys::kEnter);
  // The script ends inside the margin field: the margin window is on screen.
  EXPECT_TRUE(t.RunUntilScriptEnds([&] { ShowMainMenu(t.p()); }));
  const TextScreen& shown = t.console.lastShown;
  EXPECT_NE(shown.RowUtf8(10).find("Bitte geben Sie den oberen Rand ein."), std::string::npos);
  // The field already contains the 3 from the settings before a key is typed into it.
  EXPECT_EQ(shown.At(10, 57).ch, '3');
  EXPECT_EQ(shown.At(10, 57).attr, MakeAttribute(15, 0));
  EXPECT_EQ(t.printer.jobs, 0);

  // The title screen stands behind the dialogs.
  bool titled = false;
  for (int row = 1; row <= 25; ++row) {
    titled |= shown.RowUtf8(row).find("Saldimora ausdrucken") != std::string::npos;
  }
  EXPECT_TRUE(titled);
}

namespace {

// Keeps what the console last showed when the job began.
struct WatchingPrinter : CapturePrinter {
  explicit WatchingPrinter(TestConsole& console) : console(console) {}
  int BeginJob(std::string_view title) override {
    // The snapshot comes before the job is passed on, so it shows what is on screen while printing
    // starts.
    shownAtStart = console.lastShown;
    return CapturePrinter::BeginJob(title);
  }
  TestConsole& console;
  // A copy, unlike the console reference: lastShown changes again once the menu is redrawn.
  TextScreen shownAtStart;
};

}  // namespace

TEST(PrintStatement, EnterKeepsTheMarginAndTheWaitingWindowShowsDuringTheJob) {
  TestProgram t;
  WatchingPrinter printer(t.console);
  // A second Program on the same console, files and clock, because the one inside t prints to its
  // own printer. The watching printer is declared earlier and so outlives it.
  Program p(Platform{t.console, *t.files, printer, t.clock});
  // Has to exist before StartUp, which takes the margin 3 from its last line.
  t.WriteHostFile("SALDI15.INF", "\r\n 1 \r\n 1 \r\n3\r\n");
  t.WriteHostFile("MAI93.SAL", kMonthFile);
  StartUp(p);
  p.shell.lastFileName = "MAI93.SAL";
  t.console.Type("3");
  t.console.Press({keys::kEnter, keys::kEnter});
  EXPECT_TRUE(t.RunUntilScriptEnds([&] { ShowMainMenu(p); }));

  EXPECT_EQ(p.settings.topMarginText, "3");
  // Seven bytes are the three line ends of the margin, two bytes each, and the first blank of the
  // title.
  EXPECT_EQ(printer.bytes.substr(0, 7), "\r\n\r\n\r\n ");
  EXPECT_NE(printer.shownAtStart.RowUtf8(12).find("Bitte warten es wird gedruckt"),
            std::string::npos);
  EXPECT_EQ(printer.shownAtStart.At(12, 40).attr, MakeAttribute(14, 0));
}

TEST(PrintStatement, CancelledDialogPrintsNothing) {
  TestProgram t;
  Prepare(t);
  t.console.Type("3");
  // Esc answers the file dialog, so the margin is not asked for and the menu returns.
  t.console.Press(keys::kEsc);
  EXPECT_TRUE(t.RunUntilScriptEnds([&] { ShowMainMenu(t.p()); }));
  EXPECT_EQ(t.printer.jobs, 0);
  EXPECT_NE(t.Row(18).find("3 = Saldimora ausdrucken"), std::string::npos);
}

TEST(PrintStatement, UnreadableMonthShowsTheFileErrorAndPrintsNothing) {
  TestProgram t;
  Prepare(t, "Haushalt\r\n 3 \r\nMai\r\n");  // ends inside the header: no month file
  t.console.Type("3");
  // A single Enter is enough to reach the message: the month is read before the margin window
  // would open.
  t.console.Press(keys::kEnter);
  EXPECT_TRUE(t.RunUntilScriptEnds([&] { ShowMainMenu(t.p()); }));
  EXPECT_EQ(t.printer.jobs, 0);
  EXPECT_NE(t.console.lastShown.RowUtf8(23).find("Falscher Dateiname oder Laufwerksfehler"),
            std::string::npos);
}

TEST(PrintStatement, IoErrorRunsTheJobToItsEndThenShowsTheFileError) {
  TestProgram t;
  Prepare(t);
  // The failure comes only at the end of the job, so the complete bytes are expected although the
  // error is shown afterwards.
  t.printer.endError = 57;
  t.console.Type("3");
  t.console.Press({keys::kEnter, keys::kEnter});
  EXPECT_TRUE(t.RunUntilScriptEnds([&] { ShowMainMenu(t.p()); }));
  EXPECT_EQ(t.printer.bytes,
            Bytes("      \x0EKontoabrechnung  Mai 1993\r\n" + kThreeBody + "\x1B@"));
  // The script ran out on the message, before the menu came back.
  EXPECT_NE(t.console.lastShown.RowUtf8(23).find("Falscher Dateiname oder Laufwerksfehler"),
            std::string::npos);
  EXPECT_EQ(t.console.beeps, 1);

  // Enter on the message leads back to the menu.
  TestProgram u;
  Prepare(u);
  // The same message must also follow an error while writing; the third Enter dismisses it.
  u.printer.writeError = 57;
  u.console.Type("3");
  u.console.Press({keys::kEnter, keys::kEnter, keys::kEnter});
  EXPECT_TRUE(u.RunUntilScriptEnds([&] { ShowMainMenu(u.p()); }));
  EXPECT_NE(u.Row(18).find("3 = Saldimora ausdrucken"), std::string::npos);
}

TEST(PrintStatement, PrinterNotRespondingOrOutOfPaperEndsTheRunWithoutTheConfiguration) {
  for (int error : {24, 27}) {
    TestProgram t;
    Prepare(t);
    // Read after start-up, to be compared with the file once the run has failed.
    const std::string configuration = t.ReadHostFile("SALDI15.INF");
    // The two errors strike at different steps, 24 when the job begins and 27 on writing.
    t.printer.beginError = error == 24 ? 24 : 0;
    t.printer.writeError = error == 27 ? 27 : 0;
    t.console.Type("3");
    t.console.Press(keys::kEnter);
    t.console.Type("4");  // a margin that would reach the configuration at a normal end
    t.console.Press(keys::kEnter);
    t.console.Type("5");
    try {
      // Called directly, since this run should end by an exception and not by running out of keys.
      ShowMainMenu(t.p());
      ADD_FAILURE() << "no FatalError for " << error;
    } catch (const FatalError& e) {
      EXPECT_EQ(e.number, error);
    }
    // Columns 4 to 21 are the 18 characters of the message, its closing blank included.
    EXPECT_EQ(t.Text(24, 4, 21), "System Fehler  " + std::to_string(error) + " ");
    // The margin 4 was typed before the error, so an unchanged file shows that the fatal end did
    // not write the settings.
    EXPECT_EQ(t.ReadHostFile("SALDI15.INF"), configuration);
  }
}
