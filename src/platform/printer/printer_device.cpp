#include "platform/printer/printer_device.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/error_numbers.h"
#include "platform/printer/pdf_renderer.h"
#include "platform/printer/print_page_model.h"
#include "platform/process/print_jobs.h"
#include "platform/process/temporary_files.h"
#include "platform/process/termination.h"

extern char** environ;

namespace {

using std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

// How long an abandoned command has to end on SIGTERM before its group is killed.
constexpr milliseconds GRACE{200};

// A wait is cut into short polls: a signal that lands just before one is seen soon after.
int PollMs(milliseconds left) {
  return static_cast<int>(std::clamp<long long>(left.count(), 0, 200));
}

milliseconds Since(SteadyClock::time_point start) {
  return std::chrono::duration_cast<milliseconds>(SteadyClock::now() - start);
}

// Writes everything, riding over short writes and interruptions: 0, the errno that stopped it,
// ETIMEDOUT when the descriptor took no byte for the whole time-out, or ECANCELED when the
// program is being ended from outside (termination.h). A descriptor that
// blocks (standard output) gets at most PIPE_BUF bytes once poll says it has room, so that a
// write never waits on its own.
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

// A file or a device, opened for appending at the start of each job and closed at its end.
// The open does not block: a FIFO without a reader or a device that is away is asked again
// until the time-out.
class DevicePrinter : public PrinterPort {
 public:
  DevicePrinter(std::string path, milliseconds timeout)
      : path_(std::move(path)), timeout_(timeout) {}
  ~DevicePrinter() override {
    if (fd_ >= 0) ::close(fd_);
  }

  int BeginJob(std::string_view) override {
    if (fd_ >= 0) EndJob();
    const auto start = SteadyClock::now();
    for (;;) {
      fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                   0666);
      if (fd_ >= 0) break;
      const int err = errno;
      // The parallel port driver refuses the open when the paper is out.
      if (err == ENOSPC && IsCharacterDevice()) return ERR_OUT_OF_PAPER;
      const bool away = err == ENXIO || err == EAGAIN || err == EBUSY || err == EINTR;
      termination::ThrowIfPending();
      milliseconds left = timeout_ - Since(start);
      if (!away || left.count() <= 0) return ERR_PRINTER_NOT_RESPONDING;
      ::poll(nullptr, 0, std::min(PollMs(left), 50));
    }
    struct stat st {};
    isDevice_ = ::fstat(fd_, &st) == 0 && S_ISCHR(st.st_mode);
    return 0;
  }

  int Write(std::string_view bytes) override {
    if (fd_ < 0) return ERR_DEVICE_IO;
    int err = WriteWithin(fd_, bytes, timeout_);
    if (err == 0) return 0;
    if (err == ECANCELED) termination::ThrowIfPending();
    if (err == ETIMEDOUT) return ERR_PRINTER_NOT_RESPONDING;
    if (isDevice_ && err == ENOSPC) return ERR_OUT_OF_PAPER;
    return ERR_DEVICE_IO;
  }

  int EndJob() override {
    if (fd_ < 0) return 0;
    int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0 || errno == EINTR ? 0 : ERR_DEVICE_IO;
  }

