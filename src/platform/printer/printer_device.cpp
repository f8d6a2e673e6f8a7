#include "platform/printer/printer_device.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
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
#include "platform/printer/command_printer.h"
#include "platform/printer/pdf_renderer.h"
#include "platform/printer/print_page_model.h"
#include "platform/printer/printer_io.h"
#include "platform/process/print_jobs.h"
#include "platform/process/signal_handlers.h"
#include "platform/process/temporary_files.h"
#include "platform/process/termination.h"

namespace {

using printer_io::milliseconds;
using printer_io::PollMs;
using printer_io::Since;
using printer_io::SteadyClock;
using printer_io::WriteWithin;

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
    int err = 0;
    {
      signal_handlers::BrokenPipesIgnored ignored;
      err = WriteWithin(STDOUT_FILENO, bytes, timeout_);
    }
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
  bool MakesDocuments() const override { return true; }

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
        MakeCommandPrinter(destination.substr(4), quietCommand, timeout, true));
  }
  if (!destination.empty() && destination[0] == '|') {
    return MakeCommandPrinter(destination.substr(1), quietCommand, timeout);
  }
  if (EndsWithPdf(destination)) {
    return std::make_unique<PdfPrinter>(std::make_unique<PdfFile>(destination, timeout));
  }
  return std::make_unique<DevicePrinter>(destination, timeout);
}

std::unique_ptr<PrinterPort> MakeDocumentDestination(const std::string& destination,
                                                     bool quietCommand, milliseconds timeout) {
  if (WritesToStandardOutput(destination)) return std::make_unique<StandardOutput>(timeout);
  if (destination.rfind("pdf|", 0) == 0)
    return MakeCommandPrinter(destination.substr(4), quietCommand, timeout, true);
  if (EndsWithPdf(destination)) return std::make_unique<PdfFile>(destination, timeout);
  return nullptr;
}
