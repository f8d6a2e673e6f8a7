// An append-only log file held open under the program's exclusive lock: opened without waiting,
// a plain file only, locked within a short time-out, read from the end in ranges, appended to
// and synced; a failed append takes back what it added. The lock goes with the handle.
//
// The lock is not taken on the log itself but on a lock file of the program's own beside it
// (LockPathOf): anyone may read the log, and a reader holding a lock of its own on it (a shared
// one, say) would otherwise stop every save. The lock file is created 0600, so that no other
// user can open it, let alone lock it, and its name begins with "." so that the drives never
// list it. It stays once made: removing it while another copy waits on it would let two in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace host_files {

// The steps of a log file's use, for the seam below.
enum class LogStep { Open, Lock, Size, Read, Write, Sync, CutBack };

// Where tests make a step fail or stop the program there. At returns 0 to let the step run or
// the error number it fails with; a seam "crashes" by throwing from At: nothing is cleaned up
// then but what the end of a process would end too (the descriptor, so the lock). At Write the
// seam is asked once half of the bytes are written.
class LogFaultSeam {
 public:
  virtual ~LogFaultSeam() = default;
  virtual int At(LogStep step) = 0;
};

class LogFile {
 public:
  LogFile() = default;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  LogFile(LogFile&& other) noexcept;
  LogFile& operator=(LogFile&& other) noexcept;
  ~LogFile();  // closes the file, which releases the lock

  // Opens the log (created when missing when create) and takes its lock. A folder, pipe or
  // device is refused without waiting; so is a lock file that is no plain file of this user's
  // or that others could open. 0 or the error number; a lock still held by another after the
  // time-out is ERR_ACCESS with LockWasBusy().
  int OpenLocked(const std::filesystem::path& path, bool create, LogFaultSeam* seam = nullptr);
  // Whether the last OpenLocked gave up because another held the lock, and who that was as
  // "Prozess 1234 (name)", or empty when the system does not say (the name as the system
  // gives it: may hold any byte).
  bool LockWasBusy() const { return lockBusy_; }
  const std::string& LockHolder() const { return lockHolder_; }
  // Opens the log only to read it, without the lock. 0 or the error number.
  int OpenForReading(const std::filesystem::path& path);
  bool IsOpen() const { return fd_ >= 0; }
  // The size when opened, grown by what this handle appended.
  std::uint64_t Size() const { return size_; }
  // Up to count bytes from offset; out is shorter only at the end. 0 or the error number.
  int ReadAt(std::uint64_t offset, std::size_t count, std::string& out);
  // Appends bytes at the end and syncs; on failure the file is cut back to its size before.
  int Append(std::string_view bytes);
  // Cuts the file back to a size it had (what this handle appended taken back) and syncs.
  int CutBack(std::uint64_t size);
  // Closes the file and releases its lock.
  void Release();

 private:
  int Fault(LogStep step) { return seam_ ? seam_->At(step) : 0; }
  int fd_ = -1;
  int lockFd_ = -1;
  std::uint64_t size_ = 0;
  LogFaultSeam* seam_ = nullptr;
  bool lockBusy_ = false;
  std::string lockHolder_;
};

// The lock file of a log: ".NAME.LOG.lock" beside it.
std::filesystem::path LockPathOf(const std::filesystem::path& logPath);

}  // namespace host_files
