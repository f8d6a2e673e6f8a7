#include "platform/dos/log_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/error_numbers.h"
#include "support/host_bytes.h"
#include "support/program_on_drive.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& path) {
  return HostBytes(path);
}

// Another process that takes a lock with take (true when it has it) and keeps it until the
// parent lets it go.
class OtherProcess {
 public:
  explicit OtherProcess(const std::function<bool()>& take) {
    int ready[2], release[2];
    EXPECT_EQ(::pipe(ready), 0);
    EXPECT_EQ(::pipe(release), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      const char answer = take() ? 'y' : 'n';
      if (::write(ready[1], &answer, 1) != 1) ::_exit(2);
      char none;
      while (::read(release[0], &none, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char answer = 0;
    taken_ = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
    ::close(ready[0]);
  }
  ~OtherProcess() { LetGo(); }
  bool Taken() const { return taken_; }
  pid_t Pid() const { return pid_; }
  void LetGo() {
    if (release_ < 0) return;
    ::close(release_);
    release_ = -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool taken_ = false;
};

// Whoever reads the log, and whatever lock of its own the reader takes on it, an append goes
// through at once.
TEST(LogFile, AReadersLockOnTheLogDoesNotStopAnAppend) {
  for (int lock : {LOCK_SH, LOCK_EX}) {
    SCOPED_TRACE(lock == LOCK_SH ? "shared" : "exclusive");
    TemporaryDrive drive("saldimora-logfile");
    const fs::path log = drive.root / "MAI94.LOG";
    std::ofstream(log, std::ios::binary) << "a\n";
    OtherProcess reader([&] {
      const int fd = ::open(log.c_str(), O_RDONLY);
      return fd >= 0 && ::flock(fd, lock) == 0;
    });
    ASSERT_TRUE(reader.Taken());
    host_files::LogFile file;
    ASSERT_EQ(file.OpenLocked(log, false), 0);
    EXPECT_FALSE(file.LockWasBusy());
    EXPECT_EQ(file.Append("b\n"), 0);
    EXPECT_EQ(Read(log), "a\nb\n");
  }
}

// Two copies of the program exclude each other: the second waits, gives up with 75 and names
// the first; once the first lets go, the second gets the lock.
TEST(LogFile, TwoAppendersExcludeEachOther) {
  TemporaryDrive drive("saldimora-logfile");
  const fs::path log = drive.root / "MAI94.LOG";
  OtherProcess first([&] {
    static host_files::LogFile held;  // kept open in the child until it ends
    return held.OpenLocked(log, true) == 0;
  });
  ASSERT_TRUE(first.Taken());
  host_files::LogFile second;
  EXPECT_EQ(second.OpenLocked(log, true), ERR_ACCESS);
  EXPECT_TRUE(second.LockWasBusy());
  EXPECT_FALSE(second.IsOpen());
  EXPECT_EQ(second.LockHolder().rfind("Prozess " + std::to_string(first.Pid()) + " (", 0), 0u)
      << second.LockHolder();
  first.LetGo();
  EXPECT_EQ(second.OpenLocked(log, true), 0);
  EXPECT_FALSE(second.LockWasBusy());
  EXPECT_EQ(second.LockHolder(), "");
}

// The lock file: made hidden and for this user alone, closed to others when found open to them;
// a link or a folder in its place is refused and nothing is made through it.
TEST(LogFile, TheLockFileIsTheProgramsOwn) {
  const struct {
    const char* what;
    std::function<void(const fs::path& lock, const fs::path& elsewhere)> before;
    int result;
  } cases[] = {
      {"missing", [](const fs::path&, const fs::path&) {}, 0},
      {"open to others",
       [](const fs::path& lock, const fs::path&) {
         std::ofstream(lock) << "";
         fs::permissions(lock, fs::perms(0666));
       },
       0},
      {"a link", [](const fs::path& lock, const fs::path& to) { fs::create_symlink(to, lock); },
       ERR_ACCESS},
      {"a folder", [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); },
       ERR_ACCESS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TemporaryDrive drive("saldimora-logfile");
    const fs::path log = drive.root / "MAI94.LOG";
    const fs::path lock = host_files::LockPathOf(log);
    const fs::path elsewhere = drive.root / "ANDERS";
    EXPECT_EQ(lock.parent_path(), log.parent_path());
    EXPECT_EQ(lock.filename().string().front(), '.');
    c.before(lock, elsewhere);
    host_files::LogFile file;
    EXPECT_EQ(file.OpenLocked(log, true), c.result);
    EXPECT_FALSE(fs::exists(elsewhere));
    if (c.result == 0) {
      struct stat st {};
      ASSERT_EQ(::stat(lock.c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_mode & 077, 0u);
      EXPECT_EQ(file.Append("x\n"), 0);
      EXPECT_EQ(Read(log), "x\n");
      EXPECT_EQ(Read(lock), "");
    }
  }
}

}  // namespace
