#include "shell/month_flows.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dialogs/save_dialog.h"
#include "editor/booking_table.h"
#include "files/month_file.h"
#include "platform/cp437.h"
#include "platform/text_items.h"
#include "shell/main_menu.h"
#include "support/test_program.h"

namespace {

// A month file with `count` bookings of 1.00 each.
std::string MonthFile(const std::string& month, const std::string& year, int firstPage,
                      int32_t opening, int count) {
  std::string out = "Giro\r\n" + NumberItem(firstPage) + "\r\n" + month + "\r\n" + year + "\r\n" +
                    NumberItem(opening) + "\r\n";
  for (int i = 1; i <= count; ++i) {
    out +=
        " 100 \r\n" + NumberItem(opening + 100 * i) + "\r\n 1 \r\nB" + std::to_string(i) + "\r\n";
  }
  return out;
}

class MonthFlowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.StartLikeConfigured();
    PrepareMenuPass(t.p());
  }
  // Runs fn until the keys run out (the editor waiting); false when fn returned by itself.
  template <typename Fn>
  bool UntilEditorWaits(Fn fn) {
    return t.RunUntilScriptEnds([&] { fn(t.p()); });
  }
  Ledger& ledger() { return t.p().ledger; }
  TestProgram t;
};

TEST_F(MonthFlowsTest, CarryOverAdvancesMonthAndPages) {
  struct Case {
    const char* month;
    int count;
    const char* newMonth;
    const char* newYear;
    int newPage;
  };
  const Case cases[] = {
      {"Dezember", 40, "Januar", "1994", 1}, {"Mai", 28, "Juni", "1993", 4},
      {"Mai", 29, "Juni", "1993", 5},        {"Mai", 0, "Juni", "1993", 3},
      {"Mai", 999, "Juni", "1993", 39},      {"Maerz", 5, "Maerz", "1993", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.month) + " " + std::to_string(c.count));
    PrepareMenuPass(t.p());
    Ledger& l = ledger();
    l.monthName = c.month;
    l.year = "1993";
    l.firstPage = 3;
    l.openingBalance = -700;
    l.bookings.assign(static_cast<std::size_t>(c.count), Booking{10, 0, 0, ""});
    RecomputeBalances(l, 1);
    CarryOverPreviousMonth(t.p());
    EXPECT_EQ(l.monthName, c.newMonth);
    EXPECT_EQ(l.year, c.newYear);
    EXPECT_EQ(l.firstPage, c.newPage);
    EXPECT_EQ(l.openingBalance, -700 + 10 * c.count);
    EXPECT_EQ(l.bookingCount(), 0);
    EXPECT_TRUE(l.bookings.empty());
    EXPECT_EQ(l.accountName, "");
    EXPECT_EQ(t.p().editor.currentBooking, 1);
    EXPECT_EQ(t.p().editor.cursorRow, 11);
  }
}

TEST_F(MonthFlowsTest, CreatingFromADecemberFileShowsTheNewHeader) {
  t.WriteHostFile("DEZ93.SAL", MonthFile("Dezember", "1993", 7, 5000, 2));
  t.p().shell.lastFileName = "DEZ93.SAL";
  t.console.Press({"j", keys::kEnter});
  EXPECT_TRUE(UntilEditorWaits(CreateMonth));
  EXPECT_EQ(t.Text(4, 12, 15), "Giro");
  EXPECT_EQ(t.Text(6, 10, 13), "   1");
  EXPECT_EQ(t.Text(6, 23, 28), "Januar");
  EXPECT_EQ(t.Text(6, 40, 43), "1994");
  EXPECT_EQ(t.Text(6, 63, 74), "      52.00 ");
  EXPECT_EQ(t.Text(11, 2, 6), "[+/-]");
  EXPECT_EQ(t.p().shell.lastFileName, "DEZ93.SAL");
  // The header was shown, not asked for: the cursor is hidden, the month in the ledger.
  EXPECT_EQ(ledger().monthName, "Januar");
  EXPECT_EQ(t.Text(24, 28, 54), "Esc = Ende       F1 = Hilfe");
}

