/*
 * Runs the start-up, the main menu and the end of the program against scripted keys and a host
 * folder standing for drive C. Without SALDI15.INF the start-up asks for adapter and printer; with
 * it, the settings are read and no question comes. The end writes them back to the same file. Some
 * tests play a whole session through StartProgram, others call one stage and inspect the screen
 * shown when the keys ran out.
 */
#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "shell/configuration.h"
#include "support/test_program.h"

namespace {

const char* kMenuLines[] = {"1 = Neuen Monat anlegen", "2 = Vorhandenen Monat bearbeiten",
                            "3 = Saldimora ausdrucken", "4 = Datei löschen", "5 = Ende"};

}  // namespace

// First run: the adapter test ignores every key but J/j/N/n, the printer choice every key but
// 1 to 3; ending with 5 writes the answers.
TEST(FirstRun, AnswersReachTheConfigurationFileOnlyAtTheEnd) {
  TestProgram t;
  t.console.Press({"x", keys::kEnter, keys::F(1), "n"});  // adapter test
  t.console.Press({"4", "a", "2"});                       // printer choice
  t.console.Press({keys::kEsc, "6", "5"});                // main menu: only 1..5 act
  StartProgram(t.p());

  EXPECT_EQ(t.p().settings.isColour, 0);
  EXPECT_EQ(t.p().settings.printerType, 2);
  // Four lines: data directory, colour, printer and top margin. The numbers stand between blanks;
  // the two texts are empty here.
  EXPECT_EQ(t.ReadHostFile("SALDI15.INF"), "\r\n 0 \r\n 2 \r\n\r\n");
  // No key is left over, so the ignored ones were read and dropped rather than kept for a later
  // question.
  EXPECT_TRUE(t.console.script.empty());
}

TEST(FirstRun, AdapterTestShowsSixBandsAndTheQuestion) {
  TestProgram t;
  t.console.Press({"j"});
  t.RunUntilScriptEnds([&] { StartUp(t.p()); });
  // The script ran out at the printer question; the adapter window was shown before.
  const TextScreen& s = t.console.lastShown;
  // 0xDB is the full block, so only the foreground colour shows. The corners carry 10 and 15, the
  // ends of a run of six colours, and remain visible around the printer window.
  EXPECT_EQ(s.At(1, 1).ch, 0xDB);
  EXPECT_EQ(s.At(1, 1).attr, MakeAttribute(10, 0));
  EXPECT_EQ(s.At(24, 80).attr, MakeAttribute(15, 0));
  EXPECT_NE(s.RowUtf8(6).find(" Druckereinstellung "), std::string::npos);
  EXPECT_NE(s.RowUtf8(8).find("Welchen Druckertyp verwenden Sie ?"), std::string::npos);
  EXPECT_NE(s.RowUtf8(18).find(" drücken Sie 1,2 oder 3 "), std::string::npos);
  EXPECT_EQ(t.p().settings.isColour, 1);
}

TEST(Configuration, ReadSettingsSkipTheSetupAndChooseThePalette) {
  TestProgram t;
  t.WriteHostFile("SALDI15.INF", "C:\\BUCH\\\r\n 1 \r\n 3 \r\n3\r\n");
  // One key is enough only if no question is asked: the adapter test would swallow the 5 and the
  // script would run out.
  t.console.Press({"5"});
  StartProgram(t.p());
  EXPECT_EQ(t.p().settings.dataDirectory, "C:\\BUCH\\");
  EXPECT_EQ(t.p().settings.isColour, 1);
  EXPECT_EQ(t.p().settings.printerType, 3);
  EXPECT_EQ(t.p().settings.topMarginText, "3");
  EXPECT_EQ(t.p().screen.palette.magenta, 5);
  // Settings read and written back unchanged give the same bytes.
  EXPECT_EQ(t.ReadHostFile("SALDI15.INF"), "C:\\BUCH\\\r\n 1 \r\n 3 \r\n3\r\n");
}

// The start-up looks for STANDARD.FTS without listing the data folder when it is there, and
// with one pass when it is missing.
TEST(StartUp, ReadsTheDataFolderOnlyForAMissingFunctionKeyFile) {
  for (bool present : {true, false}) {
    TestProgram t;
    // No keys are scripted, so the settings file is needed to keep the start-up from stopping at a
    // question.
    t.WriteHostFile("SALDI15.INF", "\r\n 1 \r\n 1 \r\n3\r\n");
    if (present) t.WriteHostFile("STANDARD.FTS", "Miete\r\n");
    StartUp(t.p());
    EXPECT_EQ(t.files->FolderReads(), present ? 0 : 1) << present;
    EXPECT_EQ(t.p().functionKeyText[0], present ? "Miete" : "") << present;
  }
}

TEST(MainMenu, ShowsTheFiveCommandsInBrightWhiteOnBlue) {
  TestProgram t;
  t.StartLikeConfigured(1);
  // With an empty script this stops at the menu's first wait for a key.
  t.RunUntilScriptEnds([&] { ShowMainMenu(t.p()); });
  const TextScreen& s = t.console.lastShown;
  for (int i = 0; i < 5; ++i) {
    // Every second row: 14, 16, 18, 20 and 22.
    int row = 14 + 2 * i;
    std::string expected = cp437::FromUtf8(kMenuLines[i]);
    for (std::size_t k = 0; k < expected.size(); ++k) {
      // The cast matters for the umlaut: "ö" is 0x94 in code page 437, which is -108 as a signed
      // char and would not equal the cell's 148.
      EXPECT_EQ(s.At(row, 24 + static_cast<int>(k)).ch, static_cast<unsigned char>(expected[k]))
          << "row " << row;
    }
    EXPECT_EQ(s.At(row, 24).attr, MakeAttribute(15, 1));
  }
}

