/*
 * Checks how a typed name gets its extension and how a directory and file name join into one path.
 */
#include "platform/dos/dos_paths.h"

#include <gtest/gtest.h>

#include <utility>

TEST(MonthFileNames, CutAtTheFirstDotWithinNineThenSal) {
  // The dot in ABCDEFGH.X is the ninth character and is cut; in ABCDEFGHI.X it is the tenth, so
  // the whole name stays.
  const std::pair<const char*, const char*> cases[] = {
      {"MAI93", "MAI93.SAL"},         {"MAI93.TXT", "MAI93.SAL"},         {"A.B", "A.SAL"},
      {"ABCDEFGH.X", "ABCDEFGH.SAL"}, {"ABCDEFGHI.X", "ABCDEFGHI.X.SAL"}, {".SAL", ".SAL"},
  };
  for (auto [typed, saved] : cases) EXPECT_EQ(WithExtension(typed, 9, "SAL"), saved) << typed;
}

TEST(WithExtension, AnExtensionGivenWithItsDotGetsNoSecondOne) {
  EXPECT_EQ(WithExtension("MEINE", 9, ".FTS"), "MEINE.FTS");
  EXPECT_EQ(WithExtension("MEINE.X", 9, ".FTS"), "MEINE.FTS");
}

TEST(PathInDirectory, ABackslashOnlyWhereTheDirectoryDoesNotEndInOne) {
  struct Case {
    const char* directory;
    const char* path;
  };
  // An empty directory and a bare "C:" get no backslash: it would turn a path relative to the
  // current directory into one from the root.
  const Case cases[] = {
      {"", "MAI93.SAL"},
      {"C:", "C:MAI93.SAL"},
      {"C:\\", "C:\\MAI93.SAL"},
      {"C:\\BUCH\\", "C:\\BUCH\\MAI93.SAL"},
      {"C:\\BUCH", "C:\\BUCH\\MAI93.SAL"},
      {"BUCH", "BUCH\\MAI93.SAL"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PathInDirectory(c.directory, "MAI93.SAL"), c.path) << c.directory;
}
