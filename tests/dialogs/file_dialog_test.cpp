#include "dialogs/file_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/terminal/keys.h"
#include "support/test_program.h"

namespace fs = std::filesystem;

namespace {

// The dialog as the delete command opens it: window at row 4, column 14, colour palette.
constexpr int TOP = 4;
constexpr int LEFT = 14;
const std::uint8_t BAR_ATTR = MakeAttribute(0, 7);    // black on white
const std::uint8_t TEXT_ATTR = MakeAttribute(15, 2);  // bright white on green

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
std::string Trim(std::string s) {
  s = TrimRight(std::move(s));
  return s.substr(std::min(s.find_first_not_of(' '), s.size()));
}

class FileDialogTest : public ::testing::Test {
 protected:
  TestProgram t;

  void SetUp() override { t.screen().SetPalette(1); }

  void MakeDir(const std::string& relative) { fs::create_directories(t.root / relative); }
  void MakeFiles(const std::string& folder, std::initializer_list<const char*> names) {
    for (const char* n : names) t.WriteHostFile(folder.empty() ? n : folder + "/" + n, "x");
  }

  struct Outcome {
    bool stillWaiting = false;  // the key script ran out inside the dialog
    std::string directory;
    std::string fileName;
  };

  Outcome Run(int mode, std::string directory, std::string extension, std::string fileName,
              std::initializer_list<KeyCode> keys) {
    t.console.Press(keys);
    Outcome o{false, std::move(directory), std::move(fileName)};
    t.screen().windowLevel = 0;  // a dialog left waiting by an earlier run is abandoned
    o.stillWaiting = t.RunUntilScriptEnds([&] {
      SelectFile(t.filesDesk(), TOP, LEFT, DialogColours{6, 2, 15, 0, 0, 7},
                 static_cast<SelectMode>(mode), o.directory, extension, o.fileName);
    });
    return o;
  }

