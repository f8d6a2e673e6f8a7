#include "platform/process/temporary_files.h"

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
};
Slot slots[SLOTS];

int Claim(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < SLOTS; ++i) {
    int expected = FREE;
    if (!slots[i].state.compare_exchange_strong(expected, FILLING)) continue;
    std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
    slots[i].state.store(LIVE);
    return i;
  }
  return -1;
}

}  // namespace

namespace temporary_files {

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
    if (s.state.load() == LIVE) ::unlink(s.path);
  }
  errno = keep;
}

}  // namespace temporary_files
