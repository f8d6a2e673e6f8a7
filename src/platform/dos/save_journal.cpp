#include "platform/dos/save_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/dos/host_files.h"
#include "platform/process/temporary_files.h"

namespace save_journal {

namespace fs = std::filesystem;

namespace {

// Another save holds the journal for a few writes at most; a holder that keeps it longer (a
// foreign program) must not keep a save waiting longer than this.
constexpr int LOCK_TRIES = 200;
constexpr useconds_t LOCK_PAUSE_US = 5000;

bool Lock(int fd, int how) {
  for (int tries = 0; tries < LOCK_TRIES; ++tries) {
    if (::flock(fd, how | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    ::usleep(LOCK_PAUSE_US);
  }
  return false;
}

// The journal of a folder held open under its lock; not held when there is none (or it cannot
// be had). The last save of a folder removes the journal while holding it: whoever waited on
// that file meanwhile opens the name afresh.
class Held {
 public:
  enum class Mode { Read, Change, CreateOrChange };
  Held(const fs::path& folder, Mode mode) : path_(folder / std::string(NAME)) {
    const int flags = (mode == Mode::Read ? O_RDONLY : O_RDWR) |
                      (mode == Mode::CreateOrChange ? O_CREAT : 0) | O_NOFOLLOW | O_NONBLOCK |
                      O_NOCTTY | O_CLOEXEC;
    for (int attempt = 0; attempt < 3 && fd_ < 0; ++attempt) {
      const int fd = ::open(path_.c_str(), flags, 0666);
      if (fd < 0) return;
      if (!Lock(fd, mode == Mode::Read ? LOCK_SH : LOCK_EX)) {
        ::close(fd);
        return;
      }
      if (StillNamed(fd)) {
        fd_ = fd;
      } else {
        ::close(fd);
      }
    }
  }
  ~Held() {
    if (fd_ >= 0) ::close(fd_);
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

  bool held() const { return fd_ >= 0; }

  // The names listed, in their order; a journal that is no plain file within the bound of a
  // read lists none.
  std::vector<std::string> Lines() const {
    std::string bytes;
    std::vector<std::string> lines;
    if (host_files::ReadPlainFrom(fd_, bytes) != 0) return lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
      std::size_t end = bytes.find('\n', at);
      if (end == std::string::npos) end = bytes.size();
      if (end > at) lines.emplace_back(bytes, at, end - at);
      at = end + 1;
    }
    return lines;
  }

  // Replaces the journal with these names; the journal goes when there are none.
  bool Keep(const std::vector<std::string>& names) const {
    if (names.empty()) return ::unlink(path_.c_str()) == 0;
    std::string bytes;
    for (const std::string& name : names) bytes += name + '\n';
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n =
          ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return ::ftruncate(fd_, static_cast<off_t>(bytes.size())) == 0;
  }

  // Lets the lock go, then syncs what was written.
  bool Synced() const { return ::flock(fd_, LOCK_UN) == 0 && ::fsync(fd_) == 0; }

 private:
  bool StillNamed(int fd) const {
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && open.st_nlink > 0 && ::lstat(path_.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
  }

  fs::path path_;
  int fd_ = -1;
};

// The names of files still there, but for drop: a file is noted only once it exists, so a name
// whose file is missing belongs to a save that has finished or was ended from outside.
std::vector<std::string> Standing(const fs::path& folder, std::vector<std::string> names,
                                  const std::string& drop) {
  std::erase_if(names, [&](const std::string& name) {
    struct stat st {};
    return name == drop || name.find('/') != std::string::npos ||
           (::lstat((folder / name).c_str(), &st) != 0 && errno == ENOENT);
  });
  return names;
}

}  // namespace

bool Note(const fs::path& temporary, int slot) {
  const fs::path folder = temporary.parent_path();
  const std::string name = temporary.filename().string();
  Held journal(folder, Held::Mode::CreateOrChange);
  if (!journal.held()) return false;
  std::vector<std::string> names = Standing(folder, journal.Lines(), name);
  names.push_back(name);
  if (slot >= 0) temporary_files::ListedIn(slot, (folder / std::string(NAME)).string());
  if (!journal.Keep(names)) return false;
  // Synced after the lock is let go: a disk slow to sync keeps no other save, and no signal
  // handler removing this file, from the journal.
  return journal.Synced();
}

void Forget(const fs::path& temporary) {
  const fs::path folder = temporary.parent_path();
  Held journal(folder, Held::Mode::Change);
  if (!journal.held()) return;
  const std::vector<std::string> before = journal.Lines();
  const std::vector<std::string> after = Standing(folder, before, temporary.filename().string());
  if (after != before || after.empty()) journal.Keep(after);
}

std::vector<std::string> Names(const fs::path& folder) {
  Held journal(folder, Held::Mode::Read);
  if (!journal.held()) return {};
  std::vector<std::string> names;
  for (std::string& name : journal.Lines()) {
    if (std::find(names.begin(), names.end(), name) == names.end())
      names.push_back(std::move(name));
  }
  return names;
}

}  // namespace save_journal
