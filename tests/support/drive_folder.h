// A test whose drive C: is a temporary host folder of its own, with the program's files on it;
// the folder goes when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "platform/dos/dos_files.h"

class DriveFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    root = std::filesystem::temp_directory_path() / ("saldimora-drive-" + std::to_string(rd()));
    std::filesystem::create_directories(root);
    DriveMap drives;
    drives['C'] = root;
    files = std::make_unique<DosFiles>(drives);
    ASSERT_TRUE(files->StartIn(root));
  }
  void TearDown() override {
    files.reset();
    std::filesystem::remove_all(root);
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(root / name, std::ios::binary) << bytes;
  }

  std::filesystem::path root;
  std::unique_ptr<DosFiles> files;
};
