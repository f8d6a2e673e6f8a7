/*
 * Runs ReadConfiguration and WriteConfiguration on SALDI15.INF in a test program and compares four
 * settings, in the order the file holds them: data directory, colour flag, printer type and top
 * margin. Reading falls back to a setup by keyboard when there is no usable file. Writing is a
 * separate step that must leave the old file whole if it fails.
 */
#include "shell/configuration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/test_program.h"

namespace {

struct Expected {
  std::string dataDirectory;
  int isColour;
  int printerType;
  std::string topMarginText;
};

// Reads SALDI15.INF holding the given bytes into a fresh program; no key is pressed, so a
// first-run setup would end the script.
Expected ReadFrom(std::string_view bytes) {
  TestProgram t;
  t.WriteHostFile("SALDI15.INF", bytes);
  t.p().fileErrorFlag = 0;
  bool setupRan = t.RunUntilScriptEnds([&] { ReadConfiguration(t.p()); });
  EXPECT_FALSE(setupRan) << "the first-run setup ran for an existing file";
  const Settings& s = t.p().settings;
  // The strings are copied into the result because s refers into t, which is gone after the
  // return.
  return {s.dataDirectory, s.isColour, s.printerType, s.topMarginText};
}

void ExpectSettings(const Expected& got, const Expected& want, std::string_view what) {
  EXPECT_EQ(got.dataDirectory, want.dataDirectory) << what;
  EXPECT_EQ(got.isColour, want.isColour) << what;
  EXPECT_EQ(got.printerType, want.printerType) << what;
  EXPECT_EQ(got.topMarginText, want.topMarginText) << what;
}

TEST(ReadConfiguration, TakesTheItemsAsTheyCome) {
  // Items are taken one after another, not line by line. With the comma in the directory, "C:\BU"
  // is the directory, "CH\" read as a number gives colour 0, " 1 " becomes the printer type and "
  // 3 " the margin "3 ", which loses its leading blank only; the last line is not used.
  struct Case {
    const char* what;
    std::string bytes;
    Expected want;
  } cases[] = {
      {"as written", "C:\\BUCH\\\r\n 1 \r\n 2 \r\n3\r\n", {"C:\\BUCH\\", 1, 2, "3"}},
      {"empty first and last line", "\r\n 1 \r\n 3 \r\n\r\n", {"", 1, 3, ""}},
      // The comma ends the text; the rest of the line is the next item, and so on.
      {"comma in the directory", "C:\\BU,CH\\\r\n 1 \r\n 3 \r\n2\r\n", {"C:\\BU", 0, 1, "3 "}},
      {"quoted directory keeps its comma",
       "\"C:\\A,B\\\"\r\n 1 \r\n 3 \r\n\r\n",
       {"C:\\A,B\\", 1, 3, ""}},
      {"rounded, halves to even", " \r\n 0.6 \r\n 2.5 \r\n\r\n", {"", 1, 2, ""}},
      {"beyond 16 bits leaves the initial value",
       "X\r\n 70000 \r\n -40000 \r\n1\r\n",
       {"X", 0, 0, "1"}},
      {"exponent form", "\r\n 1E0 \r\n 3e0 \r\n\r\n", {"", 1, 3, ""}},
      {"missing lines", "C:\\\r\n 1 \r\n", {"C:\\", 1, 0, ""}},
      {"empty file", "", {"", 0, 0, ""}},
      {"Ctrl-Z ends the file", "\r\n 1 \x1a 3 \r\n\r\n", {"", 1, 0, ""}},
      {"LF line ends without any CR", "C:\\BUCH\\\n 1 \n 2 \n3\n", {"C:\\BUCH\\", 1, 2, "3"}},
      {"LF, empty first and last line", "\n 1 \n 3 \n\n", {"", 1, 3, ""}},
      {"binary bytes",
       std::string("\x01\xff\x80\r\n\x00\x7f\r\n\xfe\r\n\x1b\r\n", 15),
       {"\x01\xff\x80", 0, 0, "\x1b"}},
  };
  for (const auto& c : cases) ExpectSettings(ReadFrom(c.bytes), c.want, c.what);
}

TEST(ReadConfiguration, KeepsAVeryLongDirectoryLineWhole) {
  std::string longLine(100000, 'A');
  Expected got = ReadFrom(longLine + "\r\n 1 \r\n 3 \r\n4\r\n");
  ExpectSettings(got, {longLine, 1, 3, "4"}, "long line");
}

TEST(ReadConfiguration, MissingFileRunsTheSetupAndEndingWritesItsAnswers) {
  TestProgram t;
  t.console.Type("xn9 2");  // keys outside J/N and 1/2/3 are ignored
  t.p().fileErrorFlag = 0;
  EXPECT_FALSE(t.RunUntilScriptEnds([&] { ReadConfiguration(t.p()); }));
  EXPECT_EQ(t.p().settings.isColour, 0);
  EXPECT_EQ(t.p().settings.printerType, 2);
  EXPECT_FALSE(t.HostFileExists("SALDI15.INF"));  // the setup itself writes nothing

  EXPECT_TRUE(WriteConfiguration(t.p()));
  // The setup asks for neither directory nor margin, so both are empty lines, while each number
  // stands between blanks.
  EXPECT_EQ(t.ReadHostFile("SALDI15.INF"), "\r\n 0 \r\n 2 \r\n\r\n");
}

TEST(ReadConfiguration, APipeInPlaceOfTheFileRunsTheSetupAndIsNotWrittenInto) {
  TestProgram t;
  // Opening a pipe for reading normally waits for a writer, so a reader that simply opened this
  // name would hang here.
  ASSERT_EQ(::mkfifo((t.root / "SALDI15.INF").c_str(), 0644), 0);
  t.console.Type("j1");
  t.p().fileErrorFlag = 0;
  EXPECT_FALSE(t.RunUntilScriptEnds([&] { ReadConfiguration(t.p()); }));
  EXPECT_EQ(t.p().settings.isColour, 1);
  EXPECT_EQ(t.p().settings.printerType, 1);
  EXPECT_FALSE(WriteConfiguration(t.p()));
  EXPECT_TRUE(std::filesystem::is_fifo(t.root / "SALDI15.INF"));
}

TEST(WriteConfiguration, ReadsBackWhatItWrote) {
  TestProgram t;
  Settings& s = t.p().settings;
  s = {"D:\\KONTEN\\", 1, 3, "2"};
  ASSERT_TRUE(WriteConfiguration(t.p()));
  // A second program reads the bytes, so no value can come from the memory of the first.
  ExpectSettings(ReadFrom(t.ReadHostFile("SALDI15.INF")), {"D:\\KONTEN\\", 1, 3, "2"},
                 "round trip");
}

TEST(WriteConfiguration, AFailedWriteOrCloseKeepsTheOldFile) {
  for (int which = 0; which < 2; ++which) {
    TestProgram t;
    t.WriteHostFile("SALDI15.INF", "ALT\r\n 1 \r\n 1 \r\n\r\n");
    t.p().settings = {"NEU\\", 0, 2, "5"};
    // One round fails the write, the other the close. The old bytes must survive both, so the new
    // content may take the file's place only once closing has succeeded.
    if (which == 0) t.faults.write = 61;
    if (which == 1) t.faults.close = 70;
    EXPECT_FALSE(WriteConfiguration(t.p())) << which;
    EXPECT_EQ(t.p().fileErrorFlag, 1) << which;
    EXPECT_EQ(t.ReadHostFile("SALDI15.INF"), "ALT\r\n 1 \r\n 1 \r\n\r\n") << which;
  }
}

}  // namespace
