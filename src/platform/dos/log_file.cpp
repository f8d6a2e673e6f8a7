#include "platform/dos/log_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "platform/dos/host_files.h"

namespace host_files {

namespace {

// Another copy of the program holds the lock only while it appends a few lines.
constexpr int LOCK_TRIES = 300;
constexpr auto LOCK_PAUSE = std::chrono::milliseconds(10);

// busy: still held by another at the end of the wait.
int LockWithin(int fd, bool& busy) {
  for (int i = 0; i < LOCK_TRIES; ++i) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno != EWOULDBLOCK && errno != EINTR) return ErrorNumberOf(errno);
    std::this_thread::sleep_for(LOCK_PAUSE);
  }
  busy = true;
  return ERR_ACCESS;
}

// Opens (or creates) the lock file so that only this user can open it. A symbolic link in its
// place would have the program create or lock a file elsewhere: refused, as anything but a
// plain file is.
int OpenLockFile(const std::filesystem::path& path, int& fd) {
  fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
              0600);
  if (fd < 0) return errno == ELOOP || errno == ENXIO ? ERR_ACCESS : ErrorNumberOf(errno);
  struct stat st {};
  int failure = ::fstat(fd, &st) != 0 ? ErrorNumberOf(errno) : 0;
  if (!failure && !S_ISREG(st.st_mode)) failure = ERR_ACCESS;
  // One left open to others (made by hand, or under another umask) is closed to them; one of
  // another user's that others may open is no lock of ours.
  if (!failure && (st.st_mode & 077) != 0 && ::fchmod(fd, st.st_mode & 0700) != 0)
    failure = ERR_ACCESS;
  if (failure) ::close(std::exchange(fd, -1));
  return failure;
}

// Who holds the flock on the file open as fd, from /proc/locks: the line of a granted lock on
// its device and inode gives the process, /proc/PID/comm its name. Empty when no line matches
// (another system, a file system that names its devices otherwise) or the process is gone.
std::string HolderOf(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {};
  char file[64];
  std::snprintf(file, sizeof file, "%02x:%02x:%llu", ::major(st.st_dev), ::minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's line has "->" after the
    // number.
    std::istringstream fields(line);
    std::string number, kind, mode, access, pid, where;
    fields >> number >> kind >> mode >> access >> pid >> where;
    if (kind != "FLOCK" || where != file) continue;
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || pid == "0")
      return {};
    std::ifstream comm("/proc/" + pid + "/comm");
    std::string name;
    if (!std::getline(comm, name)) return {};
    return "Prozess " + pid + " (" + name + ")";
  }
  return {};
}

}  // namespace

std::filesystem::path LockPathOf(const std::filesystem::path& logPath) {
  return logPath.parent_path() / ("." + logPath.filename().string() + ".lock");
}

LogFile::LogFile(LogFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      lockFd_(std::exchange(other.lockFd_, -1)),
      size_(other.size_),
      seam_(other.seam_),
      lockBusy_(other.lockBusy_),
      lockHolder_(std::move(other.lockHolder_)) {}

LogFile& LogFile::operator=(LogFile&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    lockFd_ = std::exchange(other.lockFd_, -1);
    size_ = other.size_;
    seam_ = other.seam_;
    lockBusy_ = other.lockBusy_;
    lockHolder_ = std::move(other.lockHolder_);
  }
  return *this;
}

LogFile::~LogFile() {
  Release();
}

void LogFile::Release() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (lockFd_ >= 0) ::close(std::exchange(lockFd_, -1));
}

int LogFile::OpenLocked(const std::filesystem::path& path, bool create, LogFaultSeam* seam) {
  Release();
  seam_ = seam;
  lockBusy_ = false;
  lockHolder_.clear();
  if (int e = Fault(LogStep::Open)) return e;
  const int flags = O_RDWR | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (create ? O_CREAT : 0);
  fd_ = ::open(path.c_str(), flags, 0644);
  if (fd_ < 0) return errno == ENXIO ? ERR_NOT_A_PLAIN_FILE : ErrorNumberOf(errno);
  struct stat st {};
  int failure = ::fstat(fd_, &st) != 0 ? ErrorNumberOf(errno)
                : !S_ISREG(st.st_mode) ? ERR_NOT_A_PLAIN_FILE
                                       : Fault(LogStep::Lock);
  if (!failure) failure = OpenLockFile(LockPathOf(path), lockFd_);
  if (!failure) failure = LockWithin(lockFd_, lockBusy_);
  if (lockBusy_) lockHolder_ = HolderOf(lockFd_);
  // The size counts once the lock is held: another copy may have appended until then.
  if (!failure) failure = Fault(LogStep::Size);
  if (!failure && ::fstat(fd_, &st) != 0) failure = ErrorNumberOf(errno);
  if (failure) {
    Release();
    return failure;
  }
  size_ = static_cast<std::uint64_t>(st.st_size);
  return 0;
}

int LogFile::OpenForReading(const std::filesystem::path& path) {
  Release();
  seam_ = nullptr;
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) return errno == ENXIO ? ERR_NOT_A_PLAIN_FILE : ErrorNumberOf(errno);
  struct stat st {};
  const int failure = ::fstat(fd_, &st) != 0 ? ErrorNumberOf(errno)
                      : !S_ISREG(st.st_mode) ? ERR_NOT_A_PLAIN_FILE
                                             : 0;
  if (failure) {
    Release();
    return failure;
  }
  size_ = static_cast<std::uint64_t>(st.st_size);
  return 0;
}

int LogFile::ReadAt(std::uint64_t offset, std::size_t count, std::string& out) {
  out.clear();
  if (fd_ < 0) return ERR_BAD_FILE_NUMBER;
  if (int e = Fault(LogStep::Read)) return e;
  out.resize(count);
  std::size_t filled = 0;
  while (filled < count) {
    const ssize_t n =
        ::pread(fd_, out.data() + filled, count - filled, static_cast<off_t>(offset + filled));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.clear();
      return ErrorNumberOf(errno);
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  out.resize(filled);
  return 0;
}

int LogFile::Append(std::string_view bytes) {
  if (fd_ < 0) return ERR_BAD_FILE_NUMBER;
  const std::uint64_t before = size_;
  const std::size_t half = bytes.size() / 2;
  int failure = WriteAll(fd_, bytes.data(), half);
  if (!failure) failure = Fault(LogStep::Write);
  if (!failure) failure = WriteAll(fd_, bytes.data() + half, bytes.size() - half);
  if (!failure) failure = Fault(LogStep::Sync);
  if (!failure && ::fsync(fd_) != 0) failure = ErrorNumberOf(errno);
  if (failure) {
    CutBack(before);
    return failure;
  }
  size_ = before + bytes.size();
  return 0;
}

int LogFile::CutBack(std::uint64_t size) {
  if (fd_ < 0) return ERR_BAD_FILE_NUMBER;
  if (int e = Fault(LogStep::CutBack)) return e;
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0 || ::fsync(fd_) != 0)
    return ErrorNumberOf(errno);
  size_ = size;
  return 0;
}

}  // namespace host_files
