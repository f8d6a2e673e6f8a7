/*
 * Plays scripted keys into the month flows and checks two things: which edits count as unsaved,
 * and what is on disk after a signal has ended the program midway. The fixture starts a configured
 * program with one month file; a test queues keys, then runs a flow either until the keys run out
 * or inside RunRescuing with a signal set on the console. Results are read back from the host
 * folder and compared with file bytes built beside the tests. The later tests skip the flows and
 * call the rescue writer, the create-new file call and the message builder directly.
 */
#include "shell/rescue.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <tuple>
#include <vector>

#include "files/month_file.h"
#include "ledger/month_format.h"
#include "platform/text_items.h"
#include "shell/main_menu.h"
#include "shell/month_flows.h"
#include "support/file_faults.h"
#include "support/log_lock_files.h"
#include "support/test_program.h"

namespace {

// Holds no balance, since MonthFile works it out. Amounts are whole hundredths: 500 stands for
// 5.00.
struct Booking {
  int32_t amount;
  int16_t day;
  std::string text;
};

// A month file as the program writes it, balances running from the opening balance.
std::string MonthFile(const std::vector<Booking>& bookings) {
  int32_t balance = 10000;
  std::string out =
      "Giro\r\n" + NumberItem(1) + "\r\nMai\r\n1994\r\n" + NumberItem(balance) + "\r\n";
  // Each booking takes four lines: amount, balance after it, day, text. For HAUS the balances come
  // out as 10000 + 500 = 10500 and 10500 - 200 = 10300.
  for (const Booking& b : bookings) {
    balance += b.amount;
    out += NumberItem(b.amount) + "\r\n" + NumberItem(balance) + "\r\n" + NumberItem(b.day) +
           "\r\n" + b.text + "\r\n";
  }
  return out;
}

// The last booking's day, 4, matters to the rescue test below: a new booking whose day is passed
// over with Enter is expected to get it.
const std::vector<Booking> HAUS = {{500, 3, "Lohn"}, {-200, 4, "Miete"}};

// Typed text as single keys; extended keys (a zero byte first) as they are.
std::vector<KeyCode> Keys(std::initializer_list<KeyCode> parts) {
  std::vector<KeyCode> out;
  for (const KeyCode& part : parts) {
    // An extended key has to stay in one piece, or its zero byte would arrive as a key of its own.
    // The empty test comes first because part[0] is read after it; an empty part adds no key.
    if (!part.empty() && part[0] == '\0') {
      out.push_back(part);
    } else {
      for (char c : part) out.emplace_back(1, c);
    }
  }
  return out;
}

using keys::kDel;
using keys::kDown;
using keys::kEnter;
using keys::kEsc;
using keys::kIns;
using keys::kPgUp;
using keys::kUp;

// HAUS.SAL with two bookings in C:\DATEN, the data directory; the start directory is C:\.
class RescueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.WriteHostFile("DATEN/HAUS.SAL", MonthFile(HAUS));
    t.StartLikeConfigured();
    t.p().settings.dataDirectory = "C:\\DATEN\\";
    PrepareMenuPass(t.p());
    // The file dialog offers this name, so the Enter that opens most scripts below loads HAUS.SAL.
    t.p().shell.lastFileName = "HAUS.SAL";
  }

  // Adds to whatever is still queued, so a run that leaves keys behind would spoil the next one.
  void Script(const std::vector<KeyCode>& keys) {
    for (const KeyCode& key : keys) t.console.Press(key);
  }

  TestProgram t;
};

