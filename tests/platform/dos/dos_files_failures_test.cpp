/*
 * Drives DosFiles into failures and odd host files and checks three things each time it matters:
 * the result, the error numbers reported and what is left on the host. Failures come from real
 * conditions, such as missing folders, withdrawn permissions, pipes and links, or from faults
 * armed in the fixture. A save goes through CreateForWriting, Write and Close, and the new version
 * takes the old one's place at a successful Close. Until then the old file must stay whole, and a
 * failed save may leave no temporary file behind.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "dos_files_fixture.h"
#include "platform/dos/dos_files.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {
TEST_F(DosFilesTest, FailuresReportTheirErrorNumbers) {
  Host("c/DATEN/MAI93.SAL", "x");
  DosFiles& f = Files();
  struct Case {
    const char* what;
    std::function<bool()> op;  // true when the operation failed
    int number;
  } cases[] = {
      {"missing file", [&] { return f.OpenForReading("FEHLT.SAL") == 0; }, 53},
      {"missing folder on the way", [&] { return f.OpenForReading("FEHLT\\X.SAL") == 0; }, 76},
      {"file used as folder", [&] { return f.OpenForReading("DATEN\\MAI93.SAL\\X") == 0; }, 76},
      {"create in missing folder", [&] { return f.CreateForWriting("FEHLT\\X.SAL") == 0; }, 76},
      {"directory opened as file", [&] { return f.OpenForReading("DATEN") == 0; }, 75},
      {"directory created as file", [&] { return f.CreateForWriting("DATEN") == 0; }, 75},
      {"directory deleted", [&] { return !f.Delete("DATEN"); }, 75},
      {"delete missing file", [&] { return !f.Delete("FEHLT.SAL"); }, 53},
      {"unmapped drive", [&] { return f.OpenForReading("F:\\X.SAL") == 0; }, 68},
      {"unmapped drive change", [&] { return !f.ChangeDrive('B'); }, 68},
      {"bad name", [&] { return f.CreateForWriting("A?B.SAL") == 0; }, 64},
      {"change to missing dir", [&] { return !f.ChangeDirectory("FEHLT"); }, 76},
      {"change to a file", [&] { return !f.ChangeDirectory("DATEN\\MAI93.SAL"); }, 76},
      {"bad file number", [&] { return !f.Close(9); }, 52},
      {"write to a reader",
       [&] {
         // The reader is opened and closed inside the operation, so the one error expected also
         // shows that opening and closing it reported nothing.
         int r = f.OpenForReading("DATEN\\MAI93.SAL");
         bool failed = !f.Write(r, "x");
         f.Close(r);
         return failed;
       },
       52},
  };
  for (auto& c : cases) {
    errors.clear();
    EXPECT_TRUE(c.op()) << c.what;
    // Exactly one number per failure: a second report for the same fault would fail here too.
    EXPECT_THAT(errors, ElementsAre(c.number)) << c.what;
  }
  EXPECT_EQ(HostText("c/DATEN/MAI93.SAL"), "x");
}

TEST_F(DosFilesTest, DriveWhoseFolderIsGoneGives71) {
  DosFiles& f = Files();
  // The drive stays mapped and just its folder is missing, which gives 71; a letter without a
  // mapping gives 68.
  fs::remove_all(root / "d");
  EXPECT_FALSE(f.ChangeDrive('D'));
  EXPECT_EQ(f.OpenForReading("D:\\X.SAL"), 0);
  // C: is empty, so the list alone proves little. That it adds no third error shows the failed
  // change left C: current.
  EXPECT_THAT(f.FindEntries("*.*"), IsEmpty());  // C: is still fine
  EXPECT_THAT(errors, ElementsAre(71, 71));
  EXPECT_EQ(f.CurrentDrive(), 'C');
}

TEST_F(DosFilesTest, VanishedOrUnreadableFolderListsNothing) {
  fs::create_directories(root / "c" / "WEG");
  fs::create_directories(root / "c" / "ZU");
  Host("c/ZU/A.SAL", "");
  DosFiles& f = Files();
  ASSERT_TRUE(f.ChangeDirectory("WEG"));
  // Removes the current directory behind the back of DosFiles, which has already accepted it.
  fs::remove(root / "c" / "WEG");
  EXPECT_THAT(f.FindEntries("*.*"), IsEmpty());
  EXPECT_THAT(errors, ElementsAre(76));

  if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  ASSERT_TRUE(f.ChangeDirectory("\\ZU"));
  // The fixture's destructor gives the owner all permissions again before it steps into the
  // folder, so the cleanup still works.
  fs::permissions(root / "c" / "ZU", fs::perms::none);
  errors.clear();
  EXPECT_THAT(f.FindEntries("*.*"), IsEmpty());
  EXPECT_THAT(errors, ElementsAre(75));
}

// --- writing replaces atomically ---

class ReplaceTest : public DosFilesTest {
 protected:
  void SetUp() override { Host("c/KASSE.SAL", "alt\r\n"); }
  // Writes a new version in three pieces; true when every step reported success.
  bool WriteNewVersion() {
    DosFiles& f = Files();
    int w = f.CreateForWriting("KASSE.SAL");
    if (w == 0) return false;
    bool ok = f.Write(w, "neu1\r\n");
    // The write stands before ok, so it is tried even after an earlier one failed. The other way
    // round, && would skip it.
    ok = f.Write(w, "neu2\r\n") && ok;
    ok = f.Write(w, "neu3\r\n") && ok;
    // Close comes first for the same reason: after a failed write it must still run to give up the
    // number and the temporary file.
    return f.Close(w) && ok;
  }
};

TEST_F(ReplaceTest, SuccessfulCloseReplacesTheFile) {
  EXPECT_TRUE(WriteNewVersion());
  EXPECT_EQ(HostText("c/KASSE.SAL"), "neu1\r\nneu2\r\nneu3\r\n");
  // HostNames lists dot-files too, so a hidden temporary would show up here.
  EXPECT_THAT(HostNames("c"), ElementsAre("KASSE.SAL"));
  EXPECT_THAT(errors, IsEmpty());
}

TEST_F(ReplaceTest, InjectedFailuresKeepTheOldFileAndLeaveNoTemporary) {
  struct Case {
    const char* what;
    std::function<void(FileFaults&)> arm;
    int number;
  } cases[] = {
      {"create", [](FileFaults& x) { x.create = 70; }, 70},
      {"second write",
       [](FileFaults& x) {
         x.write = 61;
         // Lets "neu1" through and fails on "neu2", so a partly written file has to be cleared
         // away. The third write and Close must then add no error of their own.
         x.writesBeforeFault = 1;
       },
       61},
      {"close", [](FileFaults& x) { x.close = 57; }, 57},
  };
  for (auto& c : cases) {
    errors.clear();
    // DosFiles holds a pointer to faults, so arming them works before or after Files() has created
    // it.
    c.arm(faults);
    EXPECT_FALSE(WriteNewVersion()) << c.what;
    EXPECT_THAT(errors, ElementsAre(c.number)) << c.what;
    EXPECT_EQ(HostText("c/KASSE.SAL"), "alt\r\n") << c.what;
    EXPECT_THAT(HostNames("c"), ElementsAre("KASSE.SAL")) << c.what;
  }
  // Faults are one-shot: the next attempt goes through.
  errors.clear();
  EXPECT_TRUE(WriteNewVersion());
  EXPECT_EQ(HostText("c/KASSE.SAL"), "neu1\r\nneu2\r\nneu3\r\n");
}

TEST_F(ReplaceTest, CloseAllAbandonsFilesBeingWritten) {
  DosFiles& f = Files();
  int w = f.CreateForWriting("KASSE.SAL");
  ASSERT_NE(w, 0);
  f.Write(w, "halb");
  // Unlike Close, this does not put the new version in place: half a file must not replace a whole
  // one.
  f.CloseAll();
  EXPECT_EQ(HostText("c/KASSE.SAL"), "alt\r\n");
  EXPECT_THAT(HostNames("c"), ElementsAre("KASSE.SAL"));
  errors.clear();
  EXPECT_FALSE(f.Close(w));
  EXPECT_THAT(errors, ElementsAre(52));
}

TEST_F(ReplaceTest, ReadOnlyFolderRefusesTheCreate) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
  // The old file can still be found and read, and its own permissions are unchanged. The save
  // fails because the new version needs a new entry in the folder.
  fs::permissions(root / "c", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(WriteNewVersion());
  EXPECT_THAT(errors, ElementsAre(75));
  EXPECT_EQ(HostText("c/KASSE.SAL"), "alt\r\n");
}

TEST_F(ReplaceTest, DeleteRemovesAndInjectedFaultKeeps) {
  DosFiles& f = Files();
  faults.remove = 70;
  // The lower-case name finds the upper-case host file. The fault is used up by this call, so the
  // same call succeeds next.
  EXPECT_FALSE(f.Delete("kasse.sal"));
  EXPECT_THAT(errors, ElementsAre(70));
  EXPECT_TRUE(fs::exists(root / "c" / "KASSE.SAL"));
  EXPECT_TRUE(f.Delete("kasse.sal"));
  EXPECT_FALSE(fs::exists(root / "c" / "KASSE.SAL"));
}

// --- files that are not plain files, links and backups ---

// A Unix socket bound at path; closed (the entry stays) when the test ends.
class BoundSocket {
 public:
  explicit BoundSocket(const fs::path& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string name = path.string();
    // The path must leave room for a closing zero: where sun_path has 108 bytes, 107 characters
    // fit. A longer path leaves the socket unbound, and the test stops at its check of bound().
    if (name.size() >= sizeof address.sun_path) return;
    name.copy(address.sun_path, name.size());
    bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~BoundSocket() { ::close(fd_); }
  bool bound() const { return bound_; }

 private:
  int fd_;
  bool bound_ = false;
};

TEST_F(DosFilesTest, PipesDevicesSocketsAndHugeFilesAreRefusedAtOnce) {
  // Opening a pipe for reading normally waits for a writer, and /dev/zero never ends. Unless both
  // are refused by their kind, the test hangs instead of failing.
  ASSERT_EQ(::mkfifo((root / "c" / "PIPE.SAL").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", root / "c" / "ZERO.SAL");
  fs::create_symlink("/dev/null", root / "c" / "NULL.SAL");
  BoundSocket socket(root / "c" / "SOCKET.SAL");
  ASSERT_TRUE(socket.bound());
  // Sparse: a 5 GiB file costs no disk space.
  { std::ofstream(root / "c" / "RIESIG.SAL"); }
  // The braces make the shift 64 bits wide; 5 << 30 is 5,368,709,120 and would overflow an int.
  fs::resize_file(root / "c" / "RIESIG.SAL", std::uintmax_t{5} << 30);
  const std::size_t max = DosFiles::MAX_READ_BYTES;
  Host("c/GROSS.SAL", std::string(max + 1, 'x'));
  // The line and its two end bytes make exactly max bytes, the largest size accepted; GROSS.SAL is
  // one byte larger.
  Host("c/GRENZE.SAL", std::string(max - 2, 'x') + "\r\n");

  DosFiles& f = Files();
  for (const char* name :
       {"PIPE.SAL", "ZERO.SAL", "NULL.SAL", "SOCKET.SAL", "RIESIG.SAL", "GROSS.SAL"}) {
    for (DosFiles::ReadAs as : {DosFiles::ReadAs::Text, DosFiles::ReadAs::Bytes}) {
      errors.clear();
      EXPECT_EQ(f.OpenForReading(name, as), 0) << name;
      EXPECT_THAT(errors, ElementsAre(75)) << name;
    }
  }
  // A file of the largest size taken reads whole.
  errors.clear();
  std::string line;
  int r = f.OpenForReading("GRENZE.SAL");
  ASSERT_NE(r, 0);
  EXPECT_TRUE(f.ReadLine(r, line));
  EXPECT_EQ(line.size(), max - 2);
  EXPECT_TRUE(f.AtEnd(r));
  f.Close(r);
  EXPECT_THAT(errors, IsEmpty());
}

// Links count as what they lead to, so a link to nothing is Missing, like an unmapped drive. None
// of these answers reports an error, so a caller can ask before it opens.
TEST_F(DosFilesTest, KindOfTellsPlainFilesFromTheRestWithoutOpening) {
  Host("c/MAI94.SAL", "x");
  fs::create_directories(root / "c" / "ORDNER");
  ASSERT_EQ(::mkfifo((root / "c" / "PIPE.SAL").c_str(), 0644), 0);
  fs::create_symlink("MAI94.SAL", root / "c" / "LINK.SAL");
  fs::create_symlink("WEG.SAL", root / "c" / "TOT.SAL");
  fs::create_symlink("/dev/null", root / "c" / "NULL.SAL");
  using Kind = DosFiles::PathKind;
  const std::pair<const char*, Kind> cases[] = {
      {"mai94.sal", Kind::PlainFile},   {"LINK.SAL", Kind::PlainFile},
      {"FEHLT.SAL", Kind::Missing},     {"TOT.SAL", Kind::Missing},
      {"FEHLT\\X.SAL", Kind::Missing},  {"F:\\X.SAL", Kind::Missing},
      {"ORDNER", Kind::NotPlainFile},   {"PIPE.SAL", Kind::NotPlainFile},
      {"NULL.SAL", Kind::NotPlainFile}, {"C:\\", Kind::NotPlainFile},
  };
  for (auto [name, kind] : cases) EXPECT_EQ(Files().KindOf(name), kind) << name;
  EXPECT_THAT(errors, IsEmpty());
}

TEST_F(DosFilesTest, NothingIsWrittenIntoAPipeOrDevice) {
  ASSERT_EQ(::mkfifo((root / "c" / "PIPE.SAL").c_str(), 0644), 0);
  fs::create_symlink("/dev/null", root / "c" / "NULL.SAL");
  DosFiles& f = Files();
  for (const char* name : {"PIPE.SAL", "NULL.SAL"}) {
    errors.clear();
    EXPECT_EQ(f.CreateForWriting(name, DosFiles::OldVersion::KeepAsBak), 0) << name;
    EXPECT_THAT(errors, ElementsAre(75)) << name;
  }
  // A rename would succeed on a pipe or link and put a plain file in its place, so the kind is
  // checked as well as the names.
  EXPECT_TRUE(fs::is_fifo(root / "c" / "PIPE.SAL"));
  EXPECT_TRUE(fs::is_symlink(root / "c" / "NULL.SAL"));
  EXPECT_THAT(HostNames("c"), ElementsAre("NULL.SAL", "PIPE.SAL"));
}

// Writes bytes as the new version of a DOS file; true when every step succeeded.
bool WriteVersion(DosFiles& f, std::string_view dosPath, std::string_view bytes,
                  DosFiles::OldVersion old) {
  int w = f.CreateForWriting(dosPath, old);
  if (w == 0) return false;
  bool ok = f.Write(w, bytes);
  // Closes even after a failed write, so that the number is not left open.
  return f.Close(w) && ok;
}

TEST_F(DosFilesTest, SavingOverALinkReplacesItsTargetAndTheLinkStays) {
  // C:\MAI94.SAL -> ../d/ZWISCHEN -> echt/mai94.sal: a chain, relative at each step.
  Host("d/echt/mai94.sal", "alt\r\n");
  fs::create_symlink("echt/mai94.sal", root / "d" / "ZWISCHEN");
  // A relative target counts from the folder of the link that holds it: this one from c, the one
  // above from d. Renaming the new file onto the link's own name would replace the link and leave
  // the old text in d/echt.
  fs::create_symlink("../d/ZWISCHEN", root / "c" / "MAI94.SAL");
  ASSERT_TRUE(WriteVersion(Files(), "MAI94.SAL", "neu\r\n", DosFiles::OldVersion::KeepAsBak));
  EXPECT_THAT(errors, IsEmpty());
  EXPECT_TRUE(fs::is_symlink(root / "c" / "MAI94.SAL"));
  EXPECT_TRUE(fs::is_symlink(root / "d" / "ZWISCHEN"));
  EXPECT_EQ(HostText("d/echt/mai94.sal"), "neu\r\n");
  // The backup lies beside the file replaced, named like it; the link's folder gets nothing.
  EXPECT_EQ(HostText("d/echt/mai94.bak"), "alt\r\n");
  EXPECT_THAT(HostNames("c"), ElementsAre("MAI94.SAL"));
  EXPECT_THAT(HostNames("d"), ElementsAre("ZWISCHEN", "echt"));
  EXPECT_THAT(HostNames("d/echt"), ElementsAre("mai94.bak", "mai94.sal"));

  // A link to nothing yet: the save creates the file it points to.
  fs::create_directories(root / "d" / "neu");
  fs::create_symlink("../d/neu/JUNI94.SAL", root / "c" / "JUNI94.SAL");
  ASSERT_TRUE(WriteVersion(Files(), "JUNI94.SAL", "juni\r\n", DosFiles::OldVersion::KeepAsBak));
  EXPECT_TRUE(fs::is_symlink(root / "c" / "JUNI94.SAL"));
  // Nothing was replaced, so no backup appears although one was asked for.
  EXPECT_THAT(HostNames("d/neu"), ElementsAre("JUNI94.SAL"));
  EXPECT_EQ(HostText("d/neu/JUNI94.SAL"), "juni\r\n");
}

TEST_F(DosFilesTest, KeptBackupIsOneGenerationAndOnlyWhenAsked) {
  DosFiles& f = Files();
  using Old = DosFiles::OldVersion;
  ASSERT_TRUE(WriteVersion(f, "KASSE.SAL", "eins", Old::KeepAsBak));
  EXPECT_THAT(HostNames("c"), ElementsAre("KASSE.SAL"));  // nothing was replaced
  // Narrowed before the next two saves. The backup checked below is "zwei", which was written
  // after this, so it has these permissions only if a new version takes them over from the file it
  // replaces.
  fs::permissions(root / "c" / "KASSE.SAL", fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(WriteVersion(f, "KASSE.SAL", "zwei", Old::KeepAsBak));
  ASSERT_TRUE(WriteVersion(f, "kasse.sal", "drei", Old::KeepAsBak));
  EXPECT_EQ(HostText("c/KASSE.SAL"), "drei");
  EXPECT_EQ(HostText("c/KASSE.BAK"), "zwei");
  EXPECT_EQ(fs::status(root / "c" / "KASSE.BAK").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(WriteVersion(f, "KASSE.SAL", "vier", Old::Drop));
  // Drop neither makes a backup nor removes an older one: "drei" is gone, while "zwei" stays from
  // the save before.
  EXPECT_EQ(HostText("c/KASSE.BAK"), "zwei");
  EXPECT_THAT(HostNames("c"), ElementsAre("KASSE.BAK", "KASSE.SAL"));
  EXPECT_THAT(errors, IsEmpty());
}

TEST_F(DosFilesTest, ABackupThatCannotBeKeptFailsTheSaveAndKeepsBoth) {
  Host("c/KASSE.SAL", "alt");
  // The folder is not empty, so neither a rename nor a simple remove can clear the name for the
  // backup.
  Host("c/KASSE.BAK/BELEGT", "x");  // a folder in the backup's place
  EXPECT_FALSE(WriteVersion(Files(), "KASSE.SAL", "neu", DosFiles::OldVersion::KeepAsBak));
  EXPECT_THAT(errors, ElementsAre(75));
  EXPECT_EQ(HostText("c/KASSE.SAL"), "alt");
  EXPECT_EQ(HostText("c/KASSE.BAK/BELEGT"), "x");
  // The save stops before the old file is touched, and the new text leaves no temporary behind.
  EXPECT_THAT(HostNames("c"), ElementsAre("KASSE.BAK", "KASSE.SAL"));
}

// --- reading lines and items ---

}  // namespace