TEST_F(MonthFlowsTest, HeaderEntryOffersRefusedFieldsAgainAndKeepsItsTextsForTheRun) {
  t.console.Type("n");
  t.console.Type("\rGiro\r");     // an empty name is refused
  t.console.Type("0\r2\r");       // page 0 is refused
  t.console.Type("13\r05\r");     // month 13 is refused
  t.console.Press(keys::kEsc);    // clears the year field
  t.console.Type("199\r1995\r");  // a three-digit year is refused
  t.console.Type("x-");           // only + or - answer the sign question
  t.console.Type("\r500\r");      // an empty balance is refused
  EXPECT_TRUE(UntilEditorWaits(CreateMonth));

  const Ledger& l = ledger();
  EXPECT_EQ(l.accountName, "Giro");
  EXPECT_EQ(l.firstPage, 2);
  EXPECT_EQ(l.monthName, "Mai");
  EXPECT_EQ(l.year, "1995");
  EXPECT_EQ(l.openingBalance, -500);
  EXPECT_EQ(t.Text(6, 10, 13), "   2");
  EXPECT_EQ(t.Text(6, 63, 74), "      -5.00 ");
  const Palette& c = t.p().screen.palette;
  EXPECT_EQ(t.Attr(6, 70), MakeAttribute(c.lightRed, c.black));
  EXPECT_EQ(t.p().editor.currentBooking, 1);

  // The next new month finds page and balance typed before; "+" with 0 is bright white.
  PrepareMenuPass(t.p());
  t.console.Type("nKasse\r\r\r\r+");
  t.console.Press(keys::kEsc);
  t.console.Type("0\r");
  EXPECT_TRUE(UntilEditorWaits(CreateMonth));
  EXPECT_EQ(l.firstPage, 2);
  EXPECT_EQ(l.monthName, "März"_cp);
  EXPECT_EQ(l.year, "1994");
  EXPECT_EQ(l.openingBalance, 0);
  EXPECT_EQ(t.Text(6, 63, 74), "       0.00 ");
  EXPECT_EQ(t.Attr(6, 70), MakeAttribute(c.brightWhite, c.blue));
}

TEST_F(MonthFlowsTest, OpeningAMonthPlacesTheCursorAfterTheLastBooking) {
  t.WriteHostFile("APRIL.SAL", MonthFile("April", "1994", 3, 0, 30));
  t.p().shell.lastFileName = "APRIL.SAL";
  t.console.Press(keys::kEnter);
  EXPECT_TRUE(UntilEditorWaits(OpenMonth));
  EXPECT_EQ(t.p().editor.currentBooking, 31);
  EXPECT_EQ(t.p().editor.cursorRow, 11);
  EXPECT_EQ(t.Text(6, 10, 13), "   4");  // the page of the last booking
  EXPECT_EQ(t.Text(6, 63, 74), "       0.00 ");
  const Palette& c = t.p().screen.palette;
  EXPECT_EQ(t.Attr(6, 70), MakeAttribute(c.lightRed, c.black));  // 0 loaded is shown red
}

TEST_F(MonthFlowsTest, OpeningAFullMonthShowsItsLastFiveBookings) {
  t.WriteHostFile("VOLL.SAL", MonthFile("Mai", "1994", 1, 0, MAX_BOOKINGS));
  t.p().shell.lastFileName = "VOLL.SAL";
  t.console.Press({keys::kEnter, keys::kDown});
  EXPECT_TRUE(UntilEditorWaits(OpenMonth));
  EXPECT_EQ(t.p().editor.currentBooking, 999);
  EXPECT_EQ(t.p().editor.cursorRow, 15);
  EXPECT_EQ(t.Text(11, 2, 6), " 995 ");
  EXPECT_EQ(t.Text(14, 52, 55), "B998");
  EXPECT_EQ(t.Text(15, 2, 6), "[+/-]");
}