TEST_F(RescueTest, WhatCountsAsUnsaved) {
  struct Case {
    const char* what;
    void (*flow)(Program&);
    std::vector<KeyCode> keys;
    bool unsaved;
  };
  // In "+700\r\rNeu\r" the lone second Enter passes over the day. The two header cases mark the
  // border for a new month: account and page alone are not yet a change, while a header completed
  // by its opening balance is, even without bookings.
  const Case cases[] = {
      {"opened, untouched", OpenMonth, Keys({kEnter}), false},
      {"only moved about", OpenMonth, Keys({kEnter, kUp, kUp, kDown, kPgUp}), false},
      {"a booking entered", OpenMonth, Keys({kEnter, "+700\r\rNeu\r"}), true},
      {"a booking changed", OpenMonth, Keys({kEnter, kUp, "-300\r\r\r"}), true},
      {"a booking inserted", OpenMonth, Keys({kEnter, kUp, kIns, "+100\r\rX\r"}), true},
      {"a booking deleted", OpenMonth, Keys({kEnter, kUp, kDel, "j"}), true},
      {"a deletion declined", OpenMonth, Keys({kEnter, kUp, kDel, "n"}), false},
      {"entered, then saved", OpenMonth, Keys({kEnter, "+700\r\rNeu\r", kEsc, "s", kEnter, "j"}),
       false},
      {"entered, save cancelled", OpenMonth, Keys({kEnter, "+700\r\rNeu\r", kEsc, "s", kEsc}),
       true},
      {"new month, header half typed", CreateMonth, Keys({"n", "Giro\r2\r"}), false},
      {"new month, header complete", CreateMonth, Keys({"n", "Giro\r2\r\r\r+500\r"}), true},
      {"carried over", CreateMonth, Keys({"j", kEnter}), true},
  };
  // The cases share one program and one disk. After "entered, then saved" HAUS.SAL holds a third
  // booking, so the cases behind it must not depend on how many there are.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrepareMenuPass(t.p());
    Script(c.keys);
    // The return value is not looked at, because a case may stop in the middle of a flow or let it
    // finish. The check for an empty script proves that no key was left unread.
    t.RunUntilScriptEnds([&] { c.flow(t.p()); });
    EXPECT_TRUE(t.console.script.empty());
    EXPECT_EQ(HasUnsavedChanges(t.p().monthEdit, t.p().ledger), c.unsaved);
  }
}

// The file the rescue leaves when the program is ended at that point, read back as a month.
TEST_F(RescueTest, TheRescueFileHoldsTheMonthAsItStands) {
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
    std::optional<std::vector<Booking>> rescued;  // nullopt: nothing to rescue, no file
  };
  // Enter on the empty day field gives the 4 of the booking before. When the program ends inside
  // that field, the amount is already accepted but day and text are still 0 and empty.
  std::vector<Booking> withNew = HAUS;
  withNew.push_back({700, 4, "Neu"});
  std::vector<Booking> onlyAmount = HAUS;
  onlyAmount.push_back({700, 0, ""});
  const Case cases[] = {
      {"after a booking", Keys({kEnter, "+700\r\rNeu\r"}), withNew},
      {"in the save dialog", Keys({kEnter, "+700\r\rNeu\r", kEsc, "s"}), withNew},
      {"in the overwrite question", Keys({kEnter, "+700\r\rNeu\r", kEsc, "s", kEnter}), withNew},
      {"in the day of a new booking", Keys({kEnter, "+700\r"}), onlyAmount},
      // The old amount stays until the new one is accepted.
      {"typing the new amount of a booking", Keys({kEnter, kUp, "-3"}), std::nullopt},
      // A line only begun holds nothing and is left out.
      {"typing the amount of a new booking", Keys({kEnter, "+7"}), std::nullopt},
      {"on an inserted empty line", Keys({kEnter, kUp, kIns}), std::nullopt},
      {"opened, untouched", Keys({kEnter}), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A RETTUNG.SAL left by the case before would push this rescue to RETTNG01.SAL, and the log is
    // expected to start at number 1.
    std::filesystem::remove(t.root / "DATEN" / "RETTUNG.SAL");
    std::filesystem::remove(t.root / "DATEN" / "RETTUNG.LOG");
    PrepareMenuPass(t.p());
    Script(c.keys);
    // The signal takes effect once the keys are used up, which is why the rescued month contains
    // what they entered.
    t.console.terminateWith = SIGHUP;
    const auto end = RunRescuing(t.p(), [&] { OpenMonth(t.p()); });
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->signal, SIGHUP);
    EXPECT_EQ(end->unsaved, c.rescued.has_value());
    // The rescue goes to a file of its own; the opened month keeps its old bytes even when changes
    // were pending.
    EXPECT_EQ(t.ReadHostFile("DATEN/HAUS.SAL"), MonthFile(HAUS));
    if (!c.rescued) {
      EXPECT_FALSE(t.HostFileExists("DATEN/RETTUNG.SAL"));
      continue;
    }
    EXPECT_TRUE(end->rescue.written);
    EXPECT_EQ(end->rescue.dosPath, "C:\\DATEN\\RETTUNG.SAL");
    EXPECT_EQ(end->rescue.hostPath, t.root / "DATEN" / "RETTUNG.SAL");
    EXPECT_EQ(t.ReadHostFile("DATEN/RETTUNG.SAL"), MonthFile(*c.rescued));
    // Its log begins with where it comes from.
    const std::string log = t.ReadHostFile("DATEN/RETTUNG.LOG");
    EXPECT_EQ(log.find("{\"nr\":1,"), 0u) << log;
    EXPECT_NE(log.find("\"art\":\"gerettet\",\"herkunft\":\"HAUS.SAL\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"nr\":2,"), std::string::npos) << log;
    EXPECT_NE(log.find("\"art\":\"gespeichert\",\"datei\":\"RETTUNG.SAL\""), std::string::npos);
    // Nothing else was left behind, no temporary file either.
    EXPECT_EQ(std::count_if(std::filesystem::directory_iterator(t.root / "DATEN"),
                            std::filesystem::directory_iterator(),
                            [](const auto& entry) { return !IsLogLockFile(entry.path()); }),
              3);
  }
}

