// A settings file the user writes by hand for a command (DATEV.INI), named by its host path and
// read whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "files/file_result.h"

enum class SettingsFileProblem { Missing, NotAFile, TooLarge, Unreadable };

// The file's bytes: a plain file (links followed) of at most maxBytes, read without waiting.
FileResult<std::string, SettingsFileProblem> ReadSettingsFile(const std::filesystem::path& path,
                                                              std::uintmax_t maxBytes);