// A loaded month never asks for its header, even when its file gives no first page: asking
// would start the month afresh and drop the bookings on the next save.
TEST_F(MonthFlowsTest, LoadedMonthsWithoutAFirstPageKeepTheirBookings) {
  t.WriteHostFile("OHNE.SAL", MonthFile("Mai", "1994", 0, 2500, 2));
  t.p().shell.lastFileName = "OHNE.SAL";
  t.console.Press(keys::kEnter);
  EXPECT_TRUE(UntilEditorWaits(OpenMonth));
  EXPECT_EQ(ledger().bookingCount(), 2);
  EXPECT_EQ(ledger().booking(2).balance, 2700);
  EXPECT_EQ(ledger().accountName, "Giro");
  EXPECT_EQ(t.p().editor.currentBooking, 3);
  EXPECT_EQ(t.Text(6, 10, 13), "   0");
  EXPECT_EQ(t.Text(6, 23, 25), "Mai");
  EXPECT_EQ(t.Text(24, 28, 54), "Esc = Ende       F1 = Hilfe");

  // Carried over without bookings and without a known month, the page stays 0 and the header
  // is shown with the carried balance rather than asked for.
  PrepareMenuPass(t.p());
  t.WriteHostFile("LEER.SAL", MonthFile("Mai 94", "1994", 0, -4200, 0));
  t.p().shell.lastFileName = "LEER.SAL";
  t.console.Press({"j", keys::kEnter});
  EXPECT_TRUE(UntilEditorWaits(CreateMonth));
  EXPECT_EQ(ledger().openingBalance, -4200);
  EXPECT_EQ(ledger().accountName, "Giro");
  EXPECT_EQ(t.Text(6, 63, 74), "     -42.00 ");
  EXPECT_EQ(t.Text(24, 28, 54), "Esc = Ende       F1 = Hilfe");
}

TEST_F(MonthFlowsTest, AFileTheLedgerCannotHoldIsReportedAndTheMenuReturns) {
  t.WriteHostFile("ZUVIEL.SAL", MonthFile("Mai", "1994", 1, 0, MAX_BOOKINGS + 1));
  t.p().shell.lastFileName = "ZUVIEL.SAL";
  t.console.Press({keys::kEnter, keys::kEnter});  // the dialog, then the error message
  EXPECT_FALSE(UntilEditorWaits(OpenMonth));
  EXPECT_EQ(t.console.beeps, 1);
  EXPECT_EQ(ledger().bookingCount(), 0);
  EXPECT_TRUE(ledger().bookings.empty());
}

// Opening a month and carrying one over both end at the menu after the red message when the
// chosen file cannot be opened or ends inside its header; nothing of it stays in the ledger.
TEST_F(MonthFlowsTest, AChosenFileThatCannotBeReadIsReportedAndTheMenuReturns) {
  struct Flow {
    const char* what;
    void (*run)(Program&);
    const char* keysBeforeTheDialog;
  };
  const Flow flows[] = {{"open", OpenMonth, ""}, {"carry over", CreateMonth, "j"}};
  for (const Flow& flow : flows) {
    for (const char* kind : {"vanished", "header cut short"}) {
      SCOPED_TRACE(std::string(flow.what) + ", " + kind);
      PrepareMenuPass(t.p());
      std::filesystem::remove(t.root / "WEG.SAL");
      if (std::string_view(kind) == "vanished") {
        // Listed, but gone by the time it is opened.
        std::filesystem::create_symlink(t.root / "nirgends", t.root / "WEG.SAL");
      } else {
        t.WriteHostFile("WEG.SAL", "Giro\r\n 3 \r\nMai\r\n");
      }
      t.p().shell.lastFileName = "WEG.SAL";
      const int beeps = t.console.beeps;
      t.console.Type(flow.keysBeforeTheDialog);
      t.console.Press({keys::kEnter, keys::kEnter});  // the offered file, then the message
      EXPECT_FALSE(UntilEditorWaits(flow.run)) << "the editor was started";
      EXPECT_NE(t.console.lastShown.RowUtf8(23).find(
                    "Falscher Dateiname oder Laufwerksfehler weiter mit ENTER"),
                std::string::npos);
      EXPECT_EQ(t.console.beeps, beeps + 1);
      EXPECT_EQ(ledger().bookingCount(), 0);
      EXPECT_EQ(ledger().accountName, "");
      EXPECT_EQ(ledger().openingBalance, 0);
    }
  }
}