TEST_F(RescueTest, ANewMonthIsRescuedWithItsHeaderAlone) {
  // The two bare Enters accept the offered month and year, which the expected file shows as März
  // and 1994.
  Script(Keys({"n", "Kasse\r2\r\r\r-500\r"}));
  t.console.terminateWith = SIGTERM;
  const auto end = RunRescuing(t.p(), [&] { CreateMonth(t.p()); });
  ASSERT_TRUE(end && end->rescue.written);
  // The ä is the single CP437 byte 0x84, not UTF-8. The file stops after the opening balance
  // because there are no bookings.
  EXPECT_EQ(t.ReadHostFile("DATEN/RETTUNG.SAL"), "Kasse\r\n 2 \r\nM\x84rz\r\n1994\r\n-500 \r\n");
}

TEST_F(RescueTest, AFlowThatEndsByItselfRescuesNothing) {
  // The script saves over HAUS.SAL and answers the question with j, so the flow returns normally
  // and RunRescuing gives back nullopt.
  Script(Keys({kEnter, "+700\r\rNeu\r", kEsc, "s", kEnter, "j"}));
  EXPECT_FALSE(RunRescuing(t.p(), [&] { OpenMonth(t.p()); }).has_value());
  EXPECT_FALSE(t.HostFileExists("DATEN/RETTUNG.SAL"));
}

// A DOS name has room for eight characters: RETTUNG plus two digits would need nine, so the U
// gives way and RETTNG99 fits exactly.
TEST(RescueNames, NamesRunFromRettungToRettng99) {
  EXPECT_EQ(RescueFileName(0), "RETTUNG.SAL");
  EXPECT_EQ(RescueFileName(1), "RETTNG01.SAL");
  EXPECT_EQ(RescueFileName(99), "RETTNG99.SAL");
}

// The first free name; what is there already stays as it was.
TEST(RescueNames, TakenNamesAreSkippedAndKept) {
  struct Case {
    std::vector<std::string> existing;  // host names in C:\DATEN
    std::string expected;               // DOS path of the rescue file
  };
  std::vector<std::string> all;
  // Numbers run from 0 to RESCUE_NAMES - 1, so the case built on this list leaves no rescue name
  // free in the first directory.
  for (int n = 0; n < RESCUE_NAMES; ++n) all.push_back(RescueFileName(n));
  const Case cases[] = {
      {{}, "C:\\DATEN\\RETTUNG.SAL"},
      {{"RETTUNG.SAL"}, "C:\\DATEN\\RETTNG01.SAL"},
      {{"rettung.sal"}, "C:\\DATEN\\RETTNG01.SAL"},  // DOS names know no case
      {{"RETTUNG.SAL", "RETTNG01.SAL", "RETTNG03.SAL"}, "C:\\DATEN\\RETTNG02.SAL"},
      {all, "C:\\RETTUNG.SAL"},  // all taken: the next directory
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // A fresh program for each case, as a rescue file from one would take a name in the next.
    TestProgram t;
    t.WriteHostFile("DATEN/.keep", "");
    for (const std::string& name : c.existing) t.WriteHostFile("DATEN/" + name, "alt");
    Ledger ledger;
    ledger.accountName = "Giro";
    ledger.bookings = {{100, 100, 0, ""}};

    // The directories are tried in the order given; the second matters only when the first yields
    // no file.
    const RescueResult result = WriteRescueFile(*t.files, ledger, {"C:\\DATEN\\", "C:\\"});
    EXPECT_TRUE(result.written);
    EXPECT_EQ(result.dosPath, c.expected);
    const auto host = t.files->HostPathOf(c.expected);
    ASSERT_TRUE(host.has_value());
    EXPECT_EQ(result.hostPath, *host);
    // ReadHostFile takes paths relative to the test root, hence the conversion.
    EXPECT_EQ(t.ReadHostFile(std::filesystem::relative(*host, t.root).string()),
              MonthFileBytes(ledger));
    for (const std::string& name : c.existing) EXPECT_EQ(t.ReadHostFile("DATEN/" + name), "alt");
  }
}