 private:
  bool IsCharacterDevice() const {
    struct stat st {};
    return ::stat(path_.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
  }

  std::string path_;
  milliseconds timeout_;
  int fd_ = -1;
  bool isDevice_ = false;
};

// Waits until the process has ended, without reaping it; false when the time ran out first,
// or (interruptible) the program is being ended from outside.
bool WaitForExit(pid_t pid, milliseconds timeout, bool interruptible = true) {
  const auto start = SteadyClock::now();
  int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  bool ended = false;
  for (;;) {
    siginfo_t info{};
    int rc = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    if (rc == 0 && info.si_pid == pid) {
      ended = true;
      break;
    }
    if (rc < 0 && errno != EINTR) {
      ended = true;  // nothing left to wait for
      break;
    }
    if (interruptible && termination::Pending() != 0) break;
    milliseconds left = timeout - Since(start);
    if (left.count() <= 0) break;
    if (pidfd >= 0) {
      pollfd p{pidfd, POLLIN, 0};
      ::poll(&p, 1, PollMs(left));
    } else {
      ::poll(nullptr, 0, std::min(PollMs(left), 5));  // kernels before pidfd: look again soon
    }
  }
  if (pidfd >= 0) ::close(pidfd);
  return ended;
}

// Each job is a new run of the command through /bin/sh, reading the job on its standard input,
// in a session and process group of its own, without the terminal.
class CommandPrinter final : public PrinterPort {
 public:
  // titled: the job is a document whose title the command gets in SALDIMORA_JOB_TITLE, and
  // lp as "-t TITLE", so that the spooler lists it by its name.
  CommandPrinter(std::string command, bool quiet, milliseconds timeout, bool titled = false)
      : command_(std::move(command)), quiet_(quiet), timeout_(timeout), titled_(titled) {}
  ~CommandPrinter() override { Abandon(); }

  void CancelJob() override { Abandon(); }

  int BeginJob(std::string_view title) override {
    if (pid_ > 0) EndJob();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return ERR_PRINTER_NOT_RESPONDING;
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    if (quiet_) {
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    // The command gets the ordinary signal state, whatever the program does with SIGPIPE.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr,
                             POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);

    std::string sh = "sh", c = "-c", command = command_;
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
      if (std::string_view(*e).rfind("SALDIMORA_JOB_TITLE=", 0) != 0) environment.emplace_back(*e);
    }
    if (titled_) {
      environment.push_back("SALDIMORA_JOB_TITLE=" + cp437::ToUtf8(title));
      if (command.rfind("lp", 0) == 0 && (command.size() == 2 || command[2] == ' '))
        command.insert(2, " -t \"$SALDIMORA_JOB_TITLE\"");
    }
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {sh.data(), c.data(), command.data(), nullptr};
    pid_t pid = 0;
    // Held off until the group is in the table, so that no signal finds it missing.
    sigset_t hold, old;
    sigemptyset(&hold);
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&hold, sig);
    ::sigprocmask(SIG_BLOCK, &hold, &old);
    int rc = posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, envp.data());
    if (rc == 0) slot_ = print_jobs::Register(pid);
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(fds[0]);
    if (rc != 0) {
      ::close(fds[1]);
      return ERR_PRINTER_NOT_RESPONDING;
    }
    pid_ = pid;
    fd_ = fds[1];
    // A command that stops reading must give a failed write, not a killed program.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &savedPipeAction_);
    return 0;
  }

  int Write(std::string_view bytes) override {
    if (fd_ < 0) return ERR_DEVICE_IO;
    int err = WriteWithin(fd_, bytes, timeout_);
    if (err == 0) return 0;
    if (err == ETIMEDOUT || err == ECANCELED) {
      Abandon();
      termination::ThrowIfPending();
      return ERR_PRINTER_NOT_RESPONDING;
    }
    return ERR_DEVICE_IO;
  }

  int EndJob() override {
    if (pid_ <= 0) return 0;
    ::close(fd_);
    fd_ = -1;
    // The job may still sit in the pipe of a command that never reads: it has the same time
    // to end as it had for every byte.
    if (!WaitForExit(pid_, timeout_)) {
      Abandon();
      termination::ThrowIfPending();
      return ERR_PRINTER_NOT_RESPONDING;
    }
    int status = Reap();
    if (status < 0) return ERR_DEVICE_IO;
    if (WIFEXITED(status)) {
      int code = WEXITSTATUS(status);
      if (code == 0) return 0;
      // The shell's own answers for a command it could not find or run.
      if (code == 126 || code == 127) return ERR_PRINTER_NOT_RESPONDING;
    }
    return ERR_DEVICE_IO;
  }

 private:
  // Ends a command that is still running, and everything it started: a polite SIGTERM to the
  // group, then SIGKILL for whatever is left.
  void Abandon() {
    if (pid_ <= 0) return;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ::kill(-pid_, SIGTERM);
    WaitForExit(pid_, GRACE, false);
    ::kill(-pid_, SIGKILL);
    Reap();
  }

  // The exit status (or -1), once the command has ended; the job is then over.
  int Reap() {
    print_jobs::Unregister(slot_);
    slot_ = -1;
    int status = 0;
    pid_t r;
    do {
      r = ::waitpid(pid_, &status, 0);
    } while (r < 0 && errno == EINTR);
    pid_ = -1;
    sigaction(SIGPIPE, &savedPipeAction_, nullptr);
    return r < 0 ? -1 : status;
  }

  std::string command_;
  bool quiet_;
  milliseconds timeout_;
  bool titled_;
  pid_t pid_ = -1;
  int fd_ = -1;
  int slot_ = -1;
  struct sigaction savedPipeAction_ {};
};