TEST(MainMenu, EveryPassStartsWithAnEmptyMonthInTheStartDirectory) {
  TestProgram t;
  t.StartLikeConfigured(1);
  Program& p = t.p();
  p.ledger.accountName = "Giro";
  // Each field is filled with something other than its reset value, so a reset left out would be
  // noticed.
  p.ledger.bookings = {{}, {500, 500, 0, ""}, {}};
  p.ledger.openingBalance = 100;
  p.ledger.firstPage = 4;
  std::filesystem::create_directories(t.root / "DATEN");
  p.files().ChangeDirectory("DATEN");
  PrepareMenuPass(p);
  EXPECT_EQ(p.files().CurrentDirectory(), p.shell.startDirectory);
  EXPECT_EQ(p.ledger.accountName, "");
  EXPECT_EQ(p.ledger.bookingCount(), 0);
  EXPECT_TRUE(p.ledger.bookings.empty());
  EXPECT_EQ(p.ledger.openingBalance, 0);
  EXPECT_EQ(p.ledger.firstPage, 0);
  // Month and year are not emptied but preset, the month as two digits rather than a name.
  EXPECT_EQ(p.ledger.monthName, "03");
  EXPECT_EQ(p.ledger.year, "1994");
}

// A drive and directory chosen in a file dialog last only for that command; the data directory
// keeps the choice.
TEST(MainMenu, EveryPassReturnsToTheStartDriveAndKeepsTheDataDirectory) {
  TestProgram t;
  namespace fs = std::filesystem;
  fs::create_directories(t.root / "hostD" / "KONTEN");
  // The program was built on the old DosFiles, so it has to go before that object is replaced.
  t.program.reset();
  DriveMap drives;
  drives['C'] = t.root;
  // Drive D is a folder inside drive C's root, which keeps both within the test's own directory.
  drives['D'] = t.root / "hostD";
  t.files = std::make_unique<DosFiles>(drives);
  t.files->StartIn(t.root);
  t.program = std::make_unique<Program>(Platform{t.console, *t.files, t.printer, t.clock});
  // Needed again because the Program is new; it also records the start drive checked below.
  t.StartLikeConfigured(1);
  Program& p = t.p();
  ASSERT_EQ(p.shell.startDrive, "C:");

  ASSERT_TRUE(p.files().ChangeDrive('D'));
  ASSERT_TRUE(p.files().ChangeDirectory("KONTEN"));
  p.settings.dataDirectory = "D:\\KONTEN\\";
  // Cleared first, so that the 0 at the end shows the pass itself raised no file error.
  p.fileErrorFlag = 0;
  PrepareMenuPass(p);
  EXPECT_EQ(p.files().CurrentDrive(), 'C');
  EXPECT_EQ(p.files().CurrentDirectory(), p.shell.startDirectory);
  EXPECT_EQ(p.settings.dataDirectory, "D:\\KONTEN\\");
  EXPECT_EQ(p.fileErrorFlag, 0);
}

TEST(EndProgram, RetriesUntilTheConfigurationIsWritten) {
  TestProgram t;
  t.StartLikeConfigured(0, 2);
  // 70 lies in the recoverable range 52 to 76, so it leads to the message and a new attempt, not
  // to a fatal end.
  t.faults.create = 70;             // write-protected once
  t.console.Press({keys::kEnter});  // confirms the file error message
  EndProgram(t.p());
  // One beep means one failed attempt; the second one wrote the file.
  EXPECT_EQ(t.console.beeps, 1);
  EXPECT_EQ(t.ReadHostFile("SALDI15.INF"), "\r\n 0 \r\n 2 \r\n\r\n");
  // The screen is left cleared, white on black.
  EXPECT_EQ(t.screen().text.At(12, 40).ch, ' ');
  EXPECT_EQ(t.screen().text.At(12, 40).attr, MakeAttribute(7, 0));
}

TEST(StartUp, TextExitKeysHoldEnterFunctionKeysAltFAndEsc) {
  TestProgram t;
  t.StartLikeConfigured();
  const std::string& k = t.p().shell.textExitKeys;
  // 1 for Enter, 10 times 2 for F1 to F10, 2 for Alt+F and 1 for Esc. F10 therefore starts at 1 +
  // 9 * 2 = 19.
  ASSERT_EQ(k.size(), 24u);
  EXPECT_EQ(k[0], '\r');
  EXPECT_EQ(k.substr(1, 2), keys::F(1));
  EXPECT_EQ(k.substr(19, 2), keys::F(10));
  EXPECT_EQ(k.substr(21, 2), keys::kAltF);
  EXPECT_EQ(k[23], '\x1b');
  // March at index 3: the names are counted from 1.
  EXPECT_EQ(t.p().shell.monthNames[3], "März"_cp);
  // rfind with position 0 tests the beginning only, so whatever follows the version is left open.
  EXPECT_EQ(t.p().shell.versionText.rfind("V.1.5s", 0), 0u);
}
