#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/dos_names.h"
#include "platform/error_numbers.h"
#include "platform/temporary_files.h"
#include "platform/text_items.h"

namespace fs = std::filesystem;

namespace {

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

// What a folder, pipe, device or socket in place of a file gets: DOS answers an open of a
// device or folder as a file with its access error, and the program must never wait on a pipe or
// device. A file too large to be anything the program wrote gets the same answer: it is no file
// the program can use, and keeping part of it would be worse than keeping none.
constexpr int ERR_NOT_A_PLAIN_FILE = ERR_ACCESS;

// Reads a whole plain file without ever waiting on it, bounded; 0 or the error number (data
// then empty).
int ReadPlainFile(const fs::path& path, std::string& data) {
  data.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  // A socket, or a device without a driver, cannot even be opened.
  if (fd < 0) return errno == ENXIO ? ERR_NOT_A_PLAIN_FILE : ErrorNumberOf(errno);
  int failure = 0;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    failure = ErrorNumberOf(errno);
  } else if (!S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(DosFiles::MAX_READ_BYTES)) {
    failure = ERR_NOT_A_PLAIN_FILE;
  } else {
    data.reserve(static_cast<std::size_t>(st.st_size));
  }
  char buffer[65536];
  while (!failure) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failure = ErrorNumberOf(errno);
    } else if (n == 0) {
      break;
    } else if (data.size() + static_cast<std::size_t>(n) > DosFiles::MAX_READ_BYTES) {
      failure = ERR_NOT_A_PLAIN_FILE;  // it grew while being read
    } else {
      data.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  if (failure) std::string().swap(data);
  return failure;
}

// The file a host path finally names, its symbolic links followed; it need not exist. 0 or
// the errno of a link that cannot be read or of a loop.
int FollowLinks(fs::path& path) {
  constexpr int MAX_LINKS = 40;  // the kernel's own limit
  for (int hops = 0; hops < MAX_LINKS; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    std::error_code ec;
    fs::path next = fs::read_symlink(path, ec);
    if (ec) return ec.value();
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return ELOOP;
}

// NAME.BAK beside a file: its name without the extension, ".bak" for a name in lower case.
fs::path BackupPathOf(const fs::path& file) {
  std::string name = file.filename().string();
  bool lower = std::any_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; }) &&
               std::none_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  return file.parent_path() / (file.stem().string() + (lower ? ".bak" : ".BAK"));
}

// Writes all bytes to a descriptor; 0 or the error number.
int WriteAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0 ? ERR_DISK_FULL : ErrorNumberOf(errno);
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

// Keeps the content of file as backup: copied into a temporary file beside the backup, synced,
// then renamed over it, so that a failure leaves the previous backup as it was. 0 or the error
// number; nothing to keep when the file has gone.
int KeepBackup(const fs::path& file, const fs::path& backup) {
  int in = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (in < 0) return errno == ENOENT ? 0 : ErrorNumberOf(errno);
  struct stat st {};
  if (int failure = ::fstat(in, &st) != 0  ? ErrorNumberOf(errno)
                    : !S_ISREG(st.st_mode) ? ERR_NOT_A_PLAIN_FILE
                                           : 0) {
    ::close(in);
    return failure;
  }
  std::string temp = (backup.parent_path() / ".saldimora-XXXXXX").string();
  int slot = -1;
  int out = temporary_files::Create(temp, O_CLOEXEC, slot);
  if (out < 0) {
    int failure = ErrorNumberOf(errno, true);
    ::close(in);
    return failure;
  }
  ::fchmod(out, st.st_mode & 07777);
  int failure = 0;
  char buffer[65536];
  while (!failure) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) failure = ErrorNumberOf(errno);
      break;
    }
    failure = WriteAll(out, buffer, static_cast<std::size_t>(n));
  }
  ::close(in);
  if (!failure && ::fsync(out) != 0) failure = ErrorNumberOf(errno);
  if (::close(out) != 0 && !failure) failure = ErrorNumberOf(errno);
  if (!failure && ::rename(temp.c_str(), backup.c_str()) != 0) failure = ErrorNumberOf(errno);
  if (failure) ::unlink(temp.c_str());
  temporary_files::Unregister(slot);
  return failure;
}

// One host entry found for a DOS name.
struct Entry {
  std::string host;
  std::string dos;
  std::uint8_t attr = 0;
};

// Whether a listed entry is a directory. The type comes with the listing; only links and file
// systems that do not report it need a stat. Files are not stat'ed for a read-only bit: nothing
// in the program uses it, and a stat per entry would make a crowded folder list several times
// slower.
std::uint8_t AttrOf(int dfd, const dirent* e) {
  bool isDir = e->d_type == DT_DIR;
  if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
    struct stat st {};
    if (::fstatat(dfd, e->d_name, &st, 0) == 0) isDir = S_ISDIR(st.st_mode);
  }
  return isDir ? ATTR_DIRECTORY : 0;
}

