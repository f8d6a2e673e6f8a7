#include "platform/dos/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>

#include "platform/dos/alias_neighbours.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_names.h"

namespace fs = std::filesystem;

namespace {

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

// Reads into a listing (its room reused) the entries of a folder whose names take, in one
// pass, and puts them in host-name order.
template <typename Take>
bool ReadSorted(const fs::path& dir, Listing& listing, int& err, Take take) {
  listing.hostNames.clear();
  listing.items.clear();
  bool read = EachEntry(dir, err, [&](int dfd, const dirent* e) {
    std::string_view name = e->d_name;
    if (!take(name)) return;
    listing.items.push_back({SortPrefix(name), static_cast<std::uint32_t>(listing.hostNames.size()),
                             static_cast<std::uint16_t>(name.size()), AttrOf(dfd, e)});
    listing.hostNames += name;
  });
  if (!read) return false;
  SortByHostName(listing);
  listing.hostViews.resize(listing.Size());
  for (std::size_t i = 0; i < listing.Size(); ++i) listing.hostViews[i] = listing.Host(i);
  return true;
}

}  // namespace

bool ListFolder(const fs::path& dir, Listing& listing, int& err) {
  if (!ReadSorted(dir, listing, err, [](std::string_view) { return true; })) return false;
  DosNamesOf(listing.hostViews, listing.dos);
  return true;
}

