#include "platform/printer_device.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/error_numbers.h"

extern char** environ;

namespace {

// Writes everything, riding over short writes and interruptions; 0 or the errno that stopped it.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// A file or a device, opened for appending at the start of each job and closed at its end.
class DevicePrinter : public PrinterPort {
 public:
  explicit DevicePrinter(std::string path) : path_(std::move(path)) {}
  ~DevicePrinter() override {
    if (fd_ >= 0) ::close(fd_);
  }

  int BeginJob() override {
    if (fd_ >= 0) EndJob();
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ < 0) {
      // The parallel port driver refuses the open when the paper is out.
      return errno == ENOSPC && IsCharacterDevice() ? ERR_OUT_OF_PAPER : ERR_PRINTER_NOT_RESPONDING;
    }
    struct stat st {};
    isDevice_ = ::fstat(fd_, &st) == 0 && S_ISCHR(st.st_mode);
    return 0;
  }

  int Write(std::string_view bytes) override {
    if (fd_ < 0) return ERR_DEVICE_IO;
    int err = WriteAll(fd_, bytes);
    if (err == 0) return 0;
    if (isDevice_ && err == ENOSPC) return ERR_OUT_OF_PAPER;
    if (isDevice_ && err == ETIMEDOUT) return ERR_PRINTER_NOT_RESPONDING;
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
  int fd_ = -1;
  bool isDevice_ = false;
};

// Each job is a new run of the command through /bin/sh, reading the job on its standard input.
class CommandPrinter final : public PrinterPort {
 public:
  CommandPrinter(std::string command, bool quiet) : command_(std::move(command)), quiet_(quiet) {}
  ~CommandPrinter() override {
    if (pid_ > 0) EndJob();
  }

  int BeginJob() override {
    if (pid_ > 0) EndJob();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return ERR_PRINTER_NOT_RESPONDING;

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
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::string sh = "sh", c = "-c";
    char* argv[] = {sh.data(), c.data(), command_.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, environ);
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
    return WriteAll(fd_, bytes) == 0 ? 0 : ERR_DEVICE_IO;
  }

  int EndJob() override {
    if (pid_ <= 0) return 0;
    ::close(fd_);
    fd_ = -1;
    int status = 0;
    pid_t r;
    do {
      r = ::waitpid(pid_, &status, 0);
    } while (r < 0 && errno == EINTR);
    pid_ = -1;
    sigaction(SIGPIPE, &savedPipeAction_, nullptr);
    if (r < 0) return ERR_DEVICE_IO;
    if (WIFEXITED(status)) {
      int code = WEXITSTATUS(status);
      if (code == 0) return 0;
      // The shell's own answers for a command it could not find or run.
      if (code == 126 || code == 127) return ERR_PRINTER_NOT_RESPONDING;
    }
    return ERR_DEVICE_IO;
  }

 private:
  std::string command_;
  bool quiet_;
  pid_t pid_ = -1;
  int fd_ = -1;
  struct sigaction savedPipeAction_ {};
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

}  // namespace

std::string DefaultPrinterDestination(const std::filesystem::path& startDirectory) {
  if (LpInstalled()) return "|lp -s -o raw";
  return (startDirectory / "LPT1.PRN").string();
}

std::unique_ptr<PrinterPort> MakePrinterPort(const std::string& destination, bool quietCommand) {
  if (!destination.empty() && destination[0] == '|') {
    return std::make_unique<CommandPrinter>(destination.substr(1), quietCommand);
  }
  return std::make_unique<DevicePrinter>(destination);
}