// A name typed with an umlaut: saved as MÄRZ94.SAL, listed under that name with the bar on
// it when the month is opened next, and opened again with Enter.
TEST_F(MonthFlowsTest, AMonthSavedUnderAnUmlautNameIsOfferedAndOpensAgain) {
  t.WriteHostFile("APRIL.SAL", MonthFile("April", "1994", 1, 0, 1));
  t.WriteHostFile("MAI94.SAL", MonthFile("Mai", "1994", 1, 0, 1));
  ledger().accountName = "Giro";
  ledger().monthName = "März"_cp;
  ledger().year = "1994";
  ledger().firstPage = 1;
  t.console.Type("m\x84rz94\r");
  SaveResult saved = SaveResult::Cancelled;
  t.RunUntilScriptEnds(
      [&] { saved = SaveLedger(t.filesDesk(), ledger(), t.p().shell.lastFileName); });
  ASSERT_EQ(saved, SaveResult::Saved);
  ASSERT_TRUE(t.HostFileExists("MÄRZ94.SAL"));

  ClearBookings(ledger());
  ledger().monthName.clear();
  EXPECT_TRUE(UntilEditorWaits(OpenMonth));  // waits in the dialog
  const Palette& c = t.p().screen.palette;
  int barRow = 0;
  for (int row = 9; row <= 18; ++row) {
    if (t.Text(row, 23, 34) == "MÄRZ94  .SAL" && t.Attr(row, 23) == MakeAttribute(c.black, c.white))
      barRow = row;
  }
  EXPECT_NE(barRow, 0) << "the saved month is not listed under its name with the bar on it";

  t.console.Press(keys::kEnter);
  EXPECT_TRUE(UntilEditorWaits(OpenMonth));
  EXPECT_EQ(t.p().shell.chosenFileName, "M\x8eRZ94.SAL");
  EXPECT_EQ(ledger().monthName, "März"_cp);
  EXPECT_EQ(ledger().accountName, "Giro");
}

// The kinds of a change log's records, in order.
std::vector<std::string> RecordKinds(const std::string& log) {
  std::vector<std::string> kinds;
  const std::string key = "\"art\":\"";
  for (std::size_t at = log.find(key); at != std::string::npos; at = log.find(key, at)) {
    at += key.size();
    kinds.push_back(log.substr(at, log.find('"', at) - at));
  }
  return kinds;
}

// A month written elsewhere with LF line ends or with text after its 0x1A is, opened and saved
// at once, the file as it was opened: the save asks only whether to overwrite it, and the log
// begins with the month as found, nothing taken over a second time.
TEST_F(MonthFlowsTest, AMonthInAnotherByteFormIsNoForeignChangeWhenSaved) {
  std::string lfOnly = MonthFile("Mai", "1994", 1, 0, 2);
  std::erase(lfOnly, '\r');
  const std::pair<const char*, std::string> cases[] = {
      {"LF line ends", lfOnly},
      {"text after 0x1A",
       MonthFile("Mai", "1994", 1, 0, 2) + "\x1A 500 \r\n 700 \r\n 9 \r\nB3\r\n"},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    PrepareMenuPass(t.p());
    std::filesystem::remove(t.root / "MAI94.LOG");
    t.WriteHostFile("MAI94.SAL", bytes);
    t.p().shell.lastFileName = "MAI94.SAL";
    t.console.Press(keys::kEnter);
    ASSERT_TRUE(UntilEditorWaits(OpenMonth));
    ASSERT_EQ(ledger().bookingCount(), 2);

    int overwriteAsked = 0;
    int foreignAsked = 0;
    t.console.onWait = [&](const TextScreen& screen) {
      for (int row = 14; row <= 22; ++row) {
        overwriteAsked += screen.RowUtf8(row).find("ist schon vorhanden.") != std::string::npos;
        foreignAsked += screen.RowUtf8(row).find("von außen verändert.") != std::string::npos;
      }
    };
    t.console.Type("\rj");  // the name offered, then yes
    SaveResult saved = SaveResult::Cancelled;
    t.RunUntilScriptEnds([&] {
      saved = SaveLedger(t.filesDesk(), ledger(), t.p().shell.lastFileName, t.p().monthOrigin);
    });
    t.console.onWait = nullptr;
    EXPECT_EQ(saved, SaveResult::Saved);
    EXPECT_EQ(overwriteAsked, 1);
    EXPECT_EQ(foreignAsked, 0);
    EXPECT_EQ(RecordKinds(t.ReadHostFile("MAI94.LOG")),
              (std::vector<std::string>{"uebernommen", "gespeichert"}));
    EXPECT_EQ(t.ReadHostFile("MAI94.SAL"), MonthFile("Mai", "1994", 1, 0, 2));
  }
}

TEST_F(MonthFlowsTest, CancelledDialogReturnsAtOnce) {
  t.console.Press(keys::kEsc);
  EXPECT_FALSE(UntilEditorWaits(OpenMonth));
  t.console.Press({"J", keys::kEsc});
  EXPECT_FALSE(UntilEditorWaits(CreateMonth));
  EXPECT_EQ(t.p().shell.lastFileName, "");
}

}  // namespace