// Where the PDF for path goes, or why it may not: links are followed only where the kernel
// would follow them for this user (in a sticky, world-writable folder only a link of the user
// or of the folder's owner), a dangling link keeps its target where it points, and only a
// plain file the user may write is replaced.
std::string PdfTarget(const std::filesystem::path& path, std::filesystem::path& target) {
  const std::string name = path.string();
  std::filesystem::path at = path;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) {
      if (errno != ENOENT) return name + ": " + std::strerror(errno);
      target = at;  // a folder that is not there cannot take the job: not responding
      return {};
    }
    if (S_ISLNK(st.st_mode)) {
      struct stat folder {};
      const std::filesystem::path parent = at.parent_path().empty() ? "." : at.parent_path();
      const bool shared = ::stat(parent.c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) &&
                          (folder.st_mode & S_IWOTH);
      if (shared && st.st_uid != ::geteuid() && st.st_uid != folder.st_uid)
        return name + ": Verknüpfung eines anderen Benutzers in einem geteilten Verzeichnis";
      if (hops >= 40) return name + ": zu viele Verknüpfungen";
      std::error_code ec;
      std::filesystem::path next = std::filesystem::read_symlink(at, ec);
      if (ec) return name + ": " + ec.message();
      at = next.is_absolute() ? next : parent / next;
      continue;
    }
    if (!S_ISREG(st.st_mode)) return name + ": keine gewöhnliche Datei";
    if (::faccessat(AT_FDCWD, at.c_str(), W_OK, AT_EACCESS) != 0)
      return name + ": Zugriff verweigert";
    target = at;
    return {};
  }
}

// A PDF file, replaced as a whole when the job is complete: written to a temporary file in
// the same folder as the real target (links followed), synced and renamed over it.
class PdfFile final : public PrinterPort {
 public:
  PdfFile(std::string path, milliseconds timeout) : path_(std::move(path)), timeout_(timeout) {}
  ~PdfFile() override { Drop(); }

  int BeginJob(std::string_view) override {
    Drop();
    problem_.clear();
    std::filesystem::path target;
    problem_ = PdfTarget(path_, target);
    if (!problem_.empty()) return ERR_DEVICE_IO;
    target_ = target.string();
    // A hidden name beside the target, so that the rename stays within one file system.
    std::string hidden(1, '.');
    hidden.append(target.filename().string());
    hidden.append(".XXXXXX");
    std::string templ = (target.parent_path() / hidden).string();
    fd_ = temporary_files::Create(templ, O_CLOEXEC, slot_);
    if (fd_ < 0) return ERR_PRINTER_NOT_RESPONDING;
    temporary_ = templ;
    return 0;
  }

  void CancelJob() override { Drop(); }
  std::string Problem() const override { return problem_; }

  int Write(std::string_view bytes) override {
    if (fd_ < 0) return ERR_DEVICE_IO;
    int err = WriteWithin(fd_, bytes, timeout_);
    if (err == 0) return 0;
    failed_ = true;
    if (err == ECANCELED) termination::ThrowIfPending();
    return err == ETIMEDOUT ? ERR_PRINTER_NOT_RESPONDING : ERR_DEVICE_IO;
  }