TEST(RescueDirectory, ADataDirectoryThatTakesNoFileGivesWayToTheStartDirectory) {
  TestProgram t;
  t.WriteHostFile("DATEN/.keep", "");
  FileFaults faults;
  // Only the first attempt fails, so the second directory can succeed. Unlike the permission test
  // after it, this one also works for root.
  faults.create = 75;  // access denied
  t.files->SetFaultSeam(&faults);
  const RescueResult result = WriteRescueFile(*t.files, Ledger{}, {"C:\\DATEN\\", "C:\\"});
  EXPECT_TRUE(result.written);
  EXPECT_EQ(result.dosPath, "C:\\RETTUNG.SAL");
  EXPECT_FALSE(t.HostFileExists("DATEN/RETTUNG.SAL"));
}

TEST(RescueDirectory, AReadOnlyDataDirectoryGivesWayToTheStartDirectory) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
  TestProgram t;
  t.WriteHostFile("DATEN/.keep", "");
  std::filesystem::permissions(t.root / "DATEN", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  const RescueResult result = WriteRescueFile(*t.files, Ledger{}, {"C:\\DATEN\\", "C:\\"});
  EXPECT_TRUE(result.written);
  EXPECT_EQ(result.dosPath, "C:\\RETTUNG.SAL");
}

TEST(RescueDirectory, NowhereToWriteIsReportedWithTheError) {
  TestProgram t;
  // Neither directory exists. The error comes back in the result, since no file could be made
  // anywhere.
  const RescueResult result = WriteRescueFile(*t.files, Ledger{}, {"C:\\FEHLT\\", "C:\\AUCH\\"});
  EXPECT_FALSE(result.written);
  EXPECT_EQ(result.error, 76);  // path not found
  // The program's own handler is back in place afterwards.
  t.p().fileErrorFlag = 0;
  // A second failing open must raise the freshly cleared flag, which shows that the usual handler
  // is the one being called.
  t.files->OpenForReading("C:\\FEHLT\\X.SAL");
  EXPECT_EQ(t.p().fileErrorFlag, 1);
}

TEST(CreateNew, NeverReplacesAFile) {
  TestProgram t;
  int last = 0;
  t.files->SetErrorHandler([&](int number) { last = number; });
  t.WriteHostFile("DA.SAL", "alt");
  // A handle of 0 means refusal; the handler gets 58 because the name is taken.
  EXPECT_EQ(t.files->CreateNewForWriting("C:\\DA.SAL"), 0);
  EXPECT_EQ(last, 58);

  // A file that appears under the name while the new one is written wins.
  last = 0;
  const int file = t.files->CreateNewForWriting("C:\\SPAET.SAL");
  ASSERT_NE(file, 0);
  EXPECT_TRUE(t.files->Write(file, "neu"));
  // The name is still free until Close, so another file can claim it now. Close then has to
  // notice, return false and leave the other content alone.
  t.WriteHostFile("SPAET.SAL", "anderer");
  EXPECT_FALSE(t.files->Close(file));
  EXPECT_EQ(last, 58);
  EXPECT_EQ(t.ReadHostFile("SPAET.SAL"), "anderer");
  // The iterator leaves out the . and .. entries, so a leading dot could only belong to a leftover
  // file.
  for (const auto& entry : std::filesystem::directory_iterator(t.root)) {
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
  }
}

TEST(TerminationMessage, SaysWhereTheBookingsAreWithControlBytesEscaped) {
  TerminationEnd end;
  end.signal = SIGHUP;
  EXPECT_EQ(TerminationMessage(end), "");  // nothing was unsaved: nothing to say

  end.unsaved = true;
  end.rescue.written = true;
  end.rescue.dosPath = "C:\\RETTUNG.SAL";
  // The ä is an ordinary letter and stays. ESC, BEL and U+009B are control characters; the last is
  // two bytes in UTF-8, and both are written out.
  end.rescue.hostPath = "/home/b\xc3\xa4r/\x1b]0;x\x07\xc2\x9b/RETTUNG.SAL";
  EXPECT_EQ(TerminationMessage(end),
            "saldimora: durch SIGHUP beendet; die ungesicherten Buchungen stehen in "
            "/home/b\xc3\xa4r/\\x1B]0;x\\x07\\xC2\\x9B/RETTUNG.SAL\n");

  end.signal = SIGTERM;
  // A default result has written false, so the message names the error number in place of a path.
  end.rescue = RescueResult{};
  end.rescue.error = 61;
  EXPECT_EQ(TerminationMessage(end),
            "saldimora: durch SIGTERM beendet; die ungesicherten Buchungen ließen sich nicht "
            "sichern (Fehler 61)\n");
}

}  // namespace
