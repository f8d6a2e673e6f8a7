#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/cp437.h"
#include "platform/temporary_files.h"

namespace fs = std::filesystem;

namespace {

// Error numbers of the program's error table.
constexpr int ERR_BAD_FILE_NUMBER = 52;
constexpr int ERR_FILE_NOT_FOUND = 53;
constexpr int ERR_DEVICE_IO = 57;
constexpr int ERR_FILE_EXISTS = 58;
constexpr int ERR_DISK_FULL = 61;
constexpr int ERR_PAST_END = 62;
constexpr int ERR_BAD_NAME = 64;
constexpr int ERR_TOO_MANY_FILES = 67;
constexpr int ERR_NO_DRIVE = 68;
constexpr int ERR_WRITE_PROTECTED = 70;
constexpr int ERR_NOT_READY = 71;
constexpr int ERR_RENAME_ACROSS = 74;
constexpr int ERR_ACCESS = 75;
constexpr int ERR_PATH_NOT_FOUND = 76;

constexpr char CTRL_Z = 0x1A;

int ErrorNumberOf(int err, bool missingMeansPath = false) {
  switch (err) {
    case ENOENT:
      return missingMeansPath ? ERR_PATH_NOT_FOUND : ERR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERR_PATH_NOT_FOUND;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ERR_DISK_FULL;
    case EROFS:
      return ERR_WRITE_PROTECTED;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTEMPTY:
    case EBUSY:
      return ERR_ACCESS;
    case EMFILE:
    case ENFILE:
      return ERR_TOO_MANY_FILES;
    case EXDEV:
      return ERR_RENAME_ACROSS;
    case ENAMETOOLONG:
      return ERR_BAD_NAME;
    case EEXIST:
      return ERR_FILE_EXISTS;
    default:
      return ERR_DEVICE_IO;  // the general failure of a disk operation
  }
}

bool IsForbidden(unsigned char c) {
  if (c < 0x20 || c == 0x7F) return true;
  return std::strchr("\"*+,/:;<=>?[\\]|", c) != nullptr && c != 0;
}

// Upper case as DOS gives it: ASCII letters and the accented small letters of code page 437
// that have a capital there.
unsigned char UpperDos(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
  switch (c) {
    case 0x81:
      return 0x9A;  // ü
    case 0x82:
      return 0x90;  // é
    case 0x84:
      return 0x8E;  // ä
    case 0x86:
      return 0x8F;  // å
    case 0x87:
      return 0x80;  // ç
    case 0x91:
      return 0x92;  // æ
    case 0x94:
      return 0x99;  // ö
    case 0xA4:
      return 0xA5;  // ñ
    default:
      return c;
  }
}

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// A given name component cut to 8.3 and upper-cased as DOS does; nullopt when it breaks the
// rules (forbidden character, a second ".", empty base).
std::optional<std::string> NormalizeName(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string_view base = name, ext;
  if (auto dot = name.find('.'); dot != std::string_view::npos) {
    base = name.substr(0, dot);
    ext = name.substr(dot + 1);
    if (ext.find('.') != std::string_view::npos) return std::nullopt;
  }
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  if (base.empty()) return std::nullopt;
  for (std::string_view part : {base, ext}) {
    for (char ch : part) {
      auto c = static_cast<unsigned char>(ch);
      if (IsForbidden(c) || c == ' ') return std::nullopt;
    }
  }
  std::string out;
  for (char c : base.substr(0, 8))
    out += static_cast<char>(UpperDos(static_cast<unsigned char>(c)));
  if (!ext.empty()) {
    out += '.';
    for (char c : ext.substr(0, 3))
      out += static_cast<char>(UpperDos(static_cast<unsigned char>(c)));
  }
  return out;
}

// True when a host name can be shown as it is (upper-cased): plain ASCII 8.3 without forbidden
// characters.
bool FitsDosName(std::string_view host) {
  if (host.empty() || host.front() == '.') return false;
  std::size_t dot = host.find('.');
  std::size_t baseLen = dot == std::string_view::npos ? host.size() : dot;
  if (baseLen == 0 || baseLen > 8) return false;
  if (dot != std::string_view::npos) {
    std::string_view ext = host.substr(dot + 1);
    if (ext.empty() || ext.size() > 3 || ext.find('.') != std::string_view::npos) return false;
  }
  for (char ch : host) {
    auto c = static_cast<unsigned char>(ch);
    if (c == '.') continue;
    if (c >= 0x80 || c == ' ' || IsForbidden(c)) return false;
  }
  return true;
}

// Characters of a host name part as they go into an alias: blanks and dots dropped, anything
// DOS would not take (a whole UTF-8 sequence counting once) as "_".
std::string AliasChars(std::string_view part) {
  std::string out;
  for (char ch : part) {
    auto c = static_cast<unsigned char>(ch);
    if (c == ' ' || c == '.') continue;
    if (c >= 0x80 && c < 0xC0) continue;  // continuation bytes: the lead byte stood for them
    if (c >= 0x80 || IsForbidden(c)) {
      out += '_';
    } else {
      out += static_cast<char>(UpperDos(c));
    }
  }
  return out;
}

struct Entry {
  std::string host;
  std::string dos;
  std::uint8_t attr = 0;
  bool hidden = false;
};

// The DOS view of one host folder: every entry but "." and "..", sorted by host name, with
// its DOS name. Names that fit keep theirs; the others, and all but the first of names that
// differ only in case, get BASE~N.EXT aliases numbered in host-name order.
bool ListFolder(const fs::path& dir, std::vector<Entry>& entries, int& err) {
  entries.clear();
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) {
    err = errno;
    return false;
  }
  DIR* d = ::fdopendir(dfd);
  if (!d) {
    err = errno;
    ::close(dfd);
    return false;
  }
  errno = 0;
  while (dirent* e = ::readdir(d)) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    Entry entry;
    entry.host = std::string(name);
    entry.hidden = name.front() == '.';
    // The entry type comes with the listing; only links and file systems that do not report
    // it need a stat. Files are not stat'ed for a read-only bit: nothing in the program uses
    // it, and a stat per entry would make a crowded folder list several times slower.
    bool isDir = e->d_type == DT_DIR;
    if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
      struct stat st {};
      if (::fstatat(dfd, e->d_name, &st, 0) == 0) isDir = S_ISDIR(st.st_mode);
    }
    if (isDir) entry.attr = ATTR_DIRECTORY;
    entries.push_back(std::move(entry));
  }
  ::closedir(d);
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.host < b.host; });

  std::unordered_set<std::string> taken;
  taken.reserve(entries.size() * 2);
  std::vector<Entry*> needAlias;
  for (Entry& e : entries) {
    if (FitsDosName(e.host)) {
      std::string dos = UpperAscii(e.host);
      if (taken.insert(dos).second) {
        e.dos = std::move(dos);
        continue;
      }
    }
    needAlias.push_back(&e);
  }
  std::unordered_map<std::string, int> nextNumber;
  for (Entry* e : needAlias) {
    std::string_view host = e->host;
    while (!host.empty() && host.front() == '.') host.remove_prefix(1);
    std::string_view basePart = host, extPart;
    if (auto dot = host.rfind('.'); dot != std::string_view::npos) {
      basePart = host.substr(0, dot);
      extPart = host.substr(dot + 1);
    }
    std::string base = AliasChars(basePart);
    std::string ext = AliasChars(extPart).substr(0, 3);
    if (base.empty()) base = "_";
    std::string key = base.substr(0, 6) + "." + ext;
    int& n = nextNumber[key];
    if (n == 0) n = 1;
    for (;; ++n) {
      std::string tail = "~" + std::to_string(n);
      std::string candidate = base.substr(0, 8 - std::min<std::size_t>(tail.size(), 7)) + tail;
      if (!ext.empty()) candidate += "." + ext;
      if (taken.insert(candidate).second) {
        e->dos = std::move(candidate);
        ++n;
        break;
      }
    }
  }
  return true;
}

