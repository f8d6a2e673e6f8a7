#include "platform/printer/printer_device.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class PrinterDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("saldimora-printer-" + std::to_string(rd()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string Read(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Quoted for the shell.
  std::string Q(const fs::path& path) const { return "'" + path.string() + "'"; }

  fs::path dir;
};

// Every byte value matters: control codes, code page 437 and a zero byte, no line end added.
const std::string kJob =
    std::string("\x0ETitel\r\n\xB3\xC4\xCD", 10) + std::string(1, '\0') + "\x1B@\xFF";

}  // namespace

TEST_F(PrinterDevice, FileIsCreatedAndEveryJobAppendedUnchanged) {
  fs::path out = dir / "LPT1.PRN";
  auto port = MakePrinterPort(out.string());
  for (int job = 0; job < 2; ++job) {
    ASSERT_EQ(port->BeginJob("Titel"), 0);
    EXPECT_EQ(port->Write(kJob.substr(0, 4)), 0);
    EXPECT_EQ(port->Write(kJob.substr(4)), 0);
    EXPECT_EQ(port->EndJob(), 0);
  }
  EXPECT_EQ(Read(out), kJob + kJob);
}

TEST_F(PrinterDevice, CommandGetsEachJobInANewRun) {
  fs::path out = dir / "out", runs = dir / "runs";
  auto port = MakePrinterPort("|cat >> " + Q(out) + "; echo run >> " + Q(runs));
  for (int job = 0; job < 2; ++job) {
    ASSERT_EQ(port->BeginJob("Titel"), 0);
    EXPECT_EQ(port->Write(kJob), 0);
    EXPECT_EQ(port->EndJob(), 0);
    EXPECT_EQ(Read(runs), job == 0 ? "run\n" : "run\nrun\n");  // finished before EndJob returned
  }
  EXPECT_EQ(Read(out), kJob + kJob);
}

TEST_F(PrinterDevice, FailuresMapToTheErrorNumbers) {
  fs::path notExecutable = dir / "drucker";
  std::ofstream(notExecutable) << "#!/bin/sh\n";
  struct Case {
    std::string destination;
    int begin, write, end;  // write -1: 0 or 57, whichever the race with the shell gives
  } cases[] = {
      {"|cat > /dev/null; exit 3", 0, 0, 57},                // the spooler reports a failure
      {"|cat > /dev/null; kill -9 $$", 0, 0, 57},            // killed before it could finish
      {"|/nonexistent/lp -s", 0, -1, 24},                    // the shell cannot find it
      {"|" + Q(notExecutable), 0, -1, 24},                   // nor run it
      {(dir / "missing" / "LPT1.PRN").string(), 24, 57, 0},  // the folder is not there
      {dir.string(), 24, 57, 0},                             // a folder is no printer
      {"/dev/full", 0, 27, 0},                               // a device with no room: paper out
  };
  for (const auto& c : cases) {
    auto port = MakePrinterPort(c.destination);
    EXPECT_EQ(port->BeginJob("Titel"), c.begin) << c.destination;
    int written = port->Write(kJob);
    if (c.write >= 0) {
      EXPECT_EQ(written, c.write) << c.destination;
    } else {
      EXPECT_TRUE(written == 0 || written == 57) << c.destination << ": " << written;
    }
    EXPECT_EQ(port->EndJob(), c.end) << c.destination;
  }
}

TEST_F(PrinterDevice, CommandThatStopsReadingGivesAFailedWriteNotAKilledProgram) {
  auto port = MakePrinterPort("|exit 0");
  ASSERT_EQ(port->BeginJob("Titel"), 0);
  // More than a pipe holds, so the write must meet the closed end.
  EXPECT_EQ(port->Write(std::string(1 << 20, 'x')), 57);
  EXPECT_EQ(port->EndJob(), 0);
  // The next job starts afresh.
  fs::path out = dir / "out";
  auto next = MakePrinterPort("|cat > " + Q(out));
  ASSERT_EQ(next->BeginJob("Titel"), 0);
  EXPECT_EQ(next->Write(kJob), 0);
  EXPECT_EQ(next->EndJob(), 0);
  EXPECT_EQ(Read(out), kJob);
}

TEST_F(PrinterDevice, DefaultIsAPdfForTheSpoolerWhenLpIsInstalledOtherwiseLpt1Pdf) {
  const char* saved = std::getenv("PATH");
  std::string oldPath = saved ? saved : "";
  fs::path bin = dir / "bin";
  fs::create_directories(bin);

  setenv("PATH", bin.c_str(), 1);
  EXPECT_EQ(DefaultPrinterDestination(dir / "start"), (dir / "start" / "LPT1.PDF").string());

  fs::path lp = bin / "lp";
  std::ofstream(lp) << "#!/bin/sh\n";
  EXPECT_EQ(DefaultPrinterDestination(dir), (dir / "LPT1.PDF").string()) << "not executable";
  fs::permissions(lp, fs::perms::owner_all);
  EXPECT_EQ(DefaultPrinterDestination(dir), "pdf|lp");

  setenv("PATH", oldPath.c_str(), 1);
}