  // The 12 characters of list row 1..10 as shown.
  std::string Entry(int listRow) const { return t.Text(TOP + 3 + listRow, LEFT + 9, LEFT + 20); }
  std::vector<std::string> ShownEntries() const {
    std::vector<std::string> out;
    for (int r = 1; r <= 10; ++r) {
      std::string e = TrimRight(Entry(r));
      if (!e.empty()) out.push_back(e);
    }
    return out;
  }
  // List row (1..10) that carries the selection bar, 0 if none.
  int BarRow() const {
    int found = 0;
    for (int r = 1; r <= 10; ++r) {
      if (t.Attr(TOP + 3 + r, LEFT + 8) == BAR_ATTR && t.Attr(TOP + 3 + r, LEFT + 21) == BAR_ATTR) {
        EXPECT_EQ(found, 0) << "two bars";
        found = r;
      }
    }
    return found;
  }
};

TEST_F(FileDialogTest, ListsDirectoriesFirstThenFilesByExtensionAndName) {
  MakeDir("DATEN/ARCHIV");
  MakeDir("DATEN/ALT");
  MakeFiles("DATEN", {"MAI93.SAL", "APRIL.SAL", "README", "X.FTS", "B.TXT"});

  Outcome o = Run(1, "c:\\daten", "", "", {});
  ASSERT_TRUE(o.stillWaiting);
  std::vector<std::string> expected = {"[ Laufwerk ]", "..\\",         "ALT\\",
                                       "ARCHIV\\",     "README",       "X       .FTS",
                                       "APRIL   .SAL", "MAI93   .SAL", "B       .TXT"};
  EXPECT_EQ(ShownEntries(), expected);
  EXPECT_EQ(Entry(5), "README      ");
  EXPECT_EQ(BarRow(), 1);
  EXPECT_EQ(t.Attr(TOP + 4 + 1, LEFT + 9), TEXT_ATTR);

  // Head, bar line and hint of the list state.
  EXPECT_NE(t.Row(TOP).find(" Dateiauswahl "), std::string::npos);
  EXPECT_EQ(Trim(t.Text(TOP + 1, LEFT + 1, LEFT + 29)), "C:\\DATEN\\");
  EXPECT_EQ(t.Text(TOP + 2, LEFT + 1, LEFT + 29), "      Abbruch mit Esc        ");
  EXPECT_EQ(t.Attr(TOP + 2, LEFT + 10), BAR_ATTR);
  std::string line;
  for (int i = 0; i < 29; ++i) line += "▀";
  EXPECT_EQ(t.Text(TOP + 3, LEFT + 1, LEFT + 29), line);
  EXPECT_NE(t.Row(TOP + 15).find(" wählen mit ↑ ↓  und Enter "), std::string::npos);
}

TEST_F(FileDialogTest, ExtensionFilterKeepsDirectoriesAndDropsOtherFiles) {
  MakeDir("DATEN/OLD.SAL");  // a directory whose name matches the extension stays a directory
  MakeFiles("DATEN", {"MAI93.SAL", "X.FTS", "README"});

  ASSERT_TRUE(Run(1, "C:\\DATEN\\", "sal", "", {}).stillWaiting);
  std::vector<std::string> expected = {"[ Laufwerk ]", "..\\", "OLD.SAL\\", "MAI93   .SAL"};
  EXPECT_EQ(ShownEntries(), expected);
}

// A crowded folder costs one pass per display, however the list is filtered.
TEST_F(FileDialogTest, EachDisplayReadsItsFolderOnce) {
  MakeDir("DATEN/ALT");
  MakeFiles("DATEN", {"MAI93.SAL", "X.FTS"});
  const int before = t.files->FolderReads();
  // [ Laufwerk ], ..\, ALT\, MAI93.SAL: into ALT, the second display.
  Outcome o = Run(1, "C:\\DATEN", "SAL", "", {keys::kDown, keys::kDown, keys::kEnter});
  ASSERT_TRUE(o.stillWaiting);
  EXPECT_EQ(Trim(t.Text(TOP + 1, LEFT + 1, LEFT + 29)), "C:\\DATEN\\ALT\\");
  EXPECT_EQ(t.files->FolderReads() - before, 2);
}

TEST_F(FileDialogTest, RootHasNoParentEntryAndDownStopsAtTheEnd) {
  // The test drive's root holds nothing: only the drive entry, and Down stays on it.
  Outcome o = Run(1, "C:\\", "SAL", "", {keys::kDown, keys::kDown});
  ASSERT_TRUE(o.stillWaiting);
  EXPECT_EQ(ShownEntries(), std::vector<std::string>{"[ Laufwerk ]"});
  EXPECT_EQ(BarRow(), 1);
  // Enter on it opens the drive change.
  t.console.script.clear();
  o = Run(1, "C:\\", "SAL", "", {keys::kEnter});
  ASSERT_TRUE(o.stillWaiting);
  EXPECT_NE(t.Row(TOP + 3).find("Laufwerk wechseln"), std::string::npos);
}

TEST_F(FileDialogTest, WalksIntoSubdirectoryAndBackUpLeavingItCurrent) {
  MakeDir("DATEN/ALT");
  MakeFiles("DATEN/ALT", {"JAN93.SAL"});
  MakeFiles("DATEN", {"FEB93.SAL"});

  // Into ALT (entry 3), pick its file.
  Outcome o = Run(1, "C:\\DATEN\\", "SAL", "",
                  {keys::kDown, keys::kDown, keys::kEnter, keys::kDown, keys::kDown, keys::kEnter});
  ASSERT_FALSE(o.stillWaiting);
  EXPECT_EQ(o.directory, "C:\\DATEN\\ALT\\");
  EXPECT_EQ(o.fileName, "JAN93.SAL");
  EXPECT_EQ(t.files->CurrentDirectory(), "C:\\DATEN\\ALT");

  // Into ALT, back up with "..\", then the parent's file.
  o = Run(1, "C:\\DATEN\\", "SAL", "",
          {"2", "2", keys::kEnter, "2", keys::kEnter, "2", "2", "2", keys::kEnter});
  ASSERT_FALSE(o.stillWaiting);
  EXPECT_EQ(o.directory, "C:\\DATEN\\");
  EXPECT_EQ(o.fileName, "FEB93.SAL");
  EXPECT_EQ(t.files->CurrentDirectory(), "C:\\DATEN");

  // Esc cancels and leaves the directory shown last.
  o = Run(1, "C:\\DATEN\\ALT\\", "SAL", "", {"2", keys::kEnter, keys::kEsc});
  ASSERT_FALSE(o.stillWaiting);
  EXPECT_EQ(o.fileName, "");
  EXPECT_EQ(o.directory, "C:\\DATEN\\");
  EXPECT_EQ(t.files->CurrentDirectory(), "C:\\DATEN");
}

TEST_F(FileDialogTest, AliasedDirectoryAndFileLeadBackToTheirHostEntries) {
  t.WriteHostFile("Alte Jahre/Kasse März.sal", "x");
  Outcome o = Run(1, "C:\\", "SAL", "", {"2", keys::kEnter, "2", "2", keys::kEnter});
  ASSERT_FALSE(o.stillWaiting);
  EXPECT_NE(o.directory, "C:\\");
  EXPECT_EQ(o.directory.find(' '), std::string::npos) << o.directory;
  auto host = t.files->HostPathOf(o.directory + o.fileName);
  ASSERT_TRUE(host.has_value()) << o.directory << o.fileName;
  EXPECT_EQ(fs::canonical(*host), fs::canonical(t.root / "Alte Jahre" / "Kasse März.sal"));
}

TEST_F(FileDialogTest, EmptyDirectoryArgumentMeansTheCurrentDirectory) {
  MakeDir("BUCH");
  MakeFiles("BUCH", {"A.SAL"});
  ASSERT_TRUE(t.files->ChangeDirectory("\\BUCH"));
  Outcome o = Run(1, "", "SAL", "", {"2", "2", keys::kEnter});
  EXPECT_EQ(o.directory, "C:\\BUCH\\");
  EXPECT_EQ(o.fileName, "A.SAL");
}

// 24 files at the root make 25 entries with the drive entry.
class ScrollingTest : public FileDialogTest {
 protected:
  void SetUp() override {
    FileDialogTest::SetUp();
    for (int i = 1; i <= 24; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%02d.SAL", i);
      t.WriteHostFile(name, "x");
    }
  }
};

TEST_F(ScrollingTest, PageDownMovesNineStepsAndScrolls) {
  struct Case {
    int presses;
    int firstShownFile;  // file number shown on list row 1 (0: the drive entry)
    int barRow;
  };
  for (Case c : {Case{1, 0, 10}, Case{2, 9, 10}, Case{3, 15, 10}, Case{4, 15, 10}}) {
    SCOPED_TRACE(c.presses);
    t.console.script.clear();
    std::vector<KeyCode> keys(static_cast<std::size_t>(c.presses), keys::kPgDn);
    for (const KeyCode& k : keys) t.console.Press(k);
    ASSERT_TRUE(Run(1, "C:\\", "SAL", "", {}).stillWaiting);
    if (c.firstShownFile == 0) {
      EXPECT_EQ(TrimRight(Entry(1)), "[ Laufwerk ]");
    } else {
      char expected[16];
      std::snprintf(expected, sizeof expected, "F%02d     .SAL", c.firstShownFile);
      EXPECT_EQ(Entry(1), expected);
    }
    EXPECT_EQ(BarRow(), c.barRow);
  }
}

TEST_F(ScrollingTest, EveryFormOfTheMovementKeysAgrees) {
  // Three pages down reach the last entry (F24); each alias of the keys must do the same.
  struct Case {
    KeyCode down, pageDown, up, pageUp;
  };
  for (Case c : {Case{keys::kDown, keys::kPgDn, keys::kUp, keys::kPgUp}, Case{"2", "3", "8", "9"},
                 Case{"P", "Q", "H", "I"}}) {
    SCOPED_TRACE(c.down);
    Outcome o = Run(1, "C:\\", "SAL", "", {c.pageDown, c.pageDown, c.pageDown, keys::kEnter});
    EXPECT_EQ(o.fileName, "F24.SAL");
    // Down on the last entry does nothing.
    o = Run(1, "C:\\", "SAL", "", {c.pageDown, c.pageDown, c.pageDown, c.down, keys::kEnter});
    EXPECT_EQ(o.fileName, "F24.SAL");
    // Back up: page up from F24 lands on F15, one up on F14.
    o = Run(1, "C:\\", "SAL", "", {c.pageDown, c.pageDown, c.pageDown, c.pageUp, keys::kEnter});
    EXPECT_EQ(o.fileName, "F15.SAL");
    o = Run(1, "C:\\", "SAL", "", {c.pageDown, c.down, c.down, c.up, keys::kEnter});
    EXPECT_EQ(o.fileName, "F10.SAL");
    // Up on the first entry does nothing: Enter there is the drive change.
    o = Run(1, "C:\\", "SAL", "", {c.up, c.pageUp, keys::kEnter});
    EXPECT_TRUE(o.stillWaiting);
    EXPECT_NE(t.Row(TOP + 3).find("Laufwerk wechseln"), std::string::npos);
    t.console.script.clear();
  }
  // Other keys, and the small letters, are ignored.
  Outcome o = Run(1, "C:\\", "SAL", "", {"p", "q", "x", keys::F(1), keys::kEnter});
  EXPECT_TRUE(o.stillWaiting);
  EXPECT_NE(t.Row(TOP + 3).find("Laufwerk wechseln"), std::string::npos);
}

TEST_F(ScrollingTest, OfferedNameIsSelectedAndScrolledIntoView) {
  Outcome o = Run(1, "C:\\", "SAL", "f20.sal", {});
  ASSERT_TRUE(o.stillWaiting);
  EXPECT_EQ(Entry(10), "F20     .SAL");
  EXPECT_EQ(Entry(1), "F11     .SAL");
  EXPECT_EQ(BarRow(), 10);

  o = Run(1, "C:\\", "SAL", "F03.SAL", {keys::kEnter});
  EXPECT_EQ(o.fileName, "F03.SAL");
  // A name not in the list leaves the bar on the drive entry.
  o = Run(1, "C:\\", "SAL", "F99.SAL", {});
  EXPECT_EQ(BarRow(), 1);
}

TEST_F(ScrollingTest, KeysTypedAheadAreDiscardedBeforeEachKey) {
  t.console.typedAhead = {keys::kDown, keys::kDown, keys::kDown};
  Outcome o = Run(1, "C:\\", "SAL", "", {keys::kDown, keys::kEnter});
  EXPECT_EQ(o.fileName, "F01.SAL");
  EXPECT_TRUE(t.console.typedAhead.empty());
}

TEST_F(FileDialogTest, LongDirectoryShowsItsLast27Characters) {
  MakeDir("EINS/ZWEI/DREI/VIER/FUENF/SECHS");
  Outcome o = Run(1, "C:\\EINS\\ZWEI\\DREI\\VIER\\FUENF\\SECHS\\", "SAL", "", {});
  ASSERT_TRUE(o.stillWaiting);
  // 35 characters: "C:\\EINS\\" goes.
  EXPECT_EQ(Trim(t.Text(TOP + 1, LEFT + 1, LEFT + 29)), "ZWEI\\DREI\\VIER\\FUENF\\SECHS\\");
}

TEST_F(FileDialogTest, MissingDirectoryListsOnlyWhatItCan) {
  MakeFiles("", {"A.SAL"});
  Outcome o = Run(1, "C:\\WEG\\", "SAL", "", {});
  ASSERT_TRUE(o.stillWaiting);
  EXPECT_EQ(ShownEntries(), (std::vector<std::string>{"[ Laufwerk ]", "..\\"}));
  // The parent still works.
  o = Run(1, "C:\\WEG\\", "SAL", "", {"2", keys::kEnter, "2", keys::kEnter});
  EXPECT_EQ(o.directory, "C:\\");
  EXPECT_EQ(o.fileName, "A.SAL");
}

// The test console with a hook that runs before each key is handed out.
class HookedConsole : public TestConsole {
 public:
  KeyCode WaitForKey(const TextScreen& screen) override {
    if (beforeKey) beforeKey(waits);
    return TestConsole::WaitForKey(screen);
  }
  std::function<void(int)> beforeKey;  // gets the number of keys already waited for
};

TEST_F(FileDialogTest, DirectoryRemovedWhileShownStillLeadsUpAndOut) {
  MakeDir("DATEN/SUB");
  MakeFiles("DATEN", {"A.SAL"});
  MakeFiles("", {"ROOT.SAL"});
  HookedConsole console;
  t.program = std::make_unique<Program>(Platform{console, *t.files, t.printer, t.clock});
  t.screen().SetPalette(1);
  std::vector<std::string> afterEnter;
  std::string shownDirectory;
  console.beforeKey = [&](int waited) {
    if (waited == 0) fs::remove_all(t.root / "DATEN");  // gone once the list is on screen
    if (waited == 3) {
      afterEnter = ShownEntries();
      shownDirectory = Trim(t.Text(TOP + 1, LEFT + 1, LEFT + 29));
    }
  };
  // Down twice to "SUB\" and Enter; the list below shows only the way out, and "..\" twice
  // leads up through the vanished folder to the root, where the file is.
  console.Press({keys::kDown, keys::kDown, keys::kEnter, keys::kDown, keys::kEnter, keys::kDown,
                 keys::kEnter, keys::kDown, keys::kEnter});
  std::string directory = "C:\\DATEN\\";
  std::string fileName;
  EXPECT_FALSE(t.RunUntilScriptEnds([&] {
    SelectFile(t.filesDesk(), TOP, LEFT, DialogColours{6, 2, 15, 0, 0, 7}, SelectMode::Pick,
               directory, "SAL", fileName);
  }));
  EXPECT_EQ(afterEnter, (std::vector<std::string>{"[ Laufwerk ]", "..\\"}));
  EXPECT_EQ(shownDirectory, "C:\\DATEN\\SUB\\");
  EXPECT_EQ(directory, "C:\\");
  EXPECT_EQ(fileName, "ROOT.SAL");
  t.program.reset();  // it refers to the console of this test
}

TEST_F(FileDialogTest, StopsAt512EntriesDroppingFilesNotDirectories) {
  for (int i = 0; i < 300; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "D%03d", i);
    MakeDir(std::string("VOLL/") + name);
    std::snprintf(name, sizeof name, "F%03d.TXT", i);
    t.WriteHostFile(std::string("VOLL/") + name, "x");
  }
  std::vector<std::string> list;
  ReadDirectoryList(t.filesDesk(), list, "C:\\VOLL\\", "*");
  ASSERT_EQ(list.size(), static_cast<std::size_t>(MAX_LIST_ENTRIES + 1));
  int directories = 0;
  int files = 0;
  EXPECT_EQ(list[1], "[ Laufwerk ]");
  for (std::size_t i = 2; i < list.size(); ++i) {
    ASSERT_FALSE(list[i].empty()) << i;
    (list[i].back() == '\\' ? directories : files) += 1;
  }
  EXPECT_EQ(directories, 301);  // "..\" and all 300
  EXPECT_EQ(files, 512 - 1 - 301);
  EXPECT_TRUE(list[0].empty());