  int EndJob() override {
    if (fd_ < 0) return 0;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bool ok = !failed_ && ::fchmod(fd_, 0666 & ~mask) == 0 && ::fsync(fd_) == 0;
    ok = ::close(fd_) == 0 && ok;
    fd_ = -1;
    ok = ok && ::rename(temporary_.c_str(), target_.c_str()) == 0;
    if (!ok) ::unlink(temporary_.c_str());
    temporary_files::Unregister(slot_);
    slot_ = -1;
    failed_ = false;
    return ok ? 0 : ERR_DEVICE_IO;
  }

 private:
  void Drop() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    ::unlink(temporary_.c_str());
    temporary_files::Unregister(slot_);
    slot_ = -1;
    failed_ = false;
  }

  std::string path_, target_, temporary_, problem_;
  milliseconds timeout_;
  int fd_ = -1;
  int slot_ = -1;
  bool failed_ = false;
};

// Standard output, left open at the end of a job; a reader that has gone is an I/O error.
class StandardOutput final : public PrinterPort {
 public:
  explicit StandardOutput(milliseconds timeout) : timeout_(timeout) {}
  int BeginJob(std::string_view) override { return 0; }
  int Write(std::string_view bytes) override {
    struct sigaction ignore {
    }, saved{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &saved);
    int err = WriteWithin(STDOUT_FILENO, bytes, timeout_);
    sigaction(SIGPIPE, &saved, nullptr);
    if (err == 0) return 0;
    if (err == ECANCELED) termination::ThrowIfPending();
    return err == ETIMEDOUT ? ERR_PRINTER_NOT_RESPONDING : ERR_DEVICE_IO;
  }
  int EndJob() override { return 0; }

 private:
  milliseconds timeout_;
};

// The printer of our own: takes the job's bytes as a printer would, and hands the PDF to the
// destination behind it as one job, each page drawn and sent on as soon as it is complete. A job
// past the page model's bounds, or a signal while it is drawn, gives the job up: the destination
// cancels it, and nothing of it stands as a print.
class PdfPrinter final : public PrinterPort {
 public:
  explicit PdfPrinter(std::unique_ptr<PrinterPort> out) : out_(std::move(out)) {}

  int BeginJob(std::string_view title) override {
    model_ = PrintPageModel();
    problem_.clear();
    renderer_.reset();
    written_ = 0;
    PdfDocument document;
    document.titleUtf8 = cp437::ToUtf8(title);
    document.created = std::time(nullptr);
    const int error = out_->BeginJob(title);
    open_ = error == 0;
    if (open_) {
      // The destination is written from within cairo, which no exception may cross: one
      // (the program being ended) is held and thrown once cairo has returned.
      renderer_ = std::make_unique<PdfRenderer>(document, [this](std::string_view bytes) {
        try {
          written_ = out_->Write(bytes);
        } catch (...) {
          thrown_ = std::current_exception();
          written_ = ERR_DEVICE_IO;
        }
        return written_ == 0;
      });
    }
    return error;
  }

  int Write(std::string_view bytes) override {
    if (!open_) return ERR_DEVICE_IO;
    model_.Feed(bytes);
    if (model_.Exceeded()) {
      problem_ = std::string("der Druckauftrag ist zu groß (mehr als ") +
                 std::to_string(MAX_JOB_PAGES) + " Seiten oder " + std::to_string(MAX_JOB_CELLS) +
                 " Zeichen)";
      return ERR_DEVICE_IO;
    }
    for (const PrintPage& page : model_.TakeFinishedPages()) {
      StopIfTerminated();
      if (!renderer_->AddPage(page)) break;
    }
    RethrowHeld();
    return 0;
  }

