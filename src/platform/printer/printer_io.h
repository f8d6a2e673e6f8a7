// The waits and writes the printer destinations share: nothing waits without end, and a
// termination from outside cuts a wait short.
#pragma once

#include <chrono>
#include <string_view>

namespace printer_io {

using std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

// A wait is cut into short polls: a signal that lands just before one is seen soon after.
int PollMs(milliseconds left);
milliseconds Since(SteadyClock::time_point start);
// Writes everything, riding over short writes and interruptions: 0, the errno that stopped it,
// ETIMEDOUT when the descriptor took no byte for the whole time-out, or ECANCELED when the
// program is being ended from outside (termination.h). A descriptor that blocks (standard
// output) gets at most PIPE_BUF bytes once poll says it has room, so that a write never waits
// on its own.
int WriteWithin(int fd, std::string_view bytes, milliseconds timeout);

}  // namespace printer_io