  // The bar can reach entry 512 and no further.
  std::vector<KeyCode> keys(60, keys::kPgDn);
  for (const KeyCode& k : keys) t.console.Press(k);
  Outcome o = Run(1, "C:\\VOLL\\", "*", "", {keys::kDown, keys::kEnter});
  ASSERT_FALSE(o.stillWaiting);
  EXPECT_EQ(o.fileName, "F209.TXT");  // the first 210 files in name order were read
}

class DriveChangeTest : public FileDialogTest {
 protected:
  fs::path driveE;
  fs::path driveB;

  void SetUp() override {
    FileDialogTest::SetUp();
    driveE = t.root / "hostE";
    driveB = t.root / "hostB";
    fs::create_directories(driveE);
    fs::create_directories(driveB);
    t.WriteHostFile("hostE/KASSE.SAL", "x");
    // Rebuild the program on a machine with drives B, C and E; F is mapped but its folder is
    // gone, so it cannot be offered.
    t.program.reset();
    DriveMap drives;
    drives['B'] = driveB;
    drives['C'] = t.root;
    drives['E'] = driveE;
    drives['F'] = t.root / "gone";
    t.files = std::make_unique<DosFiles>(drives);
    t.files->StartIn(t.root);
    t.program = std::make_unique<Program>(Platform{t.console, *t.files, t.printer, t.clock});
    t.screen().SetPalette(1);
  }
};

