
/*
 * Checks what becomes of the temporary files that a save cut short leaves behind. The tests put
 * such files into a host folder, note them in that folder's journal and call OfferLeftoverMonths
 * with the DOS path of the same folder. A whole month must come back under the next free RETTNG
 * name, a cut one must go, and files that are locked, linked or oddly named must stay. Results are
 * read from the returned notes and the folder listing. The last test gets its leftovers from a
 * real save in a forked child.
 */
#include "shell/leftover_months.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ledger/month_format.h"
#include "platform/dos/save_journal.h"
#include "support/log_lock_files.h"
#include "support/months.h"
#include "support/test_program.h"

namespace {

namespace fs = std::filesystem;

// The bytes a save of this month writes.
std::string SavedMonth(const std::string& text) {
  // The second booking's text comes last in the file, so with "Miete" the bytes end in five
  // letters and CR LF, seven in all; the cut cases count back from there.
  return MonthFileBytes(
      MonthOf({"Giro", 1, "Mai", "1994", 10000}, {{500, 3, "Lohn"}, {-200, 4, text}}));
}

// Sorted because directory_iterator promises no order; by byte value, names with a leading dot
// come before RETTNG. The journal is listed like other files, so comparisons also show whether it
// was removed.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (!IsLogLockFile(entry.path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// What a save killed at once leaves: its temporary file, noted in the journal of its folder.
void LeaveTemporary(TestProgram& t, const std::string& relative, std::string_view bytes) {
  t.WriteHostFile(relative, bytes);
  // A failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_TRUE(save_journal::Note(t.root / relative));
}

// The data directory C:\DATEN holds the leftovers; the start directory C:\ has one too.
class LeftoverMonthsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With number 01 taken, a rescue has to use RETTNG02; the content shows later that this file
    // was not overwritten.
    t.WriteHostFile("DATEN/RETTNG01.SAL", "besetzt");
    LeaveTemporary(t, ".saldimora-Start1", SavedMonth("Miete"));
  }
  std::vector<std::string> Offer() { return OfferLeftoverMonths(*t.files, "C:\\DATEN\\"); }
  fs::path Data() const { return t.root / "DATEN"; }
  TestProgram t;
};

