#include "platform/dos/host_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/dos/leftover_files.h"
#include "platform/dos/save_journal.h"
#include "platform/process/temporary_files.h"

namespace fs = std::filesystem;

namespace host_files {

int ErrorNumberOf(int err, bool missingMeansPath) {
  switch (err) {
    case ENOENT:
      return missingMeansPath ? ERR_PATH_NOT_FOUND : ERR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERR_PATH_NOT_FOUND;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ERR_DISK_FULL;
    case EROFS:
      return ERR_WRITE_PROTECTED;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTEMPTY:
    case EBUSY:
      return ERR_ACCESS;
    case EMFILE:
    case ENFILE:
      return ERR_TOO_MANY_FILES;
    case EXDEV:
      return ERR_RENAME_ACROSS;
    case ENAMETOOLONG:
      return ERR_BAD_NAME;
    case EEXIST:
      return ERR_FILE_EXISTS;
    default:
      return ERR_DEVICE_IO;  // the general failure of a disk operation
  }
}

namespace {

// 0 when the descriptor holds a plain file within the bound, else the error number.
int PlainFileFailure(int fd, struct stat& st) {
  if (::fstat(fd, &st) != 0) return ErrorNumberOf(errno);
  if (!S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(MAX_READ_BYTES))
    return ERR_NOT_A_PLAIN_FILE;
  return 0;
}

}  // namespace

int ReadPlainFrom(int fd, std::string& data) {
  data.clear();
  struct stat st {};
  int failure = PlainFileFailure(fd, st);
  if (!failure) data.reserve(static_cast<std::size_t>(st.st_size) + 1);
  // Read straight into data, a little room beyond the size seen so that the end shows at once.
  constexpr std::size_t STEP = 65536;
  std::size_t filled = 0;
  while (!failure) {
    if (data.size() == filled) {
      const std::size_t room = data.capacity() > filled ? data.capacity() : filled + STEP;
      data.resize(std::min(MAX_READ_BYTES + 1, room));
    }
    ssize_t n = ::read(fd, data.data() + filled, data.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failure = ErrorNumberOf(errno);
    } else if (n == 0) {
      break;
    } else if (filled + static_cast<std::size_t>(n) > MAX_READ_BYTES) {
      failure = ERR_NOT_A_PLAIN_FILE;  // it grew while being read
    } else {
      filled += static_cast<std::size_t>(n);
    }
  }
  data.resize(filled);
  if (failure) std::string().swap(data);
  return failure;
}

int ReadPlainFile(const fs::path& path, std::string& data, Identity* identity) {
  data.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  // A socket, or a device without a driver, cannot even be opened.
  if (fd < 0) return errno == ENXIO ? ERR_NOT_A_PLAIN_FILE : ErrorNumberOf(errno);
  const int failure = ReadPlainFrom(fd, data);
  struct stat st {};
  if (identity && failure == 0 && ::fstat(fd, &st) == 0) {
    *identity =
        Identity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  }
  ::close(fd);
  return failure;
}

// The file a host path finally names, its symbolic links followed; it need not exist. 0 or
// the errno of a link that cannot be read or of a loop.
int FollowLinks(fs::path& path) {
  constexpr int MAX_LINKS = 40;  // the kernel's own limit
  for (int hops = 0; hops < MAX_LINKS; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    std::error_code ec;
    fs::path next = fs::read_symlink(path, ec);
    if (ec) return ec.value();
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return ELOOP;
}

// NAME.BAK beside a file: its name without the extension, ".bak" for a name in lower case.
fs::path BackupPathOf(const fs::path& file) {
  std::string name = file.filename().string();
  bool lower = std::any_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; }) &&
               std::none_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  return file.parent_path() / (file.stem().string() + (lower ? ".bak" : ".BAK"));
}

// Writes all bytes to a descriptor; 0 or the error number.
int WriteAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0 ? ERR_DISK_FULL : ErrorNumberOf(errno);
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

// Keeps the content of file as backup: copied into a temporary file beside the backup, synced,
// then renamed over it, so that a failure leaves the previous backup as it was. 0 or the error
// number; nothing to keep when the file has gone.
int KeepBackup(const fs::path& file, const fs::path& backup) {
  int in = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (in < 0) return errno == ENOENT ? 0 : ErrorNumberOf(errno);
  struct stat st {};
  if (int failure = ::fstat(in, &st) != 0  ? ErrorNumberOf(errno)
                    : !S_ISREG(st.st_mode) ? ERR_NOT_A_PLAIN_FILE
                                           : 0) {
    ::close(in);
    return failure;
  }
  // A name of its own: a copy left by a crash is of a file that still stands, not a rescue.
  std::string temp = (backup.parent_path() / leftover_files::BACKUP_COPY_TEMPLATE).string();
  int slot = -1;
  int out = temporary_files::Create(temp, O_CLOEXEC, slot);
  if (out < 0) {
    int failure = ErrorNumberOf(errno, true);
    ::close(in);
    return failure;
  }
  save_journal::Note(temp, slot);
  ::fchmod(out, st.st_mode & 07777);
  int failure = 0;
  char buffer[65536];
  while (!failure) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) failure = ErrorNumberOf(errno);
      break;
    }
    failure = WriteAll(out, buffer, static_cast<std::size_t>(n));
  }
  ::close(in);
  if (!failure && ::fsync(out) != 0) failure = ErrorNumberOf(errno);
  if (::close(out) != 0 && !failure) failure = ErrorNumberOf(errno);
  if (!failure && ::rename(temp.c_str(), backup.c_str()) != 0) failure = ErrorNumberOf(errno);
  if (failure) ::unlink(temp.c_str());
  save_journal::Forget(temp);
  temporary_files::Unregister(slot);
  return failure;
}

// Puts the finished temporary file under its name; 0 or the error number.
int Place(const fs::path& temp, const fs::path& target) {
  return ::rename(temp.c_str(), target.c_str()) == 0 ? 0 : ErrorNumberOf(errno);
}

// The same, but only while nothing has the name: 58 when something does.
int PlaceWithoutReplacing(const fs::path& temp, const fs::path& target) {
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return ErrorNumberOf(errno);
  // A file system without that kind of rename: a hard link fails just as well on a taken name.
  if (::link(temp.c_str(), target.c_str()) != 0) return ErrorNumberOf(errno);
  ::unlink(temp.c_str());
  return 0;
}

int FinishWritten(int fd, const fs::path& target, const fs::path& backup) {
  int failure = ::fsync(fd) != 0 ? ErrorNumberOf(errno) : 0;
  if (::close(fd) != 0 && !failure) failure = ErrorNumberOf(errno);
  if (!failure && !backup.empty()) failure = KeepBackup(target, backup);
  return failure;
}

int PlaceFinished(const fs::path& temp, const fs::path& target, bool keepExisting) {
  if (int failure = keepExisting ? PlaceWithoutReplacing(temp, target) : Place(temp, target))
    return failure;
  int dfd = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return 0;
}

}  // namespace host_files
