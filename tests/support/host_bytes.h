// The bytes of a host file as they lie on disk, for tests that look behind the program.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Empty when the file cannot be read.
inline std::string HostBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
