#include "platform/process/temporary_files.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/process/termination.h"

namespace {

// The program writes one file at a time; a few slots leave room to spare.
constexpr int SLOTS = 8;

enum : int { FREE, FILLING, LIVE };

struct Slot {
  std::atomic<int> state{FREE};
  char path[PATH_MAX] = {};
  char journal[PATH_MAX] = {};  // empty: listed in none
};
Slot slots[SLOTS];

int Claim(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < SLOTS; ++i) {
    int expected = FREE;
    if (!slots[i].state.compare_exchange_strong(expected, FILLING)) continue;
    std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
    slots[i].journal[0] = '\0';
    slots[i].state.store(LIVE);
    return i;
  }
  return -1;
}

// Takes the line name out of a journal, without waiting for its lock and without allocating
// (a signal handler runs it); the journal goes with its last line.
void ForgetIn(const char* journal, const char* name) {
  static char bytes[65536];
  const int fd = ::open(journal, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  const ssize_t n = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? ::pread(fd, bytes, sizeof bytes, 0) : -1;
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof bytes) {
    const std::size_t length = std::strlen(name);
    std::size_t kept = 0;
    for (std::size_t at = 0; at < static_cast<std::size_t>(n);) {
      std::size_t end = at;
      while (end < static_cast<std::size_t>(n) && bytes[end] != '\n') ++end;
      const bool drop = end - at == length && std::memcmp(bytes + at, name, length) == 0;
      if (!drop && end > at) {
        std::memmove(bytes + kept, bytes + at, end - at);
        kept += end - at;
        bytes[kept++] = '\n';
      }
      at = end + 1;
    }
    if (kept == 0) {
      ::unlink(journal);
    } else if (::pwrite(fd, bytes, kept, 0) != static_cast<ssize_t>(kept) ||
               ::ftruncate(fd, static_cast<off_t>(kept)) != 0) {
      // Nothing more to do: a write cut short leaves at worst a line of a missing file, and
      // such a line counts for nothing.
    }
  }
  ::close(fd);
}

}  // namespace

namespace temporary_files {

void ListedIn(int slot, const std::string& journal) {
  if (slot < 0 || slot >= SLOTS || journal.size() >= PATH_MAX) return;
  std::memcpy(slots[slot].journal, journal.c_str(), journal.size() + 1);
}

int Create(std::string& templ, int flags, int& slot) {
  int fd, keep;
  {
    termination::EndSignalsHeld held;
    fd = ::mkostemp(templ.data(), flags);
    keep = errno;
    // Held while the file is open: a later start sees that a running program still writes it.
    if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);
    slot = fd >= 0 ? Claim(templ) : -1;
  }
  errno = keep;
  return fd;
}

void Unregister(int slot) {
  if (slot >= 0 && slot < SLOTS) slots[slot].state.store(FREE);
}

void RemoveAll() {
  int keep = errno;
  for (Slot& s : slots) {
    if (s.state.load() != LIVE || ::unlink(s.path) != 0) continue;
    const char* name = std::strrchr(s.path, '/');
    if (s.journal[0] != '\0' && name) ForgetIn(s.journal, name + 1);
  }
  errno = keep;
}

}  // namespace temporary_files
