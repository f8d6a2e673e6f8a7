/*
 * Takes writes through DosFiles in a real folder and compares two views of it: the names the
 * journal reports and the dot-files that lie there. One test brings a write to each ending of a
 * table and looks both while it runs and after; the other lets two DosFiles share a folder, with
 * the journal on disk as their link, and ends one before the other. The fixture's root/c stands
 * behind drive C, and the first test renews its files for each case.
 */
#include "platform/dos/save_journal.h"

#include <functional>

#include "dos_files_fixture.h"
#include "platform/dos/leftover_files.h"
#include "platform/error_numbers.h"

namespace {

// The endings in the table take the test as a SaveJournalTest&. C++ refuses protected members
// through a reference to the base, even inside the derived test class, so these names are made
// public here.
class SaveJournalTest : public DosFilesTest {
 public:
  using DosFilesTest::faults;
  using DosFilesTest::Files;
  using DosFilesTest::Host;
};

// The dot-files of a folder: what a crash there could leave, and the journal.
std::vector<std::string> DotFiles(const std::vector<std::string>& names) {
  // Keeps the order of the names given; the comparison with a sorted list below therefore rests on
  // HostNames returning its names sorted.
  std::vector<std::string> dots;
  for (const std::string& name : names) {
    if (name.front() == '.') dots.push_back(name);
  }
  return dots;
}

// Each way a write can end: while it runs, its temporary file (and only it) is in the journal;
// once it has ended, no journal and no temporary file is left.
TEST_F(SaveJournalTest, AFileBeingWrittenIsNotedUntilItsWriteEnds) {
  struct Case {
    const char* what;
    DosFiles::OldVersion old;
    bool newName;
    std::function<void(SaveJournalTest&, int)> end;
  };
  const Case cases[] = {
      {"placed", DosFiles::OldVersion::Drop, false,
       [](SaveJournalTest& t, int f) { EXPECT_TRUE(t.Files().Close(f)); }},
      {"placed, the old version kept as .BAK", DosFiles::OldVersion::KeepAsBak, false,
       [](SaveJournalTest& t, int f) { EXPECT_TRUE(t.Files().Close(f)); }},
      {"abandoned", DosFiles::OldVersion::Drop, false,
       [](SaveJournalTest& t, int f) { t.Files().Abandon(f); }},
      {"finished, never placed", DosFiles::OldVersion::KeepAsBak, false,
       [](SaveJournalTest& t, int f) {
         // The Finished object is dropped unplaced when the lambda returns, so its going out of
         // scope has to clear the temporary file and its note.
         DosFiles::Finished finished = t.Files().Finish(f);
         EXPECT_TRUE(finished.Ready());
       }},
      {"failed as it closed", DosFiles::OldVersion::Drop, false,
       [](SaveJournalTest& t, int f) {
         t.faults.close = ERR_DISK_FULL;
         EXPECT_FALSE(t.Files().Close(f));
       }},
      {"its name taken meanwhile", DosFiles::OldVersion::Drop, true,
       [](SaveJournalTest& t, int f) {
         t.Host("c/NEU.SAL", "fremd");
         EXPECT_FALSE(t.Files().Close(f));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // CreateNewForWriting needs the name free, and the other cases need an old version to replace.
    fs::remove(root / "c/NEU.SAL");
    Host("c/MAI94.SAL", "alt");
    const int f = c.newName ? Files().CreateNewForWriting("NEU.SAL")
                            : Files().CreateForWriting("MAI94.SAL", c.old);
    ASSERT_NE(f, 0);
    ASSERT_TRUE(Files().Write(f, "neu\r\n"));
    const std::vector<std::string> noted = save_journal::Names(root / "c");
    ASSERT_EQ(noted.size(), 1u);
    EXPECT_TRUE(leftover_files::IsTemporaryName(noted[0])) << noted[0];
    EXPECT_EQ(HostText("c/" + noted[0]), "neu\r\n");
    std::vector<std::string> expected{std::string(save_journal::NAME), noted[0]};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(DotFiles(HostNames("c")), expected);

    c.end(*this, f);
    // A kept MAI94.BAK does not count here, as its name does not begin with a dot.
    EXPECT_EQ(DotFiles(HostNames("c")), std::vector<std::string>{});
    EXPECT_EQ(save_journal::Names(root / "c"), std::vector<std::string>{});
  }
}

TEST_F(SaveJournalTest, SavesAtOnceKeepEachOthersNamesAndAGoneOneIsDropped) {
  // A save ended from outside removes its temporary file but cannot take its name out.
  Host("c/.saldimora-Gone01", "");
  // Noted while the file still exists, then removed, so the journal holds a name with no file
  // behind it.
  ASSERT_TRUE(save_journal::Note(root / "c/.saldimora-Gone01"));
  fs::remove(root / "c/.saldimora-Gone01");

  DriveMap drives;
  drives['A'] = root / "c";
  DosFiles other(drives);  // a second program on the same folder
  const int first = Files().CreateForWriting("EINS.SAL");
  const int second = other.CreateForWriting("A:\\ZWEI.SAL");
  ASSERT_NE(first, 0);
  ASSERT_NE(second, 0);
  const std::vector<std::string> both = save_journal::Names(root / "c");
  ASSERT_EQ(both.size(), 2u) << "the gone name is dropped as the next is noted";
  EXPECT_NE(both[0], both[1]);

  EXPECT_TRUE(Files().Close(first));
  const std::vector<std::string> left = save_journal::Names(root / "c");
  // Names come in the order they were noted: both[0] belonged to EINS.SAL, and closing it must
  // leave the other program's name in place.
  EXPECT_EQ(left, std::vector<std::string>{both[1]});
  EXPECT_TRUE(fs::exists(root / "c" / left.at(0)));
  EXPECT_TRUE(other.Close(second));
  // Taking the last name out removes the journal file too.
  EXPECT_FALSE(fs::exists(root / "c" / save_journal::NAME));
  EXPECT_EQ(HostNames("c"), (std::vector<std::string>{"EINS.SAL", "ZWEI.SAL"}));
}

}  // namespace
