#include "platform/terminal/terminal_console.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/process/cleanup.h"
#include "platform/process/signal_handlers.h"
#include "platform/process/temporary_files.h"
#include "platform/process/termination.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_painter.h"

// terminfo's header defines macros with everyday names; it stays down here, after all else.
#include <term.h>

namespace {

// What the signal path needs to give the terminal back: plain data, set up before any
// handler can run.
struct SavedTerminal {
  int fd = -1;
  termios mode{};
  char restore[256] = {};
  std::size_t restoreLength = 0;
};
SavedTerminal saved;
std::atomic<bool> terminalTaken{false};

int wakePipe[2] = {-1, -1};
volatile std::sig_atomic_t resizePending = 0;
volatile std::sig_atomic_t continuePending = 0;

void WriteAll(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    ssize_t n = ::write(fd, data, length);
    if (n > 0) {
      data += n;
      length -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      // A terminal that takes nothing must not hold up the end the signal asks for.
      if (termination::Pending() != 0) return;
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
    } else {
      return;  // the terminal is gone: nothing left to show anything on
    }
  }
}

void Wake() {
  if (wakePipe[1] >= 0) {
    int keep = errno;
    [[maybe_unused]] ssize_t n = ::write(wakePipe[1], "w", 1);
    errno = keep;
  }
}

void OnResize(int) {
  resizePending = 1;
  Wake();
}

void OnContinue(int) {
  continuePending = 1;
  resizePending = 1;
  Wake();
}

// Stopped from outside (the terminal is raw, so Ctrl-Z sends nothing): give the terminal back,
// stop by the default action, and once continued have the main loop take it again and repaint.
void OnStop(int) {
  int keep = errno;
  RestoreTerminal();
  signal_handlers::StopByDefault(SIGTSTP, continuePending);
  continuePending = 1;
  resizePending = 1;
  Wake();
  errno = keep;
}

// The end without anything saved: give the terminal back, end a print command, drop a file
// half written, go.
[[noreturn]] void EndAtOnce(int sig) {
  RestoreTerminal();
  process::CleanUpForExit();
  ::_exit(128 + sig);
}

// Termination from outside: only noted here; the key wait unwinds the program so that unsaved
// bookings can be rescued. A second SIGTERM or SIGINT while that runs ends the program at once,
// by the signal's own default action, so that a disk that hangs cannot keep it alive. A hang-up
// comes more than once (from the terminal, and again when the session's shell goes), so a
// repeated SIGHUP changes nothing.
void OnTerminate(int sig) {
  if (termination::Pending() != 0) {
    if (sig == SIGHUP) return;
    RestoreTerminal();
    process::CleanUpForExit();
    signal_handlers::EndByDefault(sig);  // held until the handler returns
    return;
  }
  termination::Note(sig);
  Wake();
}

// A crash: give the terminal back, then die of the same signal.
void OnCrash(int sig) {
  RestoreTerminal();
  process::CleanUpForExit();
  signal_handlers::EndByDefault(sig);
}

// Every signal the console takes over, with its handler; the previous actions come back when
// the console goes.
constexpr signal_handlers::Rule SIGNAL_RULES[] = {
    {SIGTERM, OnTerminate, 0},         {SIGHUP, OnTerminate, 0},
    {SIGINT, OnTerminate, 0},          {SIGQUIT, EndAtOnce, 0},
    {SIGSEGV, OnCrash, SA_RESETHAND},  {SIGBUS, OnCrash, SA_RESETHAND},
    {SIGFPE, OnCrash, SA_RESETHAND},   {SIGILL, OnCrash, SA_RESETHAND},
    {SIGABRT, OnCrash, SA_RESETHAND},  {SIGWINCH, OnResize, SA_RESTART},
    {SIGCONT, OnContinue, SA_RESTART}, {SIGTSTP, OnStop, SA_RESTART},
};

