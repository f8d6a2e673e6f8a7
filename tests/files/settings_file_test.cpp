/*
 * Tests ReadSettingsFile with real files on a temporary drive: one test compares the bytes it
 * returns, the other the SettingsFileProblem it reports when it refuses.
 */
#include "files/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "support/program_on_drive.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(SettingsFile, ReadsAPlainFileWithinItsBoundAlsoThroughALink) {
  TemporaryDrive d("saldimora-settings");
  Write(d.root / "DATEV.INI", "[DATEV]\r\nBeraternummer = 29098\r\n");
  fs::create_symlink(d.root / "DATEV.INI", d.root / "link.ini");
  // The file is 32 bytes, well within the bound of 100, and its CR LF pairs must come back
  // unchanged. The link must give the same bytes as its target.
  for (const char* name : {"DATEV.INI", "link.ini"}) {
    auto read = ReadSettingsFile(d.root / name, 100);
    ASSERT_TRUE(read.ok()) << name;
    EXPECT_EQ(*read, "[DATEV]\r\nBeraternummer = 29098\r\n") << name;
  }
  Write(d.root / "LEER.INI", "");
  auto empty = ReadSettingsFile(d.root / "LEER.INI", 100);
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*empty, "");
}

TEST(SettingsFile, NamesWhyAFileCannotServe) {
  TemporaryDrive d("saldimora-settings");
  fs::create_directory(d.root / "ORDNER.INI");
  ASSERT_EQ(::mkfifo((d.root / "PIPE.INI").c_str(), 0644), 0);  // must not wait for a writer
  // With the bound of 10 used below, 11 bytes must be refused and 10 still read, so the bound
  // itself is allowed.
  Write(d.root / "GROSS.INI", std::string(11, 'x'));
  Write(d.root / "GENAU.INI", std::string(10, 'x'));
  // The target is never created, so the link points nowhere and counts as Missing.
  fs::create_symlink(d.root / "WEG.INI", d.root / "tot.ini");
  struct Case {
    const char* name;
    SettingsFileProblem problem;
  } cases[] = {
      {"FEHLT.INI", SettingsFileProblem::Missing},   {"tot.ini", SettingsFileProblem::Missing},
      {"ORDNER.INI", SettingsFileProblem::NotAFile}, {"PIPE.INI", SettingsFileProblem::NotAFile},
      {"GROSS.INI", SettingsFileProblem::TooLarge},
  };
  for (const Case& c : cases) {
    auto read = ReadSettingsFile(d.root / c.name, 10);
    EXPECT_FALSE(read.ok()) << c.name;
    EXPECT_EQ(read.error(), c.problem) << c.name;
  }
  EXPECT_TRUE(ReadSettingsFile(d.root / "GENAU.INI", 10).ok());
  // Root can read a file whatever its permission bits say, so the refusal can be expected only
  // from other users.
  if (::geteuid() != 0) {
    fs::permissions(d.root / "GENAU.INI", fs::perms::none);
    auto read = ReadSettingsFile(d.root / "GENAU.INI", 10);
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.error(), SettingsFileProblem::Unreadable);
  }
}

}  // namespace