  int EndJob() override {
    if (!open_) return 0;
    open_ = false;
    if (model_.Exceeded()) {
      Abandon();
      return ERR_DEVICE_IO;
    }
    bool drawn = true;
    for (const PrintPage& page : model_.Finish()) {
      StopIfTerminated();
      if (!(drawn = renderer_->AddPage(page))) break;
    }
    drawn = drawn && renderer_->Finish();
    renderer_.reset();
    RethrowHeld();
    int ended = out_->EndJob();
    if (!drawn) return written_ != 0 ? written_ : ERR_DEVICE_IO;
    return written_ != 0 ? written_ : ended;
  }

  void CancelJob() override {
    open_ = false;
    Abandon();
  }

  std::string Problem() const override { return problem_.empty() ? out_->Problem() : problem_; }

 private:
  void Abandon() {
    model_ = PrintPageModel();
    renderer_.reset();
    out_->CancelJob();
  }
  // A signal ends the drawing between two pages, the job given up first.
  void StopIfTerminated() {
    if (termination::Pending() == 0) return;
    open_ = false;
    Abandon();
    termination::ThrowIfPending();
  }
  void RethrowHeld() {
    if (!thrown_) return;
    std::exception_ptr thrown = std::exchange(thrown_, nullptr);
    open_ = false;
    renderer_.reset();
    std::rethrow_exception(thrown);
  }

  std::unique_ptr<PrinterPort> out_;
  PrintPageModel model_;
  std::unique_ptr<PdfRenderer> renderer_;
  std::exception_ptr thrown_;
  int written_ = 0;  // the destination's answer to the last piece of the PDF
  std::string problem_;
  bool open_ = false;
};

bool LpInstalled() {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path && *path ? path : "/usr/bin:/bin";
  while (true) {
    std::size_t colon = dirs.find(':');
    std::string_view dir = dirs.substr(0, colon);
    std::string candidate(dir.empty() ? std::string_view(".") : dir);  // an empty entry is "."
    candidate += "/lp";
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return true;
    }
    if (colon == std::string_view::npos) return false;
    dirs.remove_prefix(colon + 1);
  }
}

bool EndsWithPdf(const std::string& destination) {
  if (destination.size() < 4) return false;
  std::string end = destination.substr(destination.size() - 4);
  for (char& ch : end) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return end == ".pdf";
}

}  // namespace

std::string DefaultPrinterDestination(const std::filesystem::path& startDirectory) {
  if (LpInstalled()) return "pdf|lp";
  return (startDirectory / "LPT1.PDF").string();
}

milliseconds PrinterTimeoutFromEnvironment() {
  const char* text = std::getenv("SALDIMORA_PRINTER_TIMEOUT");
  if (text && *text) {
    char* end = nullptr;
    double seconds = std::strtod(text, &end);
    if (end && end != text && *end == '\0' && seconds > 0) {
      // Below a millisecond counts as one; beyond the longest wait it is that wait.
      const double ms =
          std::clamp(seconds * 1000, 1.0, static_cast<double>(PRINTER_TIMEOUT_LONGEST.count()));
      return milliseconds(static_cast<long long>(ms + 0.5));
    }
  }
  return PRINTER_TIMEOUT_DEFAULT;
}

bool WritesToStandardOutput(const std::string& destination) {
  return destination == "-";
}

bool StandardOutputIsTerminal() {
  return ::isatty(STDOUT_FILENO) == 1;
}

std::unique_ptr<PrinterPort> MakePrinterPort(const std::string& destination, bool quietCommand,
                                             milliseconds timeout) {
  if (WritesToStandardOutput(destination)) {
    return std::make_unique<PdfPrinter>(std::make_unique<StandardOutput>(timeout));
  }
  if (destination.rfind("pdf|", 0) == 0) {
    return std::make_unique<PdfPrinter>(
        std::make_unique<CommandPrinter>(destination.substr(4), quietCommand, timeout, true));
  }
  if (!destination.empty() && destination[0] == '|') {
    return std::make_unique<CommandPrinter>(destination.substr(1), quietCommand, timeout);
  }
  if (EndsWithPdf(destination)) {
    return std::make_unique<PdfPrinter>(std::make_unique<PdfFile>(destination, timeout));
  }
  return std::make_unique<DevicePrinter>(destination, timeout);
}
