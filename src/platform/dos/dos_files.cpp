#include "platform/dos/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/dos/dos_names.h"
#include "platform/dos/folder_listing.h"
#include "platform/dos/host_files.h"
#include "platform/dos/leftover_files.h"
#include "platform/dos/save_journal.h"
#include "platform/error_numbers.h"
#include "platform/process/temporary_files.h"
#include "platform/text_items.h"

namespace fs = std::filesystem;

using namespace host_files;

struct DosFiles::Impl {
  DriveMap drives;
  ErrorHandler handler;
  FileFaultSeam* faults = nullptr;
  char currentDrive = 'C';
  // Current directory of each drive as host names below the drive's folder.
  std::array<std::vector<std::string>, 7> currentDirs;

  struct OpenFile {
    bool writing = false;
    // Reading: the whole file as its readers see it (see ReadAs), the position and the end.
    std::string data;
    std::size_t pos = 0;
    std::size_t end = 0;
    Identity identity;  // of the file read
    // Writing: the temporary file that replaces the target on a successful close.
    int fd = -1;
    fs::path temp;
    int tempSlot = -1;          // registered for removal should a signal end the program
    fs::path target;            // the real file, links followed
    fs::path backup;            // where the replaced version is kept; empty: not kept
    bool keepExisting = false;  // put in place only under a name that is still free
    int failure = 0;
  };
  std::map<int, OpenFile> files;

  // A DOS path resolved to its host folder and last component.
  struct Resolved {
    char drive = 0;
    fs::path folder;                // host folder that holds the last component
    std::vector<std::string> dirs;  // host names from the drive root to folder
    std::string host;               // host name of the last component (new: its DOS name)
    std::string dos;                // DOS name of the last component
    bool exists = false;
    bool isDir = false;
    bool isRoot = false;  // the path names the drive root (or a directory ending in "\")
  };

  void Report(int number) const {
    if (handler) handler(number);
  }
  // Reports a failure; false, or 0 for "no file", for the caller to return.
  bool Failed(int number) const {
    Report(number);
    return false;
  }
  int NoFile(int number) const {
    Report(number);
    return 0;
  }

  static int Index(char letter) { return letter - 'A'; }

