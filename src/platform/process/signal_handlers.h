// The one place that sets what a signal does to the program. The console, the runs without a
// screen and the print jobs say which handler each signal gets; this file installs it and gives
// the action before back.
#pragma once

#include <csignal>
#include <span>

namespace signal_handlers {

using Handler = void (*)(int);

// The signals by which another process ends the program.
inline constexpr int ENDING_SIGNALS[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// One signal, its handler and its sigaction flags. holdOthers blocks every other signal while
// the handler runs: a handler that cleans up and ends must not be cut short by a second signal.
struct Rule {
  int signal = 0;
  Handler handler = nullptr;
  unsigned flags = 0;  // SA_RESETHAND lies beyond int
  bool holdOthers = false;
};

// Which signals a set of rules takes.
enum class Where {
  Always,
  AtDefault,  // only those still at their default action: a handler the program set stays
};

// Installs the rules for its lifetime; the actions before come back when it goes.
class Installed {
 public:
  static constexpr int MAX_RULES = 16;

  explicit Installed(std::span<const Rule> rules, Where where = Where::Always);
  ~Installed();
  Installed(const Installed&) = delete;
  Installed& operator=(const Installed&) = delete;

 private:
  struct Saved {
    int signal = 0;
    struct sigaction action {};
  };
  Saved saved_[MAX_RULES];
  int count_ = 0;
};

// Installs the rules for the rest of the run.
void InstallForGood(std::span<const Rule> rules);

// SIGPIPE ignored for the lifetime of the object: a reader that has gone is a failed write
// (EPIPE), never the end of the program.
class BrokenPipesIgnored {
 public:
  BrokenPipesIgnored();

 private:
  Installed installed_;
};
// The same for the rest of the run.
void IgnoreBrokenPipes();

// From a handler: the signal's default action from now on, and the signal raised again (held
// until the handler returns when the handler blocks it). Async-signal-safe.
void EndByDefault(int sig);

// From the handler of a stop signal: stops the program by the signal's default action and
// returns once it is continued; the handler is in place again afterwards. continued is the
// flag the SIGCONT handler sets. Async-signal-safe.
void StopByDefault(int sig, volatile std::sig_atomic_t& continued);

}  // namespace signal_handlers