// A terminfo string without its padding marks ("$<5>").
std::string Capability(const char* name, const char* fallback, bool haveTerminfo) {
  const char* s = fallback;
  if (haveTerminfo) {
    char* value = tigetstr(const_cast<char*>(name));
    s = (value == nullptr || value == reinterpret_cast<char*>(-1)) ? "" : value;
  }
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end) {
        p = end;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

using Clock = std::chrono::steady_clock;

// The notice for a terminal too small for the screen, cut to the width there is.
std::string SmallNotice(int cols) {
  const std::string text = "Bitte das Terminal auf mindestens 80 x 25 Zeichen vergrößern";
  std::string out;
  int shown = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0) != 0x80) {
      if (shown == cols) break;
      ++shown;
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace

struct TerminalConsole::Impl {
  int in = -1;
  int out = -1;
  bool ownFd = false;
  std::string enter;  // alternate screen, application keypad
  std::string bellText;
  TerminalPainter painter{TerminalPainter::Capabilities{}};
  KeyDecoder decoder;
  Clock::time_point lastInput{};
  int rows = SCREEN_ROWS;
  int cols = SCREEN_COLS;
  bool tooSmall = false;
  bool noticeShown = false;  // the terminal shows the notice, not the screen
  std::optional<signal_handlers::Installed> signalHandlers;
  std::string buffer;

  void Flush() {
    if (!buffer.empty()) WriteAll(out, buffer.data(), buffer.size());
    buffer.clear();
  }

  void MeasureSize() {
    winsize ws{};
    if (::ioctl(out, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      rows = ws.ws_row;
      cols = ws.ws_col;
    }
    tooSmall = rows < SCREEN_ROWS || cols < SCREEN_COLS;
  }

  void ShowNotice() {
    buffer += "\x1b[0m\x1b[H\x1b[2J";
    buffer += SmallNotice(cols);
    buffer += "\x1b[?25l";
    painter.Invalidate();
    noticeShown = true;
    Flush();
  }

  // After a resize or a return from being stopped: everything is drawn anew.
  void Repaint() {
    if (tooSmall) {
      ShowNotice();
      return;
    }
    TextScreen shown = painter.Shown();
    painter.Invalidate();
    painter.Paint(shown, buffer);
    noticeShown = false;
    Flush();
  }

  void HandleSignals() {
    if (!resizePending) return;
    resizePending = 0;
    if (continuePending) {
      continuePending = 0;
      terminalTaken = true;
      TakeTerminal();
    }
    MeasureSize();
    Repaint();
  }

  void TakeTerminal() {
    termios raw = saved.mode;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(in, TCSANOW, &raw);
    buffer += enter;
    painter.Invalidate();
    Flush();
  }

  void DrainWakePipe() {
    char sink[64];
    while (::read(wakePipe[0], sink, sizeof sink) > 0) {
    }
  }

  // Reads what the terminal has sent; false when it is gone.
  bool ReadInput() {
    char bytes[4096];
    ssize_t n = ::read(in, bytes, sizeof bytes);
    if (n < 0) return errno == EINTR || errno == EAGAIN;
    if (n == 0) return false;
    decoder.Feed(std::string_view(bytes, static_cast<std::size_t>(n)));
    lastInput = Clock::now();
    if (tooSmall) decoder.DropKeys();  // nothing to see, so nothing to type at
    return true;
  }

  // Milliseconds until a pending sequence is given up waiting for; -1 when none is pending.
  int PendingTimeout() const {
    if (!decoder.Pending()) return -1;
    int limit = decoder.PendingLoneEsc() ? KeyDecoder::LONE_ESC_MS : KeyDecoder::BROKEN_SEQUENCE_MS;
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastInput);
    int left = limit - static_cast<int>(waited.count());
    return left < 0 ? 0 : left;
  }

  // Waits for input, a signal or the end of a pending sequence (timeout in ms, -1 forever).
  // Throws TerminatedBySignal once the program is to end.
  void Wait(int timeout) {
    termination::ThrowIfPending();
    int pending = PendingTimeout();
    if (pending >= 0 && (timeout < 0 || pending < timeout)) timeout = pending;
    pollfd fds[2] = {{in, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
    int ready = ::poll(fds, 2, timeout);
    if (ready < 0) {
      HandleSignals();
      termination::ThrowIfPending();
      return;
    }
    if (fds[1].revents & POLLIN) DrainWakePipe();
    HandleSignals();
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      // The terminal hung up: the same end as a SIGHUP.
      if (!ReadInput()) termination::Note(SIGHUP);
    }
    termination::ThrowIfPending();
    if (decoder.Pending() && PendingTimeout() == 0) decoder.Flush();
    if (tooSmall) decoder.DropKeys();
  }
};

TerminalConsole::TerminalConsole() : impl_(std::make_unique<Impl>()) {
  Impl& t = *impl_;

  // Glyphs and typed characters are UTF-8; a locale that is not falls back to C.UTF-8.
  if (!std::setlocale(LC_CTYPE, "") || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }

  if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
    t.in = STDIN_FILENO;
    t.out = STDOUT_FILENO;
  } else {
    t.in = t.out = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (t.in < 0) throw std::runtime_error("kein Terminal: saldimora läuft nur in einem Terminal");
    t.ownFd = true;
  }
  if (::tcgetattr(t.in, &saved.mode) != 0) {
    if (t.ownFd) ::close(t.in);
    throw std::runtime_error("das Terminal lässt sich nicht einstellen");
  }
  saved.fd = t.in;

  int err = 0;
  bool haveTerminfo = setupterm(nullptr, t.out, &err) == 0;
  TerminalPainter::Capabilities caps;
  caps.colours = haveTerminfo ? tigetnum(const_cast<char*>("colors")) : 8;
  if (caps.colours < 0) caps.colours = 8;
  caps.hideCursor = Capability("civis", "\x1b[?25l", haveTerminfo);
  caps.showCursor = Capability("cnorm", "\x1b[?25h", haveTerminfo);
  std::string smcup = Capability("smcup", "\x1b[?1049h", haveTerminfo);
  std::string rmcup = Capability("rmcup", "\x1b[?1049l", haveTerminfo);
  std::string smkx = Capability("smkx", "", haveTerminfo);
  std::string rmkx = Capability("rmkx", "", haveTerminfo);
  t.bellText = Capability("bel", "\a", haveTerminfo);
  if (t.bellText.empty()) t.bellText.assign(1, '\a');
  if (haveTerminfo) del_curterm(cur_term);
  t.painter = TerminalPainter(caps);
  t.enter = smcup + smkx;

  // Without an alternate screen the program's last picture would stay: clear it.
  std::string restore = rmkx;
  restore += "\x1b[0m";
  restore += caps.showCursor;
  restore += rmcup.empty() ? std::string("\x1b[H\x1b[2J") : rmcup;
  saved.restoreLength = std::min(restore.size(), sizeof saved.restore);
  std::memcpy(saved.restore, restore.data(), saved.restoreLength);

  if (wakePipe[0] < 0 && ::pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    wakePipe[0] = wakePipe[1] = -1;
  }

  static bool atExitRegistered = false;
  if (!atExitRegistered) {
    std::atexit(RestoreTerminal);  // the program may end through exit()
    std::atexit(temporary_files::RemoveAll);
    atExitRegistered = true;
  }

  t.signalHandlers.emplace(SIGNAL_RULES);

  terminalTaken = true;
  t.TakeTerminal();
  t.MeasureSize();
}

TerminalConsole::~TerminalConsole() {
  RestoreTerminal();
  Impl& t = *impl_;
  t.signalHandlers.reset();
  if (t.ownFd) ::close(t.in);
}

KeyCode TerminalConsole::WaitForKey(const TextScreen& screen) {
  Impl& t = *impl_;
  Show(screen);
  for (;;) {
    termination::ThrowIfPending();
    if (!t.tooSmall && t.decoder.HasKey()) return t.decoder.TakeKey();
    t.Wait(-1);
  }
}

KeyCode TerminalConsole::PollKey() {
  Impl& t = *impl_;
  t.Wait(0);
  return t.tooSmall ? KeyCode{} : t.decoder.TakeKey();
}

void TerminalConsole::Show(const TextScreen& screen) {
  Impl& t = *impl_;
  t.HandleSignals();
  if (t.tooSmall) {
    // Also on a start in a terminal that is too small already.
    if (!t.noticeShown) t.ShowNotice();
    // Kept for the repaint once the terminal is large enough again.
    TextScreen copy = screen;
    t.painter.Paint(copy, t.buffer);
    t.buffer.clear();
    t.painter.Invalidate();
    return;
  }
  t.painter.Paint(screen, t.buffer);
  t.noticeShown = false;
  t.Flush();
}

void TerminalConsole::Beep() {
  Impl& t = *impl_;
  WriteAll(t.out, t.bellText.data(), t.bellText.size());
}

void RestoreTerminal() {
  if (!terminalTaken.exchange(false)) return;
  WriteAll(saved.fd, saved.restore, saved.restoreLength);
  ::tcsetattr(saved.fd, TCSADRAIN, &saved.mode);
}
