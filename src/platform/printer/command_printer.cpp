#include "platform/printer/command_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/error_numbers.h"
#include "platform/printer/printer_io.h"
#include "platform/process/print_jobs.h"
#include "platform/process/signal_handlers.h"
#include "platform/process/termination.h"

extern char** environ;

namespace {

using printer_io::milliseconds;
using printer_io::PollMs;
using printer_io::Since;
using printer_io::SteadyClock;
using printer_io::WriteWithin;

// How long an abandoned command has to end on SIGTERM before its group is killed.
constexpr milliseconds GRACE{200};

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
    int rc;
    {
      termination::EndSignalsHeld held;
      rc = posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, envp.data());
      if (rc == 0) slot_ = print_jobs::Register(pid);
    }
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
    pipesIgnored_.emplace();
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
    pipesIgnored_.reset();
    return r < 0 ? -1 : status;
  }

  std::string command_;
  bool quiet_;
  milliseconds timeout_;
  bool titled_;
  pid_t pid_ = -1;
  int fd_ = -1;
  int slot_ = -1;
  std::optional<signal_handlers::BrokenPipesIgnored> pipesIgnored_;
};

}  // namespace

std::unique_ptr<PrinterPort> MakeCommandPrinter(std::string command, bool quiet,
                                                milliseconds timeout, bool titled) {
  return std::make_unique<CommandPrinter>(std::move(command), quiet, timeout, titled);
}
