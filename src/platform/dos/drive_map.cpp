#include "platform/dos/dos_files.h"
#include "platform/dos/dos_names.h"

namespace fs = std::filesystem;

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
