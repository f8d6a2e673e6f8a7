/*
 * Checks reading and writing the settings file SALDI15.INF, whose functions answer with an error
 * number in their result and leave the program's file error flag alone. The file has four lines:
 * data directory, colour, printer type and top margin. Failures come from a missing file, a pipe
 * under its name, a file cut short or injected faults.
 */
#include "files/configuration_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "shell/errors.h"
#include "support/test_program.h"

namespace {

// The store answers by its result: the program's flag stays as it was.
TEST(ConfigurationFile, AFileThatCannotBeOpenedGivesItsErrorNumber) {
  struct Case {
    const char* what;
    int error;
  } cases[] = {{"missing", ERR_FILE_NOT_FOUND}, {"pipe", ERR_ACCESS}};
  for (const Case& c : cases) {
    TestProgram t;
    if (c.error == ERR_ACCESS) {
      ASSERT_EQ(::mkfifo((t.root / "SALDI15.INF").c_str(), 0644), 0);
    }
    t.p().fileErrorFlag = 0;
    FileResult<ConfigurationRead> read = ReadConfigurationFile(t.p().files(), Settings{});
    EXPECT_FALSE(read.ok()) << c.what;
    EXPECT_EQ(read.error(), c.error) << c.what;
    EXPECT_EQ(t.p().fileErrorFlag, 0) << c.what;
  }
}

TEST(ConfigurationFile, AShortFileKeepsTheGivenSettingsForWhatItLacks) {
  TestProgram t;
  t.WriteHostFile("SALDI15.INF", "C:\\BUCH\\\r\n 1 \r\n");
  // Differs from the file in directory and colour, so the checks show which values were read and
  // which were kept.
  const Settings given{"ALT\\", 0, 3, "4"};
  FileResult<ConfigurationRead> read = ReadConfigurationFile(t.p().files(), given);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->settings.dataDirectory, "C:\\BUCH\\");
  EXPECT_EQ(read->settings.isColour, 1);
  EXPECT_EQ(read->settings.printerType, 3);
  EXPECT_EQ(read->settings.topMarginText, "4");
  // Running out of lines is reported beside the settings and does not make the whole result a
  // failure.
  EXPECT_EQ(read->itemError, ERR_PAST_END);
  EXPECT_EQ(t.p().fileErrorFlag, 0);

  t.WriteHostFile("SALDI15.INF", "C:\\BUCH\\\r\n 1 \r\n 2 \r\n3\r\n");
  read = ReadConfigurationFile(t.p().files(), given);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->itemError, 0);
  EXPECT_EQ(read->settings.topMarginText, "3");
}

TEST(ConfigurationFile, AFailedWriteGivesItsNumberAndKeepsTheOldFile) {
  const int faults[] = {61, 70};
  for (int error : faults) {
    // A new program per fault keeps the write fault out of the close case.
    TestProgram t;
    t.WriteHostFile("SALDI15.INF", "ALT\r\n 1 \r\n 1 \r\n\r\n");
    if (error == 61) t.faults.write = error;
    if (error == 70) t.faults.close = error;
    t.p().fileErrorFlag = 0;
    EXPECT_EQ(WriteConfigurationFile(t.p().files(), Settings{"NEU\\", 0, 2, "5"}).error, error);
    EXPECT_EQ(t.p().fileErrorFlag, 0);
    // Even when the failure comes as late as closing, the old bytes must still be there.
    EXPECT_EQ(t.ReadHostFile("SALDI15.INF"), "ALT\r\n 1 \r\n 1 \r\n\r\n") << error;
  }
  TestProgram t;
  EXPECT_TRUE(WriteConfigurationFile(t.p().files(), Settings{"NEU\\", 0, 2, "5"}).ok());
  // Numbers are written with a blank before and after, texts as they are.
  EXPECT_EQ(t.ReadHostFile("SALDI15.INF"), "NEU\\\r\n 0 \r\n 2 \r\n5\r\n");
}

// Only file errors are the store's to answer: any other number still ends the program.
TEST(ConfigurationFile, AFatalNumberReachesTheProgramsHandler) {
  TestProgram t;
  t.WriteHostFile("SALDI15.INF", "ALT\r\n 1 \r\n 1 \r\n\r\n");
  t.faults.create = ERR_OUT_OF_MEMORY;
  EXPECT_THROW(WriteConfigurationFile(t.p().files(), Settings{}), FatalError);
  EXPECT_EQ(t.ReadHostFile("SALDI15.INF"), "ALT\r\n 1 \r\n 1 \r\n\r\n");
  // The program's handler is back in place afterwards.
  t.p().fileErrorFlag = 0;
  // A missing file must set the flag here, whereas the same error inside the store's own calls
  // leaves it at 0.
  t.p().files().OpenForReading("FEHLT.INF");
  EXPECT_EQ(t.p().fileErrorFlag, 1);
}

}  // namespace