TEST_F(LeftoverMonthsTest, AWholeMonthIsKeptUnderTheNextRescueNameAndACutOneRemoved) {
  const std::string whole = SavedMonth("Miete");
  struct Case {
    const char* what;
    std::string bytes;
    bool kept;
  };
  // Taking 4 bytes off leaves "Mie", 2 off leaves the full text without its line end, and 7 off
  // ends neatly on the line end before the missing text. So neither a closing line end nor a
  // complete last word proves a month whole.
  const Case cases[] = {
      {"whole", whole, true},
      {"cut in the last text", whole.substr(0, whole.size() - 4), false},
      {"cut after a line end inside a booking", whole.substr(0, whole.size() - 7), false},
      {"cut before the last line end", whole.substr(0, whole.size() - 2), false},
      {"cut in the header", "Giro\r\n 1 \r\n", false},
      {"no month at all (a settings file)", "C:\\DATEN\\\r\n1\r\n1\r\n3\r\n", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The whole case leaves both RETTNG02 files behind; the next rescue would otherwise take
    // another number and the listings would not match.
    fs::remove(t.root / "DATEN/RETTNG02.SAL");
    fs::remove(t.root / "DATEN/RETTNG02.LOG");
    LeaveTemporary(t, "DATEN/.saldimora-Ab12Cd", c.bytes);
    const std::vector<std::string> notes = Offer();
    ASSERT_EQ(notes.size(), 1u);
    // Neither list holds the journal: it disappears once its single name is dealt with. A rescued
    // month gets a .LOG beside its .SAL.
    const std::vector<std::string> expected =
        c.kept ? std::vector<std::string>{"RETTNG01.SAL", "RETTNG02.LOG", "RETTNG02.SAL"}
               : std::vector<std::string>{"RETTNG01.SAL"};
    EXPECT_EQ(Entries(Data()), expected);
    if (c.kept) {
      EXPECT_EQ(t.ReadHostFile("DATEN/RETTNG02.SAL"), whole);
      EXPECT_NE(notes[0].find((Data() / "RETTNG02.SAL").string()), std::string::npos) << notes[0];
    } else {
      EXPECT_NE(notes[0].find("entfernt"), std::string::npos) << notes[0];
    }
    EXPECT_EQ(t.ReadHostFile("DATEN/RETTNG01.SAL"), "besetzt");
  }
  // Only the data directory is looked at.
  EXPECT_TRUE(t.HostFileExists(".saldimora-Start1"));
}

TEST_F(LeftoverMonthsTest, LinksOtherNamesAndFilesStillBeingWrittenAreLeftAlone) {
  const std::string whole = SavedMonth("Miete");
  t.WriteHostFile("ELSEWHERE.SAL", whole);
  // Each of them listed in the journal, as a damaged or foreign one might list them.
  fs::create_symlink(t.root / "ELSEWHERE.SAL", Data() / ".saldimora-Link01");
  // A dangling link: its target FEHLT.SAL is never created.
  fs::create_symlink(t.root / "FEHLT.SAL", Data() / ".saldimora-Dang01");
  for (const char* name : {".saldimora-Link01", ".saldimora-Dang01"}) {
    ASSERT_TRUE(save_journal::Note(Data() / name));
  }
  // Near misses of the pattern: four characters instead of six, a suffix, no leading dot, a hyphen
  // among the six, and capitals.
  for (const char* name : {".saldimora-Ab12", ".saldimora-Ab12Cd.SAL", "saldimora-Ab12Cd",
                           ".saldimora-Ab-2Cd", ".SALDIMORA-Ab12Cd"}) {
    // Five bytes are only "Giro" and a CR, no whole month, so a name accepted by mistake would
    // show up as a removed file.
    LeaveTemporary(t, std::string("DATEN/") + name, whole.substr(0, 5));
  }
  // Here the name fits and only the kind of entry is wrong.
  fs::create_directory(Data() / ".saldimora-Dir123");
  ASSERT_TRUE(save_journal::Note(Data() / ".saldimora-Dir123"));
  LeaveTemporary(t, "DATEN/.saldimora-Busy01", whole);
  // A running save holds its temporary file locked.
  const int busy = ::open((Data() / ".saldimora-Busy01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(busy, 0);
  ASSERT_EQ(::flock(busy, LOCK_EX), 0);
  const std::vector<std::string> before = Entries(Data());

  EXPECT_EQ(Offer(), std::vector<std::string>{});
  EXPECT_EQ(Entries(Data()), before);
  EXPECT_EQ(t.ReadHostFile("ELSEWHERE.SAL"), whole);

  ::close(busy);  // the writer died: now it is a leftover
  // Exactly one note: the unlocked file is now rescued, which also shows that the first call left
  // its name in the journal. The other entries are still passed over.
  EXPECT_EQ(Offer().size(), 1u);
  EXPECT_EQ(t.ReadHostFile("DATEN/RETTNG02.SAL"), whole);
  EXPECT_FALSE(fs::exists(Data() / ".saldimora-Busy01"));
}

TEST_F(LeftoverMonthsTest, ACopyForTheBakFileIsRemovedNotRescued) {
  // The copy of the old version made for NAME.BAK: its original still stands, so a whole month
  // in it must not come back as a rescued one.
  LeaveTemporary(t, "DATEN/.saldimora-bak-Ab12Cd", SavedMonth("Alt"));
  // The same kind of copy, but locked as by a save still running, so it has to survive the call.
  LeaveTemporary(t, "DATEN/.saldimora-bak-Busy01", SavedMonth("Alt"));
  const int busy = ::open((Data() / ".saldimora-bak-Busy01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(busy, 0);
  ASSERT_EQ(::flock(busy, LOCK_EX), 0);

  const std::vector<std::string> notes = Offer();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find(".saldimora-bak-Ab12Cd (Kopie für eine .BAK-Datei"), std::string::npos)
      << notes[0];
  // No RETTNG02.SAL, although the removed copy held a whole month. The journal stays because the
  // locked copy is still noted in it.
  EXPECT_EQ(Entries(Data()),
            (std::vector<std::string>{".saldimora-bak-Busy01", std::string(save_journal::NAME),
                                      "RETTNG01.SAL"}));
  ::close(busy);
}

TEST(LeftoverMonths, WithoutADataDirectoryTheCurrentDirectoryAndRettungSalKeptFree) {
  TestProgram t;
  LeaveTemporary(t, ".saldimora-Ab12Cd", SavedMonth("Miete"));
  const std::vector<std::string> notes = OfferLeftoverMonths(*t.files, "");
  ASSERT_EQ(notes.size(), 1u);
  // The plain name is free here, yet the rescue must go to RETTNG01.SAL instead.
  EXPECT_FALSE(t.HostFileExists("RETTUNG.SAL"));
  EXPECT_EQ(t.ReadHostFile("RETTNG01.SAL"), SavedMonth("Miete"));
}

TEST_F(LeftoverMonthsTest, AKilledSaveIsFoundAtTheNextStartWithoutReadingTheFolder) {
  const std::string whole = SavedMonth("Miete");
  // Beside it a file of a temporary's name that no save noted: only a look at every entry of
  // the folder would find it.
  t.WriteHostFile("DATEN/.saldimora-Nicht1", whole);
  struct Case {
    const char* what;
    std::string written;
    bool kept;
  };
  const Case cases[] = {
      {"killed after the whole month was written", whole, true},
      {"killed in the middle of the write", whole.substr(0, whole.size() / 2), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(Data() / "RETTNG02.SAL");
    fs::remove(Data() / "RETTNG02.LOG");
    // The child works on its own copy of the test program, and _exit skips destructors, so nothing
    // tidies up the save. The kernel closes its files, which also drops any flock on them.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int file = t.files->CreateForWriting("C:\\DATEN\\MAI94.SAL");
      t.files->Write(file, c.written);
      ::_exit(file != 0 ? 0 : 1);  // killed: no close, no clean-up
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The name has to be in the journal before the save ends, or nothing would lead the next start
    // to the file.
    ASSERT_TRUE(fs::exists(Data() / save_journal::NAME));

    // Taken just before the call so that only its own folder reads count; the comparison is made
    // for the removed file alone.
    const int reads = t.files->FolderReads();
    const std::vector<std::string> notes = Offer();
    ASSERT_EQ(notes.size(), 1u);
    if (c.kept) {
      EXPECT_EQ(t.ReadHostFile("DATEN/RETTNG02.SAL"), whole);
    } else {
      EXPECT_NE(notes[0].find("(unvollständig, von einem abgebrochenen Speichern) entfernt"),
                std::string::npos)
          << notes[0];
      EXPECT_EQ(t.files->FolderReads(), reads);
    }
    // The unnoted file stays in both cases, although it holds a whole month.
    const std::vector<std::string> left =
        c.kept ? std::vector<std::string>{".saldimora-Nicht1", "RETTNG01.SAL", "RETTNG02.LOG",
                                          "RETTNG02.SAL"}
               : std::vector<std::string>{".saldimora-Nicht1", "RETTNG01.SAL"};
    EXPECT_EQ(Entries(Data()), left);  // the journal gone with its last name
  }
}

}  // namespace