// One readdir pass over a host folder: visit(dfd, entry) for every entry but "." and "..".
// False with err set when the folder cannot be read.
template <typename Visit>
bool EachEntry(const fs::path& dir, int& err, Visit visit) {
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
  while (const dirent* e = ::readdir(d)) {
    const char* name = e->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    visit(dfd, e);
  }
  ::closedir(d);
  return true;
}

// The first eight bytes of a name as one number, so that most comparisons of a sort are one
// integer comparison (names hold no NUL: a shorter name padded with zeros sorts first, as it
// does byte by byte).
std::uint64_t SortPrefix(std::string_view name) {
  std::uint64_t prefix = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    prefix <<= 8;
    if (i < name.size()) prefix |= static_cast<unsigned char>(name[i]);
  }
  return prefix;
}

// The DOS view of one host folder: every entry but "." and "..", sorted by host name, each
// with its DOS name (a ~N alias for a host name that does not fit). The host names sit in one
// block, so that a crowded folder costs a few allocations, not a few per entry.
struct Listing {
  struct Item {
    std::uint64_t prefix;  // SortPrefix of the host name
    std::uint32_t offset;  // of the host name in hostNames
    std::uint16_t length;
    std::uint8_t attr;
  };
  std::string hostNames;
  std::vector<Item> items;
  std::vector<std::string> dos;
  // Room for the work of a listing, kept with it so that the next one reuses it.
  std::vector<Item> spare;
  std::vector<std::string_view> hostViews;

  std::size_t Size() const { return items.size(); }
  std::string_view Host(std::size_t i) const {
    return {hostNames.data() + items[i].offset, items[i].length};
  }
  bool Hidden(std::size_t i) const { return hostNames[items[i].offset] == '.'; }
  // The index of a host name, or Size() when it is not there.
  std::size_t IndexOf(std::string_view host) const {
    auto it = std::lower_bound(
        items.begin(), items.end(), host, [this](const Item& item, std::string_view h) {
          return std::string_view(hostNames.data() + item.offset, item.length) < h;
        });
    std::size_t i = static_cast<std::size_t>(it - items.begin());
    return i < Size() && Host(i) == host ? i : Size();
  }
};