TEST_F(DriveChangeTest, OffersValidDrivesAndAcceptsOnlyThemInEitherCase) {
  Outcome o = Run(1, "C:\\", "SAL", "", {keys::kEnter});
  ASSERT_TRUE(o.stillWaiting);
  EXPECT_EQ(t.p().fileDialog.driveLetters, "ABCE");
  EXPECT_EQ(t.p().fileDialog.driveList, " A B C E");
  EXPECT_NE(t.Row(TOP + 15).find(" Zulässig sind A B C E "), std::string::npos);
  EXPECT_NE(t.Row(TOP + 7).find("Bitte drücken Sie den"), std::string::npos);

  for (const char* letter : {"e", "E"}) {
    SCOPED_TRACE(letter);
    t.console.script.clear();
    // Esc, unknown and invalid letters are ignored; only a valid letter moves on.
    o = Run(1, "C:\\", "SAL", "",
            {keys::kEnter, keys::kEsc, "x", "d", "F", "f", "Z", letter, "2", keys::kEnter});
    ASSERT_FALSE(o.stillWaiting);
    EXPECT_EQ(o.directory, "E:\\");
    EXPECT_EQ(o.fileName, "KASSE.SAL");
    EXPECT_EQ(t.files->CurrentDirectory(), "E:\\");
  }
}