  // Checks a drive: 0 when usable, otherwise its error number.
  int DriveState(char letter) const {
    if (letter < 'A' || letter > 'G' || !drives[letter]) return ERR_NO_DRIVE;
    struct stat st {};
    if (::stat(drives[letter]->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERR_NOT_READY;
    return 0;
  }

  fs::path HostFolder(char letter, const std::vector<std::string>& dirs) const {
    fs::path p = *drives[letter];
    for (const auto& d : dirs) p /= d;
    return p;
  }

  // The folder passes and the aliases just named.
  mutable FolderCache folders;

  // Resolves a DOS path; 0 or the error number. The last component need not exist.
  // With keep, what a folder pass finds is kept for the lookup that follows.
  int Resolve(std::string_view path, Resolved& r, bool keep = false) const {
    DosPath split = SplitDosPath(path);
    char drive = split.drive.value_or(currentDrive);
    if (int e = DriveState(drive)) return e;
    r.drive = drive;
    std::vector<std::string> dirs;
    if (!split.absolute) dirs = currentDirs[static_cast<std::size_t>(Index(drive))];
    const std::vector<std::string_view>& parts = split.parts;
    r.isRoot = parts.empty();
    for (std::size_t i = 0; i < parts.size(); ++i) {
      bool last = i + 1 == parts.size();
      std::string_view part = parts[i];
      if (part.empty()) {
        if (!last) return ERR_BAD_NAME;
        r.isRoot = true;  // names the directory reached so far
        break;
      }
      if (part == ".") {
        if (last) r.isRoot = true;
        continue;
      }
      if (part == "..") {
        if (!dirs.empty()) dirs.pop_back();
        if (last) r.isRoot = true;
        continue;
      }
      auto dos = NormalizeDosName(part);
      if (!dos) return ERR_BAD_NAME;
      fs::path folder = HostFolder(drive, dirs);
      Entry found;
      int err = 0;
      if (!folders.FindInFolder(folder, *dos, found, err, keep)) {
        if (err != ENOENT) return ErrorNumberOf(err, true);
        if (!last) return ERR_PATH_NOT_FOUND;
        r.folder = folder;
        r.dirs = dirs;
        r.host = HostNameFor(*dos);
        r.dos = *dos;
        r.exists = false;
        return 0;
      }
      if (last) {
        r.folder = folder;
        r.dirs = dirs;
        r.host = found.host;
        r.dos = found.dos;
        r.exists = true;
        r.isDir = found.attr == ATTR_DIRECTORY;
        return 0;
      }
      if (found.attr != ATTR_DIRECTORY) return ERR_PATH_NOT_FOUND;
      dirs.push_back(found.host);
    }
    // The path names a directory itself.
    fs::path folder = HostFolder(drive, dirs);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERR_PATH_NOT_FOUND;
    r.dirs = dirs;
    r.folder = folder;
    r.exists = true;
    r.isDir = true;
    r.isRoot = true;
    return 0;
  }

  // Resolves the path of an existing file, not a directory; 0 or the error number.
  int ResolveFile(std::string_view path, Resolved& r) const {
    if (int e = Resolve(path, r)) return e;
    if (!r.exists) return ERR_FILE_NOT_FOUND;
    if (r.isDir) return ERR_ACCESS;
    return 0;
  }

  OpenFile* Find(int file) {
    auto it = files.find(file);
    return it == files.end() ? nullptr : &it->second;
  }

  // A file open for reading, or nullptr after reporting 52.
  OpenFile* Reader(int file) {
    OpenFile* f = Find(file);
    if (!f || f->writing) {
      Report(ERR_BAD_FILE_NUMBER);
      return nullptr;
    }
    return f;
  }

  // A file open for reading with something left to read, or nullptr after reporting 52 or 62.
  OpenFile* ReaderBeforeEnd(int file) {
    OpenFile* f = Reader(file);
    if (f && f->pos >= f->end) {
      Report(ERR_PAST_END);
      return nullptr;
    }
    return f;
  }

  // Reads a host file whole into a new file number (see OpenForReading).
  int OpenRead(const fs::path& host, ReadAs as);

  int FreeNumber() const {
    int n = 1;
    while (files.count(n)) ++n;
    return n;
  }

  static void Abandon(OpenFile& f) {
    if (f.fd >= 0) ::close(f.fd);
    f.fd = -1;
    if (!f.temp.empty() && ::unlink(f.temp.c_str()) == 0) save_journal::Forget(f.temp);
    temporary_files::Unregister(std::exchange(f.tempSlot, -1));
  }
};

DosFiles::DosFiles(DriveMap drives) : impl_(std::make_unique<Impl>()) {
  impl_->drives = std::move(drives);
  // The first hard disk mapped, the floppy drives only when there is none.
  for (char d : std::string_view("CDEFGAB")) {
    if (impl_->drives[d]) {
      impl_->currentDrive = d;
      return;
    }
  }
}

DosFiles::~DosFiles() {
  CloseAll();
}

DosFiles::ErrorHandler DosFiles::SetErrorHandler(ErrorHandler handler) {
  return std::exchange(impl_->handler, std::move(handler));
}

void DosFiles::SetFaultSeam(FileFaultSeam* seam) {
  impl_->faults = seam;
}

bool DosFiles::StartIn(const fs::path& hostDirectory) {
  std::error_code ec;
  fs::path target = fs::weakly_canonical(fs::absolute(hostDirectory, ec), ec);
  if (ec) return false;
  char drive = 0;
  std::vector<std::string> dirs;
  if (!impl_->drives.Locate(target, drive, dirs)) return false;
  impl_->currentDrive = drive;
  impl_->currentDirs[static_cast<std::size_t>(Impl::Index(drive))] = std::move(dirs);
  return true;
}

std::optional<std::string> DosFiles::DosPathOf(const fs::path& hostFile) const {
  std::error_code ec;
  fs::path absolute = fs::absolute(hostFile, ec).lexically_normal();
  if (ec) return std::nullopt;
  if (absolute.filename().empty()) absolute = absolute.parent_path();  // "DIR/"
  // The folders on the way are followed to where they lead; the entry itself keeps its name
  // (a link is listed under its own).
  fs::path target = fs::canonical(absolute.parent_path(), ec);
  if (ec) return std::nullopt;
  if (absolute != absolute.root_path()) target /= absolute.filename();
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0) return std::nullopt;
  char drive = 0;
  std::vector<std::string> dirs;
  if (!impl_->drives.Locate(target, drive, dirs)) return std::nullopt;
  std::string out = std::string(1, drive) + ":";
  if (dirs.empty()) return out + "\\";
  fs::path folder = *impl_->drives[drive];
  impl_->folders.ForgetNamed();
  for (const std::string& host : dirs) {
    auto dos = impl_->folders.DosNameIn(folder, host, true);
    if (!dos) return std::nullopt;
    out += '\\';
    out += *dos;
    folder /= host;
  }
  return out;
}

void DosFiles::ReuseListings(bool reuse) {
  impl_->folders.ReuseListings(reuse);
}

int DosFiles::FolderReads() const {
  return impl_->folders.FolderReads();
}

bool DosFiles::DriveMapped(char letter) const {
  letter = static_cast<char>(UpperDos(static_cast<unsigned char>(letter)));
  return letter >= 'A' && letter <= 'G' && impl_->drives[letter].has_value();
}

char DosFiles::CurrentDrive() const {
  return impl_->currentDrive;
}

std::string DosFiles::CurrentDirectory() const {
  char drive = impl_->currentDrive;
  std::string out = std::string(1, drive) + ":";
  const auto& dirs = impl_->currentDirs[static_cast<std::size_t>(Impl::Index(drive))];
  if (dirs.empty() || !impl_->drives[drive]) return out + "\\";
  fs::path folder = *impl_->drives[drive];
  for (const auto& host : dirs) {
    std::optional<std::string> dos = impl_->folders.DosNameIn(folder, host);
    out += '\\';
    out += dos ? *dos : AliasChars(host, 8);
    folder /= host;
  }
  return out;
}

bool DosFiles::ChangeDrive(char letter) {
  letter = static_cast<char>(UpperDos(static_cast<unsigned char>(letter)));
  if (int e = impl_->DriveState(letter)) return impl_->Failed(e);
  impl_->currentDrive = letter;
  return true;
}

bool DosFiles::ChangeDirectory(std::string_view dosPath) {
  if (dosPath.empty()) return impl_->Failed(ERR_PATH_NOT_FOUND);
  Impl::Resolved r;
  if (int e = impl_->Resolve(dosPath, r)) return impl_->Failed(e);
  if (!r.exists || !r.isDir) return impl_->Failed(ERR_PATH_NOT_FOUND);
  std::vector<std::string> dirs = r.dirs;
  if (!r.isRoot) dirs.push_back(r.host);
  impl_->currentDirs[static_cast<std::size_t>(Impl::Index(r.drive))] = std::move(dirs);
  return true;
}

std::vector<DirEntry> DosFiles::FindEntries(std::string_view pattern) {
  std::vector<DirEntry> out;
  char drive = impl_->currentDrive;
  if (int e = impl_->DriveState(drive)) {
    impl_->Report(e);
    return out;
  }
  fs::path folder =
      impl_->HostFolder(drive, impl_->currentDirs[static_cast<std::size_t>(Impl::Index(drive))]);
  impl_->folders.ForgetNamed();
  int err = 0;
  const Listing* listed = impl_->folders.List(folder, err);
  if (!listed) {
    impl_->Report(err == EACCES || err == EPERM ? ERR_ACCESS : ERR_PATH_NOT_FOUND);
    return out;
  }
  std::string upper = UpperDos(pattern);
  out.reserve(listed->Size());
  for (std::size_t i = 0; i < listed->Size(); ++i) {
    if (listed->Hidden(i) || !MatchDosPattern(upper, listed->dos[i])) continue;
    out.push_back(DirEntry{listed->dos[i], listed->items[i].attr});
  }
  return out;
}

int DosFiles::OpenForReading(std::string_view dosPath, ReadAs as) {
  Impl::Resolved r;
  if (int e = impl_->ResolveFile(dosPath, r)) return impl_->NoFile(e);
  return impl_->OpenRead(r.folder / r.host, as);
}

int DosFiles::OpenHostFileForReading(const fs::path& hostFile, ReadAs as) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(hostFile, ec).lexically_normal();
  const fs::path folder = ec ? fs::path() : fs::weakly_canonical(absolute.parent_path(), ec);
  char drive = 0;
  std::vector<std::string> dirs;
  if (ec || absolute.filename().empty() || !impl_->drives.Locate(folder, drive, dirs))
    return impl_->NoFile(ERR_PATH_NOT_FOUND);
  return impl_->OpenRead(absolute, as);
}