// DOS-style match of one name part: "*" any rest, "?" any one character.
bool MatchPart(std::string_view pattern, std::string_view name) {
  std::size_t i = 0;
  for (; i < pattern.size(); ++i) {
    if (pattern[i] == '*') return true;
    if (i >= name.size()) return false;
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return i == name.size();
}

bool MatchPattern(std::string_view pattern, std::string_view dosName) {
  if (pattern == "*" || pattern == "*.*") return true;
  auto split = [](std::string_view s) {
    auto dot = s.find('.');
    if (dot == std::string_view::npos) return std::pair{s, std::string_view{}};
    return std::pair{s.substr(0, dot), s.substr(dot + 1)};
  };
  auto [pBase, pExt] = split(pattern);
  auto [nBase, nExt] = split(dosName);
  return MatchPart(pBase, nBase) && MatchPart(pExt, nExt);
}

// Host name for a new entry: the DOS name, its code page 437 letters as UTF-8.
std::string HostNameFor(std::string_view dosName) {
  std::string out;
  for (char ch : dosName) {
    auto c = static_cast<unsigned char>(ch);
    out += c < 0x80 ? std::string(1, ch) : cp437::GlyphUtf8(c);
  }
  return out;
}

// The leading decimal number of an item: sign, digits, point, digits, exponent; 0 when none.
double LeadingNumber(std::string_view s) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::size_t start = i;
  auto digits = [&] {
    std::size_t from = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i - from;
  };
  std::size_t whole = digits();
  std::size_t frac = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    frac = digits();
    if (whole == 0 && frac == 0) return 0;
  }
  if (whole == 0 && frac == 0) return 0;
  std::size_t end = i;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    std::size_t k = j;
    while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k;
    if (k > j) end = k;
  }
  std::string text(s.substr(start, end - start));
  if (!text.empty() && text[0] == '.') text.insert(0, "0");
  if (text.find('+') != std::string::npos) text.erase(text.find('+'), 1);
  double value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Beyond the range of a double: huge stays huge, tiny becomes 0.
    bool tiny =
        text.find_first_of("eE") != std::string::npos && text[text.find_first_of("eE") + 1] == '-';
    value = tiny ? 0.0 : HUGE_VAL;
  }
  return negative ? -value : value;
}