TEST_F(DriveChangeTest, UnmappedDriveReadsAsEmptyAndCanBeLeftAgain) {
  // A is offered but not mapped: only the drive entry, from which C is reached again.
  Outcome o = Run(1, "C:\\", "SAL", "", {keys::kEnter, "a"});
  ASSERT_TRUE(o.stillWaiting);
  EXPECT_EQ(ShownEntries(), std::vector<std::string>{"[ Laufwerk ]"});
  EXPECT_EQ(Trim(t.Text(TOP + 1, LEFT + 1, LEFT + 29)), "A:\\");

  t.console.script.clear();
  o = Run(1, "C:\\", "SAL", "",
          {keys::kEnter, "a", keys::kDown, keys::kEnter, "e", "2", keys::kEnter});
  EXPECT_EQ(o.directory, "E:\\");
  EXPECT_EQ(o.fileName, "KASSE.SAL");
}

TEST_F(DriveChangeTest, DrivesAreWorkedOutOncePerRun) {
  Run(1, "C:\\", "SAL", "", {keys::kEsc});
  fs::create_directories(t.root / "gone");  // F appears later: not offered before the next run
  Run(1, "C:\\", "SAL", "", {keys::kEsc});
  EXPECT_EQ(t.p().fileDialog.driveLetters, "ABCE");
}