std::optional<host_files::Identity> DosFiles::IdentityOf(int file) const {
  auto it = impl_->files.find(file);
  if (it == impl_->files.end() || it->second.writing) return std::nullopt;
  return it->second.identity;
}

int DosFiles::Impl::OpenRead(const fs::path& host, ReadAs as) {
  OpenFile f;
  if (int e = ReadPlainFile(host, f.data, &f.identity)) return NoFile(e);
  if (as == ReadAs::Text) {
    // Nothing after a 0x1A byte is read.
    if (std::size_t stop = f.data.find('\x1A'); stop != std::string::npos) f.data.resize(stop);
    f.data = WithCrLineEnds(std::move(f.data));
  }
  f.end = f.data.size();
  int number = FreeNumber();
  files.emplace(number, std::move(f));
  return number;
}

DosFiles::PathKind DosFiles::KindOf(std::string_view dosPath) const {
  Impl::Resolved r;
  if (impl_->Resolve(dosPath, r) != 0 || !r.exists) return PathKind::Missing;
  if (r.isDir) return PathKind::NotPlainFile;
  struct stat st {};
  // A link to nothing names no file yet.
  if (::stat((r.folder / r.host).c_str(), &st) != 0) return PathKind::Missing;
  return S_ISREG(st.st_mode) ? PathKind::PlainFile : PathKind::NotPlainFile;
}

