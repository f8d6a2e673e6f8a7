// The lock file the program keeps beside every log it appended to (a month's, the account
// chain): a hidden file that stays in
// the folder on purpose, which the checks for left-over temporary files pass over.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/dos/log_file.h"

inline bool IsLogLockFile(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  constexpr std::string_view END = ".lock";
  if (name.size() <= 1 + END.size() || name.front() != '.' || !name.ends_with(END)) return false;
  const std::filesystem::path log =
      path.parent_path() / name.substr(1, name.size() - 1 - END.size());
  return (log.extension() == ".LOG" || log.extension() == ".log" ||
          log.filename() == "KASSE.KETTE") &&
         host_files::LockPathOf(log) == path;
}