// Puts a listing in host-name order: a radix sort over the first eight bytes of each name
// (passes over a byte that all names share are skipped), then the rare runs of names that
// share those eight bytes sorted by the whole name. A crowded folder sorts in a fraction of
// the time a comparison sort takes.
void SortByHostName(Listing& listing) {
  std::vector<Listing::Item>& items = listing.items;
  std::vector<Listing::Item>& spare = listing.spare;
  spare.resize(items.size());
  for (int shift = 0; shift < 64; shift += 8) {
    std::array<std::size_t, 257> start{};
    for (const Listing::Item& item : items) ++start[((item.prefix >> shift) & 0xFF) + 1];
    if (std::find(start.begin(), start.end(), items.size()) != start.end()) continue;
    for (std::size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
    for (const Listing::Item& item : items) spare[start[(item.prefix >> shift) & 0xFF]++] = item;
    items.swap(spare);
  }
  const std::string& names = listing.hostNames;
  auto byName = [&names](const Listing::Item& a, const Listing::Item& b) {
    return std::string_view(names.data() + a.offset, a.length) <
           std::string_view(names.data() + b.offset, b.length);
  };
  for (std::size_t i = 0; i < items.size();) {
    std::size_t j = i + 1;
    while (j < items.size() && items[j].prefix == items[i].prefix) ++j;
    if (j - i > 1)
      std::sort(items.begin() + static_cast<std::ptrdiff_t>(i),
                items.begin() + static_cast<std::ptrdiff_t>(j), byName);
    i = j;
  }
}

// Reads a folder into a listing (its room reused): one pass over it.
bool ListFolder(const fs::path& dir, Listing& listing, int& err) {
  listing.hostNames.clear();
  listing.items.clear();
  bool read = EachEntry(dir, err, [&](int dfd, const dirent* e) {
    std::string_view name = e->d_name;
    listing.items.push_back({SortPrefix(name), static_cast<std::uint32_t>(listing.hostNames.size()),
                             static_cast<std::uint16_t>(name.size()), AttrOf(dfd, e)});
    listing.hostNames += name;
  });
  if (!read) return false;
  SortByHostName(listing);
  listing.hostViews.resize(listing.Size());
  for (std::size_t i = 0; i < listing.Size(); ++i) listing.hostViews[i] = listing.Host(i);
  DosNamesOf(listing.hostViews, listing.dos);
  return true;
}

// Finds the host entry of a DOS name that no alias can have (aliases carry a "~"): among the
// host names that fit and upper-case to it, the first in host-name order holds it. One pass
// over the folder without a sort; ENOENT in err when there is none.
bool FindFittingEntry(const fs::path& dir, const std::string& dos, Entry& found, int& err) {
  bool any = false;
  // Most names differ in their first byte already: a capital matches itself or its small
  // letter, an accented letter only a UTF-8 sequence. Told without a call, since a crowded
  // folder asks once per entry.
  const auto first = static_cast<unsigned char>(dos.front());
  const bool accented = first >= 0x80;
  const unsigned char small = first >= 'A' && first <= 'Z' ? first - 'A' + 'a' : first;
  bool read = EachEntry(dir, err, [&](int dfd, const dirent* e) {
    auto c = static_cast<unsigned char>(e->d_name[0]);
    if (accented ? c < 0x80 : c != first && c != small) return;
    std::string_view host = e->d_name;
    if (any && found.host <= host) return;
    auto fit = FittingDosName(host);
    if (!fit || *fit != dos) return;
    found.host = host;
    found.dos = dos;
    found.attr = AttrOf(dfd, e);
    any = true;
  });
  if (!read) return false;
  if (!any) err = ENOENT;
  return any;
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
  FileFaultSeam* faults = nullptr;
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

  // Each readdir pass over a folder, counted for the tests of crowded folders.
  mutable int folderReads = 0;
  // The listing of a folder, read afresh into room kept from the last one; nullptr with err
  // set when the folder cannot be read. Valid until the next listing.
  mutable Listing listing;
  Listing* List(const fs::path& folder, int& err) const {
    ++folderReads;
    return ListFolder(folder, listing, err) ? &listing : nullptr;
  }

  // Finds the host entry of a normalized DOS name in a folder. The host name that holds it
  // in capitals is looked at first, so a name as the program writes it needs no listing; a
  // missing one needs one pass (another case, an alias).
  bool FindInFolder(const fs::path& folder, const std::string& dos, Entry& found, int& err) const {
    std::string host = HostNameFor(dos);
    struct stat st {};
    if (::stat((folder / host).c_str(), &st) == 0) {
      found.host = std::move(host);
      found.dos = dos;
      found.attr = S_ISDIR(st.st_mode) ? ATTR_DIRECTORY : 0;
      return true;
    }
    if (errno == ENOTDIR) {
      err = ENOTDIR;
      return false;
    }
    if (dos.find('~') == std::string::npos) {
      ++folderReads;
      return FindFittingEntry(folder, dos, found, err);
    }
    if (TakeJustNamed(folder, dos, found)) return true;
    const Listing* listed = List(folder, err);
    if (!listed) return false;
    for (std::size_t i = 0; i < listed->Size(); ++i) {
      if (listed->dos[i] == dos) {
        found.host = listed->Host(i);
        found.dos = dos;
        found.attr = listed->items[i].attr;
        return true;
      }
    }
    err = ENOENT;
    return false;
  }

  // The aliases the last DosPathOf gave, with their host entries: the lookups that follow at
  // once (opening the path just named) take them without listing the folders again. Each is
  // taken once; a lookup of another alias, a listing of the current directory or the next
  // DosPathOf drops them all.
  struct Named {
    fs::path folder;
    Entry entry;
  };
  mutable std::vector<Named> justNamed;
  bool TakeJustNamed(const fs::path& folder, const std::string& dos, Entry& found) const {
    auto it = std::find_if(justNamed.begin(), justNamed.end(), [&](const Named& n) {
      return n.entry.dos == dos && n.folder == folder;
    });
    struct stat st {};
    if (it == justNamed.end() || ::lstat((folder / it->entry.host).c_str(), &st) != 0) {
      justNamed.clear();
      return false;
    }
    found = std::move(it->entry);
    justNamed.erase(it);
    return true;
  }

  // The DOS name of an existing host entry of a folder: a name in capitals that fits is its
  // own without a listing, any other takes one. An alias is kept for the lookup that follows
  // when asked to.
  std::optional<std::string> DosNameIn(const fs::path& folder, const std::string& host,
                                       bool keepAlias = false) const {
    if (HoldsItsDosName(host)) return FittingDosName(host);
    int err = 0;
    const Listing* listed = List(folder, err);
    if (!listed) return std::nullopt;
    std::size_t i = listed->IndexOf(host);
    if (i == listed->Size()) return std::nullopt;
    if (keepAlias && listed->dos[i].find('~') != std::string::npos)
      justNamed.push_back({folder, Entry{host, listed->dos[i], listed->items[i].attr}});
    return listed->dos[i];
  }

  // The drive whose folder holds a canonical host path most closely, with the host names from
  // its folder down to the path.
  bool Locate(const fs::path& target, char& drive, std::vector<std::string>& dirs) const {
    char best = 0;
    std::size_t bestDepth = 0;
    for (char d = 'A'; d <= 'G'; ++d) {
      if (!drives[d]) continue;
      std::error_code rc;
      fs::path root = fs::weakly_canonical(fs::absolute(*drives[d], rc), rc);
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
      dirs.clear();
      for (; t != target.end(); ++t) {
        if (!t->empty()) dirs.push_back(t->string());
      }
    }
    drive = best;
    return best != 0;
  }

  // Resolves a DOS path; 0 or the error number. The last component need not exist.
  int Resolve(std::string_view path, Resolved& r) const {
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
  if (!impl_->Locate(target, drive, dirs)) return false;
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
  if (!impl_->Locate(target, drive, dirs)) return std::nullopt;
  std::string out = std::string(1, drive) + ":";
  if (dirs.empty()) return out + "\\";
  fs::path folder = *impl_->drives[drive];
  impl_->justNamed.clear();
  for (const std::string& host : dirs) {
    auto dos = impl_->DosNameIn(folder, host, true);
    if (!dos) return std::nullopt;
    out += '\\';
    out += *dos;
    folder /= host;
  }
  return out;
}

int DosFiles::FolderReads() const {
  return impl_->folderReads;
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
    std::optional<std::string> dos = impl_->DosNameIn(folder, host);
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
  impl_->justNamed.clear();
  int err = 0;
  const Listing* listed = impl_->List(folder, err);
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

int DosFiles::OpenForReading(std::string_view dosPath) {
  Impl::Resolved r;
  if (int e = impl_->ResolveFile(dosPath, r)) return impl_->NoFile(e);
  Impl::OpenFile f;
  if (int e = ReadPlainFile(r.folder / r.host, f.data)) return impl_->NoFile(e);
  // Nothing after a 0x1A byte is read.
  if (std::size_t stop = f.data.find(CTRL_Z); stop != std::string::npos) f.data.resize(stop);
  f.data = WithCrLineEnds(std::move(f.data));
  f.end = f.data.size();
  int number = impl_->FreeNumber();
  impl_->files.emplace(number, std::move(f));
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
  std::string tmpl = (target.parent_path() / ".saldimora-XXXXXX").string();
  int slot = -1;
  int fd = temporary_files::Create(tmpl, O_CLOEXEC, slot);
  if (fd < 0) return impl_->NoFile(ErrorNumberOf(errno, true));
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
  if (int e = impl_->faults ? impl_->faults->OnWrite() : 0) {
    f->failure = e;
    impl_->Report(f->failure);
    return false;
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
  if (it == impl_->files.end()) return impl_->Failed(ERR_BAD_FILE_NUMBER);
  Impl::OpenFile f = std::move(it->second);
  impl_->files.erase(it);
  if (!f.writing) return true;

  if (f.failure) {  // reported when the write failed
    Impl::Abandon(f);
    return false;
  }
  int failure = impl_->faults ? impl_->faults->OnClose() : 0;
  if (!failure && ::fsync(f.fd) != 0) failure = ErrorNumberOf(errno);
  if (!failure) {
    int fd = std::exchange(f.fd, -1);
    if (::close(fd) != 0) failure = ErrorNumberOf(errno);
  }
  if (!failure && !f.backup.empty()) failure = KeepBackup(f.target, f.backup);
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

bool DosFiles::Delete(std::string_view dosPath) {
  if (int e = impl_->faults ? impl_->faults->OnDelete() : 0) return impl_->Failed(e);
  Impl::Resolved r;
  if (int e = impl_->ResolveFile(dosPath, r)) return impl_->Failed(e);
  if (::unlink((r.folder / r.host).c_str()) != 0) return impl_->Failed(ErrorNumberOf(errno));
  return true;
}

std::optional<fs::path> DosFiles::HostPathOf(std::string_view dosPath) const {
  Impl::Resolved r;
  if (impl_->Resolve(dosPath, r) != 0) return std::nullopt;
  if (r.isRoot) return r.folder;
  return r.folder / r.host;
}

DriveMap BuildDriveMap(const std::vector<DriveSetting>& environment,
                       const std::vector<DriveSetting>& options) {
  DriveMap map;
  bool any = false;
  for (const auto* settings : {&environment, &options}) {
    for (const auto& [letter, dir] : *settings) {
      char d = static_cast<char>(UpperDos(static_cast<unsigned char>(letter)));
      if (d < 'A' || d > 'G') continue;
      map[d] = dir;
      any = true;
    }
  }
  if (!any) map['C'] = fs::path("/");
  return map;
}