int DosFiles::CreateForWriting(std::string_view dosPath, OldVersion old) {
  if (int e = impl_->faults ? impl_->faults->OnCreate() : 0) return impl_->NoFile(e);
  Impl::Resolved r;
  if (int e = impl_->Resolve(dosPath, r)) return impl_->NoFile(e);
  if (r.isDir || r.isRoot) return impl_->NoFile(ERR_ACCESS);
  // A link stays a link: the new version replaces the file it points to, in that file's folder.
  fs::path target = r.folder / r.host;
  if (int err = FollowLinks(target)) return impl_->NoFile(ErrorNumberOf(err));
  struct stat st {};
  bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return impl_->NoFile(ERR_NOT_A_PLAIN_FILE);
  if (exists && ::access(target.c_str(), W_OK) != 0 && errno != ENOENT)
    return impl_->NoFile(ErrorNumberOf(errno));
  std::string tmpl = (target.parent_path() / leftover_files::NEW_VERSION_TEMPLATE).string();
  int slot = -1;
  int fd = temporary_files::Create(tmpl, O_CLOEXEC, slot);
  if (fd < 0) return impl_->NoFile(ErrorNumberOf(errno, true));
  save_journal::Note(tmpl, slot);
  // The new file gets the permissions a plain create would give it, or those of the old file.
  if (exists) {
    ::fchmod(fd, st.st_mode & 07777);
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  Impl::OpenFile f;
  f.writing = true;
  f.fd = fd;
  f.temp = tmpl;
  f.tempSlot = slot;
  f.target = target;
  if (old == OldVersion::KeepAsBak && exists && BackupPathOf(target) != target)
    f.backup = BackupPathOf(target);
  int number = impl_->FreeNumber();
  impl_->files.emplace(number, std::move(f));
  return number;
}

int DosFiles::CreateNewForWriting(std::string_view dosPath) {
  Impl::Resolved r;
  if (impl_->Resolve(dosPath, r) == 0 && r.exists) return impl_->NoFile(ERR_FILE_EXISTS);
  const int file = CreateForWriting(dosPath);
  if (file != 0) impl_->files.at(file).keepExisting = true;
  return file;
}

bool DosFiles::Write(int file, std::string_view bytes) {
  Impl::OpenFile* f = impl_->Find(file);
  if (!f || !f->writing) return impl_->Failed(ERR_BAD_FILE_NUMBER);
  if (f->failure) return false;  // reported when it happened; the file is lost anyway
  // A fault may let a part go out first, as a disk that fills up does.
  const int fault = impl_->faults ? impl_->faults->OnWrite(bytes) : 0;
  while (!bytes.empty() && !f->failure) {
    ssize_t n = ::write(f->fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) f->failure = n == 0 ? ERR_DISK_FULL : ErrorNumberOf(errno);
    if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (!f->failure) f->failure = fault;
  if (f->failure) impl_->Report(f->failure);
  return f->failure == 0;
}

bool DosFiles::Close(int file) {
  auto it = impl_->files.find(file);
  const bool reading = it != impl_->files.end() && !it->second.writing;
  if (reading) impl_->files.erase(it);
  Finished finished = reading ? Finished() : Finish(file);
  return reading || (finished.Ready() && Place(finished));
}

DosFiles::Finished DosFiles::Finish(int file) {
  auto it = impl_->files.find(file);
  if (it == impl_->files.end() || !it->second.writing) {
    impl_->Report(ERR_BAD_FILE_NUMBER);
    return {};
  }
  Impl::OpenFile f = std::move(it->second);
  impl_->files.erase(it);
  int failure = f.failure ? f.failure : impl_->faults ? impl_->faults->OnClose() : 0;
  if (!failure) failure = FinishWritten(std::exchange(f.fd, -1), f.target, f.backup);
  if (failure) {
    Impl::Abandon(f);
    if (!f.failure) impl_->Report(failure);  // a failed write was reported when it happened
    return {};
  }
  return Finished(std::exchange(f.temp, {}), std::exchange(f.tempSlot, -1), f.target,
                  f.keepExisting);
}

bool DosFiles::Place(Finished& finished) {
  int failure = finished.Ready() ? 0 : ERR_BAD_FILE_NUMBER;
  if (!failure && impl_->faults) failure = impl_->faults->OnPlace();
  if (!failure) failure = PlaceFinished(finished.temp_, finished.target_, finished.keepExisting_);
  if (failure == 0) {
    save_journal::Forget(finished.temp_);
    finished.temp_.clear();  // it has the name now: nothing to remove
  }
  Abandon(finished, failure);
  return failure == 0;
}

void DosFiles::Abandon(Finished& finished, int errorNumber) {
  finished.Drop();
  if (errorNumber != 0) impl_->Report(errorNumber);
}

void DosFiles::Abandon(int file) {
  auto it = impl_->files.find(file);
  if (it == impl_->files.end()) return;
  if (it->second.writing) Impl::Abandon(it->second);
  impl_->files.erase(it);
}

void DosFiles::CloseAll() {
  for (auto& [number, f] : impl_->files) {
    if (f.writing) Impl::Abandon(f);
  }
  impl_->files.clear();
}

bool DosFiles::AtEnd(int file) {
  Impl::OpenFile* f = impl_->Reader(file);
  return !f || f->pos >= f->end;
}

bool DosFiles::ReadLine(int file, std::string& line) {
  Impl::OpenFile* f = impl_->ReaderBeforeEnd(file);
  if (!f) return false;
  std::size_t stop = f->pos;
  while (stop < f->end && f->data[stop] != '\r') ++stop;
  line.assign(f->data, f->pos, stop - f->pos);
  f->pos = stop;
  if (f->pos < f->end && f->data[f->pos] == '\r') ++f->pos;
  if (f->pos < f->end && f->data[f->pos] == '\n') ++f->pos;
  return true;
}

bool DosFiles::ReadTextItem(int file, std::string& text) {
  Impl::OpenFile* f = impl_->ReaderBeforeEnd(file);
  if (!f) return false;
  TextItemCut cut = CutTextItem(std::string_view(f->data).substr(0, f->end), f->pos);
  f->pos = cut.next;
  text = std::move(cut.text);
  return true;
}

bool DosFiles::ReadNumberItem(int file, double& value) {
  Impl::OpenFile* f = impl_->ReaderBeforeEnd(file);
  if (!f) return false;
  NumberItemCut cut = CutNumberItem(std::string_view(f->data).substr(0, f->end), f->pos);
  f->pos = cut.next;
  value = cut.value;
  return true;
}

bool DosFiles::ReadRest(int file, std::string& text) {
  Impl::OpenFile* f = impl_->Reader(file);
  if (!f) return false;
  text.assign(f->data, f->pos, f->end - f->pos);
  f->pos = f->end;
  return true;
}

bool DosFiles::Delete(std::string_view dosPath) {
  if (int e = impl_->faults ? impl_->faults->OnDelete() : 0) return impl_->Failed(e);
  Impl::Resolved r;
  if (int e = impl_->ResolveFile(dosPath, r)) return impl_->Failed(e);
  if (::unlink((r.folder / r.host).c_str()) != 0) return impl_->Failed(ErrorNumberOf(errno));
  return true;
}

std::optional<fs::path> DosFiles::HostPathOf(std::string_view dosPath) const {
  Impl::Resolved r;
  // A path asked for is opened next, as a rule: that lookup takes what this one found.
  if (impl_->Resolve(dosPath, r, true) != 0) return std::nullopt;
  if (r.isRoot) return r.folder;
  return r.folder / r.host;
}