TEST_F(FileDialogTest, NameFieldReturnsTypedNameWithoutSpaces) {
  MakeFiles("DATEN", {"APRIL.SAL"});
  Outcome o = Run(2, "C:\\DATEN\\", "SAL", "", {"M", "A", "I", " ", "9", "3", keys::kEnter});
  ASSERT_FALSE(o.stillWaiting);
  EXPECT_EQ(o.fileName, "MAI93");
  EXPECT_EQ(o.directory, "C:\\DATEN\\");
}

TEST_F(FileDialogTest, NameFieldShowsOfferedNameAndAcceptsItWithEnter) {
  Outcome o = Run(-2, "C:\\", "SAL", "MAI93.SAL", {});
  ASSERT_TRUE(o.stillWaiting);
  EXPECT_EQ(t.Text(TOP + 2, LEFT + 2, LEFT + 19), "Name: MAI93.SAL   ");
  EXPECT_NE(t.Row(TOP + 15).find(" Mit Esc zur Auswahl "), std::string::npos);
  // The negative mode draws the grey shadow, the positive one the black.
  EXPECT_EQ(t.Text(TOP + 5, LEFT + 31, LEFT + 32), "▒▒");
  EXPECT_EQ(t.Attr(TOP + 5, LEFT + 31), MakeAttribute(7, 0));
  Run(2, "C:\\", "SAL", "", {});
  EXPECT_EQ(t.Attr(TOP + 5, LEFT + 31), MakeAttribute(0, 0));
  t.console.script.clear();
  o = Run(-2, "C:\\", "SAL", "MAI93.SAL", {keys::kEnter});
  EXPECT_EQ(o.fileName, "MAI93.SAL");
}

TEST_F(FileDialogTest, NameFieldEscOrEmptyEnterLeadsToListAndBack) {
  MakeFiles("DATEN", {"APRIL.SAL", "MAI93.SAL"});
  for (const KeyCode& leave : {keys::kEsc, keys::kEnter}) {
    SCOPED_TRACE(leave == keys::kEsc ? "Esc" : "Enter");
    t.console.script.clear();
    // The list entry chosen comes back into the name field; Enter there returns it.
    Outcome o = Run(2, "C:\\DATEN\\", "SAL", leave == keys::kEsc ? "JUNI.SAL" : "",
                    {leave, "2", "2", "2", keys::kEnter});
    ASSERT_TRUE(o.stillWaiting);
    EXPECT_EQ(t.Text(TOP + 2, LEFT + 8, LEFT + 19), "MAI93.SAL   ");
    o = Run(2, "C:\\DATEN\\", "SAL", leave == keys::kEsc ? "JUNI.SAL" : "",
            {leave, "2", "2", "2", keys::kEnter, keys::kEnter});
    EXPECT_FALSE(o.stillWaiting);
    EXPECT_EQ(o.fileName, "MAI93.SAL");
  }
  // Esc in the list cancels the dialog.
  Outcome o = Run(2, "C:\\DATEN\\", "SAL", "", {keys::kEsc, keys::kEsc});
  EXPECT_FALSE(o.stillWaiting);
  EXPECT_EQ(o.fileName, "");
}

}  // namespace
