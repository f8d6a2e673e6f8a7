/*
 * Runs the windows for a month file changed from outside or locked on a scripted test console and
 * compares the drawn rows character by character. With no keys typed the window stays waiting, and
 * RunUntilScriptEnds returns with it still on screen for WindowRows to copy; with an answer typed
 * the dialog is called directly and returns. The last test saves a month whose log cannot be
 * written and checks that the error appears and the month file stays as it was.
 */
#include "dialogs/change_log_questions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "dialogs/save_dialog.h"
#include "ledger/month_format.h"
#include "support/golden_screen.h"
#include "support/test_program.h"

namespace {

// Rows 14 to 23 of the screen: the question windows and their shadow.
std::string WindowRows(const TestProgram& t) {
  const std::string all = ScreenLines(t.program->screen.text);
  std::string out;
  int row = 1;
  for (std::size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos;
       start = end + 1, ++row) {
    if (row >= 14 && row <= 23) out += all.substr(start, end - start + 1);
  }
  return out;
}

class ChangeLogWindows : public ::testing::Test {
 protected:
  void SetUp() override { t.StartLikeConfigured(); }
  TestProgram t;
};

TEST_F(ChangeLogWindows, ForeignChangeQuestionLooksLikeTheOverwriteQuestion) {
  t.RunUntilScriptEnds([&] { ConfirmForeignChange(t.screen(), "MAI94.SAL"); });
  EXPECT_EQ(WindowRows(t),
            "             █▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█\n"
            "             █                                                 █▒▒\n"
            "             █         MAI94.SAL wurde seit dem Öffnen         █▒▒\n"
            "             █                                                 █▒▒\n"
            "             █               von außen verändert.              █▒▒\n"
            "             █                                                 █▒▒\n"
            "             █           trotzdem speichern ?  [J/N]           █▒▒\n"
            "             █                                                 █▒▒\n"
            "             █▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█▒▒\n"
            "               ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒\n");
  EXPECT_EQ(t.console.beeps, 1);

  struct Case {
    const char* key;
    Answer answer;
  };
  // Esc counts as No, so leaving the window does not overwrite the foreign change.
  for (const Case& a : {Case{"j", Answer::Yes}, Case{"J", Answer::Yes}, Case{"n", Answer::No},
                        Case{"N", Answer::No}, Case{"\x1b", Answer::No}}) {
    SCOPED_TRACE(a.key);
    t.console.Type(std::string("x") + a.key);  // any other key is ignored
    EXPECT_EQ(ConfirmForeignChange(t.screen(), "MAI94.SAL"), a.answer);
  }
}

TEST_F(ChangeLogWindows, LockedMonthWindows) {
  t.RunUntilScriptEnds([&] { ShowLockedOnOpening(t.screen(), "MAI94.SAL"); });
  EXPECT_EQ(WindowRows(t),
            "             █▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█\n"
            "             █                                                 █▒▒\n"
            "             █          MAI94.SAL ist festgeschrieben          █▒▒\n"
            "             █                                                 █▒▒\n"
            "             █   und kann nur angesehen und gedruckt werden.   █▒▒\n"
            "             █                                                 █▒▒\n"
            "             █                 weiter mit ENTER                █▒▒\n"
            "             █                                                 █▒▒\n"
            "             █▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█▒▒\n"
            "               ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒\n");
  t.console.Type("\r");
  // Returns only because ENTER was typed; the run above had no key and left the window waiting.
  ShowLockedOnOpening(t.screen(), "MAI94.SAL");

  // A second program has its own screen and beep count, so the single beep checked below belongs
  // to the refusal alone.
  TestProgram refusal;
  refusal.StartLikeConfigured();
  refusal.RunUntilScriptEnds([&] { RefuseLocked(refusal.screen(), "MAI94.SAL"); });
  EXPECT_EQ(WindowRows(refusal),
            "             █▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█\n"
            "             █                                                 █▒▒\n"
            "             █         MAI94.SAL ist festgeschrieben.          █▒▒\n"
            "             █                                                 █▒▒\n"
            "             █   Korrektur: neue Buchung im laufenden Monat    █▒▒\n"
            "             █                                                 █▒▒\n"
            "             █                 weiter mit ENTER                █▒▒\n"
            "             █                                                 █▒▒\n"
            "             █▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█▒▒\n"
            "               ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒\n");
  EXPECT_EQ(refusal.console.beeps, 1);
}

// A save whose log cannot be written fails with the file error and replaces nothing.
TEST_F(ChangeLogWindows, ALogThatCannotBeWrittenFailsTheSave) {
  t.WriteHostFile("MAI94.SAL", "Kasse\r\n 1 \r\nMai\r\n1994\r\n 0 \r\n");
  for (const char* what : {"folder", "fifo"}) {
    SCOPED_TRACE(what);
    // Clears what the round before left; mkfifo fails when the path already exists.
    std::filesystem::remove_all(t.root / "MAI94.LOG");
    if (std::string(what) == "folder") {
      std::filesystem::create_directory(t.root / "MAI94.LOG");
    } else {
      // Opening a FIFO for writing normally waits until a reader appears, so this case also shows
      // that the save comes back with an error and does not hang.
      ASSERT_EQ(::mkfifo((t.root / "MAI94.LOG").c_str(), 0644), 0);
    }
    // Read afresh in each round. The opening balance is 0, so the one booking added has amount 100
    // and balance 100, on day 2.
    Ledger month = ParseMonthFile(t.ReadHostFile("MAI94.SAL")).ledger.value();
    month.bookings = {{100, 100, 2, ""}};
    t.console.Type("MAI94\rj");  // the name, then yes to the overwrite question
    std::string last;
    t.RunUntilScriptEnds([&] { SaveLedger(t.filesDesk(), month, last); });
    bool errorShown = false;
    for (int row = 1; row <= 25; ++row)
      errorShown = errorShown || t.Row(row).find("Falscher Dateiname") != std::string::npos;
    EXPECT_TRUE(errorShown);
    // Byte for byte the starting file: without its log entry the new booking must not reach the
    // month file.
    EXPECT_EQ(t.ReadHostFile("MAI94.SAL"), "Kasse\r\n 1 \r\nMai\r\n1994\r\n 0 \r\n");
  }
}

}  // namespace