bool ListNear(const fs::path& dir, const AliasNeighbourhood& near, Listing& listing, bool& told,
              int& err) {
  auto mayBeNear = [&near](std::string_view name) { return MayBeNear(name, near); };
  if (!ReadSorted(dir, listing, err, mayBeNear)) return false;
  std::vector<std::size_t> chosen;
  told = DosNamesNear(listing.hostViews, near, chosen, listing.dos);
  if (!told) return true;
  // Only the names told stay, still in host-name order.
  for (std::size_t j = 0; j < chosen.size(); ++j) listing.items[j] = listing.items[chosen[j]];
  listing.items.resize(chosen.size());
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

namespace {

// What tells whether a folder has gained or lost an entry since: its modification and change
// times (both move with every entry created, renamed or removed) and its inode.
bool FolderStamp(const fs::path& folder, struct stat& st) {
  return ::stat(folder.c_str(), &st) == 0;
}

bool SameStamp(const struct stat& a, const struct stat& b) {
  return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
         a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Whether a stamp taken at the moment `since` tells every later change of its folder. The file
// system stamps a change with a coarse clock (a few milliseconds, whole seconds on some), so a
// change in the same tick as the last one before the stamp could leave it as it was; a folder
// changed that recently is listed again for the next lookup.
bool SettledBefore(const struct stat& st, const timespec& since) {
  const bool wholeSeconds = st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0;
  const std::int64_t margin = wholeSeconds ? 2'000'000'000 : 50'000'000;
  auto ns = [](const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
  };
  const std::int64_t limit = ns(since) - margin;
  return ns(st.st_mtim) < limit && ns(st.st_ctim) < limit;
}

}  // namespace

void FolderCache::ReuseListings(bool reuse) {
  reuse_ = reuse;
  if (!reuse) kept_.clear();
}

FolderCache::KeptListing* FolderCache::WholeListing(const fs::path& folder, int& err) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  struct stat st {};
  if (!FolderStamp(folder, st)) {
    err = errno;
    return nullptr;
  }
  auto it = std::find_if(kept_.begin(), kept_.end(),
                         [&](const KeptListing& k) { return k.folder == folder; });
  if (it != kept_.end() && it->trusted && SameStamp(st, it->stamp)) {
    std::rotate(it, it + 1, kept_.end());
    return &kept_.back();
  }
  if (it == kept_.end()) {
    if (kept_.size() < MAX_KEPT_LISTINGS) {
      kept_.emplace_back();
      it = kept_.end() - 1;
    } else {
      it = kept_.begin();  // the least recently used gives its room
    }
  }
  std::rotate(it, it + 1, kept_.end());
  KeptListing& whole = kept_.back();
  whole.folder = folder;
  whole.stamp = st;
  whole.byDos.clear();
  ++folderReads_;
  if (!ListFolder(folder, whole.listing, err)) {
    kept_.pop_back();
    return nullptr;
  }
  whole.trusted = SettledBefore(st, now);
  return &whole;
}

const Listing* FolderCache::List(const fs::path& folder, int& err) {
  ++folderReads_;
  return ListFolder(folder, listing_, err) ? &listing_ : nullptr;
}

bool FolderCache::FindInFolder(const fs::path& folder, const std::string& dos, Entry& found,
                               int& err, bool keep) {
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
  switch (TakeJustNamed(folder, dos, found)) {
    case Kept::FOUND:
      return true;
    case Kept::MISSING:
      err = ENOENT;
      return false;
    case Kept::NOTHING:
      break;
  }
  bool any = false;
  if (reuse_) {
    KeptListing* whole = WholeListing(folder, err);
    if (!whole) return false;
    const Listing& listed = whole->listing;
    if (whole->byDos.empty()) {
      whole->byDos.reserve(listed.Size());
      for (std::size_t i = 0; i < listed.Size(); ++i) whole->byDos.emplace(listed.dos[i], i);
    }
    if (auto at = whole->byDos.find(dos); at != whole->byDos.end()) {
      found.host = listed.Host(at->second);
      found.dos = dos;
      found.attr = listed.items[at->second].attr;
      any = true;
    } else {
      err = ENOENT;
    }
  } else if (dos.find('~') == std::string::npos) {
    ++folderReads_;
    any = FindFittingEntry(folder, dos, found, err);
  } else if (const Listing* listed = Near(folder, NeighbourhoodOfDosName(dos), err)) {
    for (std::size_t i = 0; i < listed->Size() && !any; ++i) {
      if (listed->dos[i] != dos) continue;
      found.host = listed->Host(i);
      found.dos = dos;
      found.attr = listed->items[i].attr;
      any = true;
    }
    if (!any) err = ENOENT;
  }
  if (keep && (any || err == ENOENT)) KeepNamed(folder, any ? found : Entry{{}, dos, 0}, !any);
  return any;
}

const Listing* FolderCache::Near(const fs::path& folder, const AliasNeighbourhood& near, int& err) {
  ++folderReads_;
  bool told = false;
  if (!ListNear(folder, near, listing_, told, err)) return nullptr;
  return told ? &listing_ : List(folder, err);
}

void FolderCache::KeepNamed(const fs::path& folder, Entry entry, bool missing) {
  Named named{folder, std::move(entry), missing, {}};
  if (missing && !FolderStamp(folder, named.stamp)) return;
  justNamed_.push_back(std::move(named));
}

FolderCache::Kept FolderCache::TakeJustNamed(const fs::path& folder, const std::string& dos,
                                             Entry& found) {
  auto it = std::find_if(justNamed_.begin(), justNamed_.end(),
                         [&](const Named& n) { return n.entry.dos == dos && n.folder == folder; });
  struct stat st {};
  // A name found must still be there; a name missing is still missing only while the folder
  // has not changed since.
  bool holds = it != justNamed_.end() &&
               (it->missing ? FolderStamp(folder, st) && SameStamp(st, it->stamp)
                            : ::lstat((folder / it->entry.host).c_str(), &st) == 0);
  if (!holds) {
    justNamed_.clear();
    return Kept::NOTHING;
  }
  Kept kept = it->missing ? Kept::MISSING : Kept::FOUND;
  if (kept == Kept::FOUND) found = std::move(it->entry);
  justNamed_.erase(it);
  return kept;
}

std::optional<std::string> FolderCache::DosNameIn(const fs::path& folder, const std::string& host,
                                                  bool keepAlias) {
  if (HoldsItsDosName(host)) return FittingDosName(host);
  int err = 0;
  const Listing* listed = nullptr;
  if (!reuse_) {
    listed = Near(folder, NeighbourhoodOfHost(host), err);
  } else if (const KeptListing* whole = WholeListing(folder, err)) {
    listed = &whole->listing;
  }
  if (!listed) return std::nullopt;
  std::size_t i = listed->IndexOf(host);
  if (i == listed->Size()) return std::nullopt;
  if (keepAlias && listed->dos[i] != host)
    KeepNamed(folder, Entry{host, listed->dos[i], listed->items[i].attr}, false);
  return listed->dos[i];
}