// Puts the finished temporary file under its name; 0 or the error number.
int Place(const fs::path& temp, const fs::path& target) {
  return ::rename(temp.c_str(), target.c_str()) == 0 ? 0 : ErrorNumberOf(errno);
}

// The same, but only while nothing has the name: 58 when something does.
int PlaceWithoutReplacing(const fs::path& temp, const fs::path& target) {
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return ErrorNumberOf(errno);
  // A file system without that kind of rename: a hard link fails just as well on a taken name.
  if (::link(temp.c_str(), target.c_str()) != 0) return ErrorNumberOf(errno);
  ::unlink(temp.c_str());
  return 0;
}

}  // namespace

struct DosFiles::Impl {
  DriveMap drives;
  ErrorHandler handler;
  char currentDrive = 'C';
  // Current directory of each drive as host names below the drive's folder.
  std::array<std::vector<std::string>, 7> currentDirs;

  struct OpenFile {
    bool writing = false;
    // Reading: the whole file, the position and where it ends (a 0x1A byte counts as the end).
    std::string data;
    std::size_t pos = 0;
    std::size_t end = 0;
    // Writing: the temporary file that replaces the target on a successful close.
    int fd = -1;
    fs::path temp;
    int tempSlot = -1;  // registered for removal should a signal end the program
    fs::path target;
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

  // Finds the host entry of a normalized DOS name in a folder; the exact upper-case host name
  // is tried first, so only unusual names need the folder listed.
  static bool FindInFolder(const fs::path& folder, const std::string& dos, Entry& found, int& err) {
    auto foundAs = [&](const std::string& host) {
      struct stat st {};
      if (::stat((folder / host).c_str(), &st) != 0) return false;
      found.host = host;
      found.dos = dos;
      found.attr = S_ISDIR(st.st_mode) ? ATTR_DIRECTORY : 0;
      return true;
    };
    if (FitsDosName(dos)) {
      if (foundAs(dos)) return true;
      if (errno == ENOTDIR) {
        err = ENOTDIR;
        return false;
      }
    }
    std::vector<Entry> entries;
    if (!ListFolder(folder, entries, err)) return false;
    for (Entry& e : entries) {
      if (e.dos == dos) {
        found = std::move(e);
        return true;
      }
    }
    // A name with code page 437 letters was created as UTF-8; find it under that name.
    if (std::string host = HostNameFor(dos); host != dos && foundAs(host)) return true;
    err = ENOENT;
    return false;
  }

