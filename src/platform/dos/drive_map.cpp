/*
 * Ties the drive letters A to G to host folders: the map is filled from settings, and a host path
 * is turned back into a drive and the parts below its folder.
 */
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_names.h"

namespace fs = std::filesystem;

bool DriveMap::Locate(const fs::path& target, char& drive, std::vector<std::string>& dirs) const {
  char best = 0;
  std::size_t bestDepth = 0;
  for (char d = 'A'; d <= 'G'; ++d) {
    const std::optional<fs::path>& folder = (*this)[d];
    if (!folder) continue;
    std::error_code rc;
    fs::path root = fs::weakly_canonical(fs::absolute(*folder, rc), rc);
    if (rc) continue;
    auto t = target.begin();
    std::size_t depth = 0;
    bool inside = true;
    for (const auto& part : root) {
      if (part.empty()) continue;  // a trailing separator
      // Compared part by part, so "/data" does not hold "/database"; the target is not resolved
      // here, unlike the root.
      if (t == target.end() || *t != part) {
        inside = false;
        break;
      }
      ++t;
      ++depth;
    }
    // The deepest folder wins, the earlier letter on a tie: with C at "/" and D at "/data",
    // "/data/x" gives D and "x".
    if (!inside || (best && depth <= bestDepth)) continue;
    best = d;
    bestDepth = depth;
    dirs.clear();
    for (; t != target.end(); ++t) {
      if (!t->empty()) dirs.push_back(t->string());
    }
  }
  // Without a match drive becomes 0 and dirs keeps what it held.
  drive = best;
  return best != 0;
}

DriveMap BuildDriveMap(const std::vector<DriveSetting>& environment,
                       const std::vector<DriveSetting>& options) {
  DriveMap map;
  bool any = false;
  // Options come second, so they replace an environment setting for the same letter.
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
