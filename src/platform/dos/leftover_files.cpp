#include "platform/dos/leftover_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/dos/host_files.h"
#include "platform/dos/save_journal.h"

namespace leftover_files {

namespace {

constexpr std::size_t RANDOM_PART = 6;  // the XXXXXX of mkostemp: letters and digits

// Whether name is the template with its X's replaced by letters and digits.
bool Matches(const std::string& name, std::string_view templ) {
  const std::size_t prefix = templ.size() - RANDOM_PART;
  if (name.size() != templ.size() || name.compare(0, prefix, templ, 0, prefix) != 0) return false;
  for (std::size_t i = prefix; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// The folder, open while its leftovers are read and removed.
class Folder {
 public:
  explicit Folder(const std::filesystem::path& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~Folder() {
    if (fd_ >= 0) ::close(fd_);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Reads the leftover unless a running program holds it; a backup copy is only checked.
bool ReadLeftover(int folder, Leftover& leftover) {
  const int fd = ::openat(folder, leftover.name.c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  // A backup copy that is no plain file is found, and then left alone by Remove.
  const bool ok = ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                  (leftover.backupCopy || host_files::ReadPlainFrom(fd, leftover.bytes) == 0);
  ::close(fd);
  return ok;
}

}  // namespace

bool IsTemporaryName(const std::string& name) {
  return Matches(name, NEW_VERSION_TEMPLATE) || Matches(name, BACKUP_COPY_TEMPLATE);
}

std::vector<Leftover> Find(const std::filesystem::path& folder) {
  std::vector<Leftover> found;
  Folder dir(folder);
  if (dir.fd() < 0) return found;
  // The journal names what saves were writing; the folder itself is never read, however many
  // entries it has. A name it lists that is no temporary file of this program is left alone.
  for (const std::string& name : save_journal::Names(folder)) {
    if (!IsTemporaryName(name)) continue;
    struct stat st {};
    if (::fstatat(dir.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) save_journal::Forget(folder / name);
      continue;
    }
    Leftover leftover{name, {}, Matches(name, BACKUP_COPY_TEMPLATE)};
    if (ReadLeftover(dir.fd(), leftover)) found.push_back(std::move(leftover));
  }
  return found;
}

bool Remove(const std::filesystem::path& folder, const std::string& name) {
  if (!IsTemporaryName(name)) return false;
  Folder dir(folder);
  if (dir.fd() < 0) return false;
  struct stat st {};
  if (::fstatat(dir.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
    return false;
  if (::unlinkat(dir.fd(), name.c_str(), 0) != 0) return false;
  save_journal::Forget(folder / name);
  return true;
}

}  // namespace leftover_files
