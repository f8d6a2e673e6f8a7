#include "platform/printer/printer_io.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/process/termination.h"

namespace printer_io {

int PollMs(milliseconds left) {
  return static_cast<int>(std::clamp<long long>(left.count(), 0, 200));
}

milliseconds Since(SteadyClock::time_point start) {
  return std::chrono::duration_cast<milliseconds>(SteadyClock::now() - start);
}

int WriteWithin(int fd, std::string_view bytes, milliseconds timeout) {
  const int flags = ::fcntl(fd, F_GETFL);
  const bool blocking = flags >= 0 && !(flags & O_NONBLOCK);
  auto lastTaken = SteadyClock::now();
  bool mayWrite = !blocking;
  bool polledReady = false;
  while (!bytes.empty()) {
    if (mayWrite) {
      std::size_t chunk = blocking ? std::min<std::size_t>(bytes.size(), PIPE_BUF) : bytes.size();
      ssize_t n = ::write(fd, bytes.data(), chunk);
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
        lastTaken = SteadyClock::now();
        mayWrite = !blocking;
        polledReady = false;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    }
    if (termination::Pending() != 0) return ECANCELED;
    milliseconds left = timeout - Since(lastTaken);
    if (left.count() <= 0) return ETIMEDOUT;
    if (polledReady) {
      // Ready by poll, yet the write took nothing: a driver without a poll of its own (the
      // parallel port's) always answers ready, so look again a little later instead.
      ::poll(nullptr, 0, std::min(PollMs(left), 10));
      mayWrite = true;
      continue;
    }
    pollfd p{fd, POLLOUT, 0};
    int ready = ::poll(&p, 1, PollMs(left));
    if (ready < 0 && errno != EINTR) return errno;
    // Ready, or an error or hang-up that the next write reports.
    mayWrite = ready > 0;
    polledReady = ready > 0;
  }
  return 0;
}

}  // namespace printer_io
