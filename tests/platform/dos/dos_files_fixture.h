// The fixture of the DosFiles tests: drives C: and D: on two fresh host folders, the errors
// reported, file faults to arm and the host files read and written directly.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_files.h"
#include "support/file_faults.h"

namespace fs = std::filesystem;

class DosFilesTest : public ::testing::Test {
 protected:
  DosFilesTest() {
    std::random_device rd;
    root = fs::temp_directory_path() /
           ("saldimora-dos-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(root / "c");
    fs::create_directories(root / "d");
  }
  ~DosFilesTest() override {
    std::error_code ec;
    for (auto& e : fs::recursive_directory_iterator(root, ec)) {
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(root, ec);
  }

  // Drive C: is root/c, D: is root/d; C: current at its root.
  DosFiles& Files() {
    if (!files) {
      DriveMap drives;
      drives['C'] = root / "c";
      drives['D'] = root / "d";
      files = std::make_unique<DosFiles>(drives);
      files->SetErrorHandler([this](int n) { errors.push_back(n); });
      files->StartIn(root / "c");
      files->SetFaultSeam(&faults);
    }
    return *files;
  }

  void Host(const std::string& relative, std::string_view bytes) {
    fs::path p = root / relative;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string HostText(const std::string& relative) {
    std::ifstream in(root / relative, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Host names in a folder, dot-files included.
  std::vector<std::string> HostNames(const std::string& relative) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(root / relative)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Whole content of a DOS file read line by line, or "<error N>".
  std::string ReadAll(std::string_view dosPath) {
    errors.clear();
    int f = Files().OpenForReading(dosPath);
    if (f == 0) return "<error " + std::to_string(errors.empty() ? 0 : errors.back()) + ">";
    std::string all, line;
    while (!Files().AtEnd(f) && Files().ReadLine(f, line)) all += line + "|";
    Files().Close(f);
    return all;
  }
  std::vector<std::string> Names(std::string_view pattern = "*.*") {
    std::vector<std::string> out;
    for (auto& e : Files().FindEntries(pattern)) out.push_back(e.name);
    return out;
  }

  fs::path root;
  FileFaults faults;
  std::unique_ptr<DosFiles> files;
  std::vector<int> errors;
};