  // Resolves a DOS path; 0 or the error number. The last component need not exist.
  int Resolve(std::string_view path, Resolved& r) const {
    char drive = currentDrive;
    if (path.size() >= 2 && path[1] == ':') {
      drive = static_cast<char>(UpperDos(static_cast<unsigned char>(path[0])));
      path.remove_prefix(2);
    }
    if (int e = DriveState(drive)) return e;
    r.drive = drive;
    std::vector<std::string> dirs;
    if (!path.empty() && path.front() == '\\') {
      path.remove_prefix(1);
    } else {
      dirs = currentDirs[static_cast<std::size_t>(Index(drive))];
    }
    std::vector<std::string_view> parts;
    while (!path.empty()) {
      auto sep = path.find('\\');
      parts.push_back(path.substr(0, sep));
      if (sep == std::string_view::npos) break;
      path.remove_prefix(sep + 1);
      if (path.empty()) parts.push_back({});  // trailing "\": a directory
    }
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
      auto dos = NormalizeName(part);
      if (!dos) return ERR_BAD_NAME;
      fs::path folder = HostFolder(drive, dirs);
      Entry found;
      int err = 0;
      if (!FindInFolder(folder, *dos, found, err)) {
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

  int FreeNumber() const {
    int n = 1;
    while (files.count(n)) ++n;
    return n;
  }

  static void Abandon(OpenFile& f) {
    if (f.fd >= 0) ::close(f.fd);
    f.fd = -1;
    if (!f.temp.empty()) ::unlink(f.temp.c_str());
    temporary_files::Unregister(std::exchange(f.tempSlot, -1));
  }

  // Skips the separators after an item: blanks, tabs and LF, then one comma or one CR with the
  // LF after it.
  static void FinishItem(OpenFile& f) {
    SkipLeading(f);
    if (f.pos < f.end && f.data[f.pos] == ',') {
      ++f.pos;
    } else if (f.pos < f.end && f.data[f.pos] == '\r') {
      ++f.pos;
      if (f.pos < f.end && f.data[f.pos] == '\n') ++f.pos;
    }
  }

  static void SkipLeading(OpenFile& f) {
    while (f.pos < f.end &&
           (f.data[f.pos] == ' ' || f.data[f.pos] == '\t' || f.data[f.pos] == '\n'))
      ++f.pos;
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

bool DosFiles::StartIn(const fs::path& hostDirectory) {
  std::error_code ec;
  fs::path target = fs::weakly_canonical(fs::absolute(hostDirectory, ec), ec);
  if (ec) return false;
  char best = 0;
  std::size_t bestDepth = 0;
  std::vector<std::string> bestDirs;
  for (char d = 'A'; d <= 'G'; ++d) {
    if (!impl_->drives[d]) continue;
    std::error_code rc;
    fs::path root = fs::weakly_canonical(fs::absolute(*impl_->drives[d], rc), rc);
    if (rc) continue;
    auto t = target.begin();
    std::size_t depth = 0;
    bool inside = true;
    for (const auto& part : root) {
      if (part.empty()) continue;  // a trailing separator
      if (t == target.end() || *t != part) {
        inside = false;
        break;
      }
      ++t;
      ++depth;
    }
    if (!inside || (best && depth <= bestDepth)) continue;
    best = d;
    bestDepth = depth;
    bestDirs.clear();
    for (; t != target.end(); ++t) {
      if (!t->empty()) bestDirs.push_back(t->string());
    }
  }
  if (!best) return false;
  impl_->currentDrive = best;
  impl_->currentDirs[static_cast<std::size_t>(Impl::Index(best))] = std::move(bestDirs);
  return true;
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
  std::vector<Entry> entries;
  for (const auto& host : dirs) {
    int err = 0;
    std::string dos;
    if (FitsDosName(host)) {
      dos = UpperAscii(host);  // an exact fit keeps its name unless a case twin came first
    }
    if (dos.empty() || dos != host) {
      if (ListFolder(folder, entries, err)) {
        for (const Entry& e : entries) {
          if (e.host == host) dos = e.dos;
        }
      }
    }
    if (dos.empty()) dos = AliasChars(host).substr(0, 8);
    out += "\\" + dos;
    folder /= host;
  }
  return out;
}

bool DosFiles::ChangeDrive(char letter) {
  letter = static_cast<char>(UpperDos(static_cast<unsigned char>(letter)));
  if (int e = impl_->DriveState(letter)) {
    impl_->Report(e);
    return false;
  }
  impl_->currentDrive = letter;
  return true;
}

bool DosFiles::ChangeDirectory(std::string_view dosPath) {
  if (dosPath.empty()) {
    impl_->Report(ERR_PATH_NOT_FOUND);
    return false;
  }
  Impl::Resolved r;
  if (int e = impl_->Resolve(dosPath, r)) {
    impl_->Report(e);
    return false;
  }
  if (!r.exists || !r.isDir) {
    impl_->Report(ERR_PATH_NOT_FOUND);
    return false;
  }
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
  std::vector<Entry> entries;
  int err = 0;
  if (!ListFolder(folder, entries, err)) {
    impl_->Report(err == EACCES || err == EPERM ? ERR_ACCESS : ERR_PATH_NOT_FOUND);
    return out;
  }
  std::string upper;
  for (char c : pattern) upper += static_cast<char>(UpperDos(static_cast<unsigned char>(c)));
  for (Entry& e : entries) {
    if (e.hidden || !MatchPattern(upper, e.dos)) continue;
    out.push_back(DirEntry{std::move(e.dos), e.attr});
  }
  return out;
}

int DosFiles::OpenForReading(std::string_view dosPath) {
  Impl::Resolved r;
  if (int e = impl_->ResolveFile(dosPath, r)) {
    impl_->Report(e);
    return 0;
  }
  fs::path host = r.folder / r.host;
  int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    impl_->Report(ErrorNumberOf(errno));
    return 0;
  }
  Impl::OpenFile f;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      impl_->Report(ErrorNumberOf(err));
      return 0;
    }
    if (n == 0) break;
    f.data.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  f.end = f.data.find(CTRL_Z);
  if (f.end == std::string::npos) f.end = f.data.size();
  int number = impl_->FreeNumber();
  impl_->files.emplace(number, std::move(f));
  return number;
}

int DosFiles::CreateForWriting(std::string_view dosPath) {
  if (faults.create) {
    int e = std::exchange(faults.create, 0);
    impl_->Report(e);
    return 0;
  }
  Impl::Resolved r;
  if (int e = impl_->Resolve(dosPath, r)) {
    impl_->Report(e);
    return 0;
  }
  if (r.isDir || r.isRoot) {
    impl_->Report(ERR_ACCESS);
    return 0;
  }
  fs::path target = r.folder / r.host;
  if (r.exists && ::access(target.c_str(), W_OK) != 0 && errno != ENOENT) {
    impl_->Report(ErrorNumberOf(errno));
    return 0;
  }
  std::string tmpl = (r.folder / ".saldimora-XXXXXX").string();
  int slot = -1;
  int fd = temporary_files::Create(tmpl, O_CLOEXEC, slot);
  if (fd < 0) {
    impl_->Report(ErrorNumberOf(errno, true));
    return 0;
  }
  // The new file gets the permissions a plain create would give it, or those of the old file.
  struct stat st {};
  if (r.exists && ::stat(target.c_str(), &st) == 0) {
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
  int number = impl_->FreeNumber();
  impl_->files.emplace(number, std::move(f));
  return number;
}

int DosFiles::CreateNewForWriting(std::string_view dosPath) {
  Impl::Resolved r;
  if (impl_->Resolve(dosPath, r) == 0 && r.exists) {
    impl_->Report(ERR_FILE_EXISTS);
    return 0;
  }
  const int file = CreateForWriting(dosPath);
  if (file != 0) impl_->files.at(file).keepExisting = true;
  return file;
}

bool DosFiles::Write(int file, std::string_view bytes) {
  Impl::OpenFile* f = impl_->Find(file);
  if (!f || !f->writing) {
    impl_->Report(ERR_BAD_FILE_NUMBER);
    return false;
  }
  if (f->failure) return false;  // reported when it happened; the file is lost anyway
  if (faults.write) {
    if (faults.writesBeforeFault > 0) {
      --faults.writesBeforeFault;
    } else {
      f->failure = std::exchange(faults.write, 0);
      impl_->Report(f->failure);
      return false;
    }
  }
  while (!bytes.empty()) {
    ssize_t n = ::write(f->fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      f->failure = n == 0 ? ERR_DISK_FULL : ErrorNumberOf(errno);
      impl_->Report(f->failure);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool DosFiles::Close(int file) {
  auto it = impl_->files.find(file);
  if (it == impl_->files.end()) {
    impl_->Report(ERR_BAD_FILE_NUMBER);
    return false;
  }
  Impl::OpenFile f = std::move(it->second);
  impl_->files.erase(it);
  if (!f.writing) return true;

  if (f.failure) {  // reported when the write failed
    Impl::Abandon(f);
    return false;
  }
  int failure = 0;
  if (faults.close) failure = std::exchange(faults.close, 0);
  if (!failure && ::fsync(f.fd) != 0) failure = ErrorNumberOf(errno);
  if (!failure) {
    int fd = std::exchange(f.fd, -1);
    if (::close(fd) != 0) failure = ErrorNumberOf(errno);
  }
  if (!failure) {
    failure = f.keepExisting ? PlaceWithoutReplacing(f.temp, f.target) : Place(f.temp, f.target);
  }
  if (failure) {
    Impl::Abandon(f);
    impl_->Report(failure);
    return false;
  }
  temporary_files::Unregister(std::exchange(f.tempSlot, -1));
  // The rename itself is made durable by syncing the folder.
  int dfd = ::open(f.target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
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
  while (stop < f->end && f->data[stop] != '\r' && f->data[stop] != '\n') ++stop;
  line.assign(f->data, f->pos, stop - f->pos);
  f->pos = stop;
  if (f->pos < f->end && f->data[f->pos] == '\r') ++f->pos;
  if (f->pos < f->end && f->data[f->pos] == '\n') ++f->pos;
  return true;
}

bool DosFiles::ReadTextItem(int file, std::string& text) {
  Impl::OpenFile* f = impl_->ReaderBeforeEnd(file);
  if (!f) return false;
  Impl::SkipLeading(*f);
  std::string item;
  if (f->pos < f->end && f->data[f->pos] == '"') {
    std::size_t close = f->data.find('"', f->pos + 1);
    if (close == std::string::npos || close > f->end) close = f->end;
    item.assign(f->data, f->pos + 1, close - f->pos - 1);
    f->pos = std::min(close + 1, f->end);
  } else {
    while (f->pos < f->end && f->data[f->pos] != ',' && f->data[f->pos] != '\r') {
      if (f->data[f->pos] != '\n') item += f->data[f->pos];
      ++f->pos;
    }
  }
  Impl::FinishItem(*f);
  text = std::move(item);
  return true;
}

bool DosFiles::ReadNumberItem(int file, double& value) {
  Impl::OpenFile* f = impl_->ReaderBeforeEnd(file);
  if (!f) return false;
  Impl::SkipLeading(*f);
  std::size_t start = f->pos;
  while (f->pos < f->end) {
    char c = f->data[f->pos];
    if (c == ' ' || c == ',' || c == '\r' || c == '\t' || c == '\n') break;
    ++f->pos;
  }
  double result = LeadingNumber(std::string_view(f->data).substr(start, f->pos - start));
  Impl::FinishItem(*f);
  value = result;
  return true;
}

bool DosFiles::Delete(std::string_view dosPath) {
  if (faults.remove) {
    impl_->Report(std::exchange(faults.remove, 0));
    return false;
  }
  Impl::Resolved r;
  if (int e = impl_->ResolveFile(dosPath, r)) {
    impl_->Report(e);
    return false;
  }
  if (::unlink((r.folder / r.host).c_str()) != 0) {
    impl_->Report(ErrorNumberOf(errno));
    return false;
  }
  return true;
}

std::optional<fs::path> DosFiles::HostPathOf(std::string_view dosPath) const {
  Impl::Resolved r;
  if (impl_->Resolve(dosPath, r) != 0) return std::nullopt;
  if (r.isRoot) return r.folder;
  return r.folder / r.host;
}

DriveMap DrivesFromEnvironment(const std::vector<std::pair<char, fs::path>>& options) {
  DriveMap map;
  bool any = false;
  for (char d = 'A'; d <= 'G'; ++d) {
    std::string name = std::string("SALDIMORA_DRIVE_") + d;
    if (const char* value = std::getenv(name.c_str()); value && *value) {
      map[d] = fs::path(value);
      any = true;
    }
  }
  for (const auto& [letter, dir] : options) {
    char d = static_cast<char>(UpperDos(static_cast<unsigned char>(letter)));
    if (d < 'A' || d > 'G') continue;
    map[d] = dir;
    any = true;
  }
  if (!any) map['C'] = fs::path("/");
  return map;
}
