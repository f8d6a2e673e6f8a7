// The DOS view of host folders: one readdir pass gives every entry of a folder with its DOS
// name (a stable ~N alias for a host name that does not fit), and FolderCache finds the host
// entry of a DOS name with as few passes as the name needs, keeping the aliases it has just
// named for the lookup that follows.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct AliasNeighbourhood;

// One host entry found for a DOS name.
struct Entry {
  std::string host;
  std::string dos;
  std::uint8_t attr = 0;
};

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

// Reads a folder into a listing (its room reused): one pass over it. False with err set when
// the folder cannot be read.
bool ListFolder(const std::filesystem::path& dir, Listing& listing, int& err);
// Reads of a folder only the entries whose names can have a say in the aliases of a
// neighbourhood (one pass), sorted, each with its DOS name. told is false when these cannot
// be told apart from the rest (the listing is then of no use, the caller lists the folder).
bool ListNear(const std::filesystem::path& dir, const AliasNeighbourhood& near, Listing& listing,
              bool& told, int& err);
// Finds the host entry of a DOS name that no alias can have (aliases carry a "~"): among the
// host names that fit and upper-case to it, the first in host-name order holds it. One pass
// over the folder without a sort; ENOENT in err when there is none.
bool FindFittingEntry(const std::filesystem::path& dir, const std::string& dos, Entry& found,
                      int& err);

// The folder passes of one DosFiles: each lookup of a DOS name takes as few as the name needs,
// and the listing room is kept from one pass to the next.
class FolderCache {
 public:
  // The listing of a folder, read afresh into the kept room; nullptr with err set when the
  // folder cannot be read. Valid until the next listing.
  const Listing* List(const std::filesystem::path& folder, int& err);
  // Finds the host entry of a normalized DOS name in a folder. The host name that holds it
  // in capitals is looked at first, so a name as the program writes it needs no listing; a
  // missing one needs one pass (another case, an alias). With keep, what a pass found is
  // kept for the lookup that follows (a command asks for a path, then opens it).
  bool FindInFolder(const std::filesystem::path& folder, const std::string& dos, Entry& found,
                    int& err, bool keep = false);
  // The DOS name of an existing host entry of a folder: a name in capitals that fits is its
  // own without a listing, any other takes one. A DOS name other than the host's own (an
  // alias, another case) is kept for the lookup that follows when asked to.
  std::optional<std::string> DosNameIn(const std::filesystem::path& folder, const std::string& host,
                                       bool keepAlias = false);
  // Drops the aliases kept for the lookup that follows.
  void ForgetNamed() { justNamed_.clear(); }
  // With reuse, a folder that a lookup needs a listing of is listed whole, and the listings of
  // the last few folders serve the lookups that follow (FindInFolder, DosNameIn; List always
  // reads afresh), each only while its folder's stamp is the one it was listed under. A
  // command over many files in few folders then lists each folder once.
  void ReuseListings(bool reuse);
  // Passes over host folders made so far.
  int FolderReads() const { return folderReads_; }

 private:
  enum class Kept { NOTHING, FOUND, MISSING };
  Kept TakeJustNamed(const std::filesystem::path& folder, const std::string& dos, Entry& found);
  void KeepNamed(const std::filesystem::path& folder, Entry entry, bool missing);
  // The entries near a wanted name, with their DOS names: one pass, or the whole listing
  // after it where the names near cannot be told apart.
  const Listing* Near(const std::filesystem::path& folder, const AliasNeighbourhood& near,
                      int& err);

  // A whole listing kept for reuse, with the stamp its folder had before it was read and, made
  // when first asked, the index of its entries by DOS name.
  struct KeptListing {
    std::filesystem::path folder;
    struct stat stamp {};
    bool trusted = false;  // the stamp tells every later change (see KeepListing)
    Listing listing;
    std::unordered_map<std::string_view, std::size_t> byDos;
  };
  static constexpr std::size_t MAX_KEPT_LISTINGS = 4;
  // The kept listing of a folder that still holds, or the folder listed whole now (and kept
  // when its stamp can be trusted); nullptr with err set when it cannot be read.
  KeptListing* WholeListing(const std::filesystem::path& folder, int& err);

  int folderReads_ = 0;
  Listing listing_;
  bool reuse_ = false;
  std::vector<KeptListing> kept_;  // the most recently used last
  // The names the last DosPathOf gave or the last pass asked to keep found, with their host
  // entries: the lookups that follow at once (opening the path just named or just looked up) take
  // them without reading the folders again. Each is taken once, and only while its host entry is
  // there; a lookup of another name that needs a pass, a listing of the current directory or
  // the next DosPathOf drops them all.
  // A lookup that found nothing keeps that too (missing), with the folder's stamp: the open
  // that follows a look-up of a missing name reads no folder as long as the folder is unchanged.
  struct Named {
    std::filesystem::path folder;
    Entry entry;
    bool missing = false;
    struct stat stamp {};
  };
  std::vector<Named> justNamed_;
};
