// Write-protected and unreadable files and folders, for real. Root may write and read
// everything, so these tests skip there; test.sh runs the module tests once more as an
// unprivileged user, where they must run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/month_file.h"
#include "dialogs/save_dialog.h"
#include "platform/cp437.h"
#include "platform/terminal/keys.h"
#include "support/test_program.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;

namespace {

class PermissionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() == 0) GTEST_SKIP() << "root may write and read everything";
    // Every error is kept for the checks, and raises the flag that the program's flows test.
    t.files->SetErrorHandler([this](int n) {
      errors.push_back(n);
      t.p().fileErrorFlag = 1;
    });
  }
  ~PermissionsTest() override {
    // Everything made unreachable is opened again, so that the folder can be removed.
    std::error_code ec;
    for (const fs::path& p : locked) fs::permissions(p, fs::perms::owner_all, ec);
  }
  void Lock(const std::string& relative, fs::perms mode) {
    locked.push_back(t.root / relative);
    fs::permissions(locked.back(), mode);
  }
  // Host names in a folder, the temporary files of a failed write included.
  std::vector<std::string> HostNames(const std::string& relative) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(t.root / relative)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Writes a new version of a file as a save does; true when every step succeeded.
  bool Replace(std::string_view dosPath) {
    DosFiles& f = *t.files;
    int w = f.CreateForWriting(dosPath);
    if (w == 0) return false;
    bool ok = f.Write(w, "neu\r\n");
    return f.Close(w) && ok;
  }

  TestProgram t;
  std::vector<int> errors;
  std::vector<fs::path> locked;
};

// Each refusal is error 75 and leaves every host file as it was, with no temporary file.
TEST_F(PermissionsTest, ProtectedPathsReport75AndChangeNothing) {
  const auto readOnlyDir = fs::perms::owner_read | fs::perms::owner_exec;
  t.WriteHostFile("NURLESEN/ALT.SAL", "alt\r\n");
  t.WriteHostFile("SCHUTZ.SAL", "geschuetzt\r\n");
  t.WriteHostFile("GEHEIM.SAL", "geheim\r\n");
  t.WriteHostFile("ZU/A.SAL", "a\r\n");
  t.WriteHostFile("OHNEX/B.SAL", "b\r\n");
  Lock("NURLESEN", readOnlyDir);
  Lock("SCHUTZ.SAL", fs::perms::owner_read);
  Lock("GEHEIM.SAL", fs::perms::none);
  Lock("ZU", fs::perms::none);
  Lock("OHNEX", fs::perms::owner_read);  // listed, but nothing in it can be reached
  DosFiles& f = *t.files;
  struct Case {
    const char* what;
    std::function<bool()> run;
  } cases[] = {
      {"new file in a read-only folder", [&] { return Replace("NURLESEN\\NEU.SAL"); }},
      {"replacing in a read-only folder", [&] { return Replace("NURLESEN\\ALT.SAL"); }},
      {"deleting in a read-only folder", [&] { return f.Delete("NURLESEN\\ALT.SAL"); }},
      {"replacing a read-only file", [&] { return Replace("SCHUTZ.SAL"); }},
      {"reading an unreadable file", [&] { return f.OpenForReading("GEHEIM.SAL") != 0; }},
      {"reading in a closed folder", [&] { return f.OpenForReading("ZU\\A.SAL") != 0; }},
      {"reading in a folder without search right",
       [&] { return f.OpenForReading("OHNEX\\B.SAL") != 0; }},
  };
  for (const Case& c : cases) {
    errors.clear();
    EXPECT_FALSE(c.run()) << c.what;
    EXPECT_THAT(errors, ElementsAre(75)) << c.what;
  }
  EXPECT_THAT(HostNames("NURLESEN"), ElementsAre("ALT.SAL"));
  EXPECT_EQ(t.ReadHostFile("NURLESEN/ALT.SAL"), "alt\r\n");
  EXPECT_EQ(t.ReadHostFile("SCHUTZ.SAL"), "geschuetzt\r\n");
  EXPECT_THAT(HostNames(""), ElementsAre("GEHEIM.SAL", "NURLESEN", "OHNEX", "SCHUTZ.SAL", "ZU"));
}

// Saving a month into a write-protected data folder: the red file error, then the dialog again,
// and nothing on the disk.
TEST_F(PermissionsTest, SavingIntoAReadOnlyFolderShowsTheFileErrorAndTheDialogAgain) {
  t.StartLikeConfigured();
  Ledger& l = t.p().ledger;
  l.accountName = "Giro";
  l.monthName = "Mai";
  l.year = "1994";
  l.firstPage = 1;
  Lock("", fs::perms::owner_read | fs::perms::owner_exec);
  t.console.Type("MAI94\r");
  SaveResult result = SaveResult::Saved;
  EXPECT_TRUE(t.RunUntilScriptEnds(
      [&] { result = SaveLedger(t.filesDesk(), l, t.p().shell.lastFileName); }));
  bool shown = false;
  for (int row = 1; row <= 25; ++row)
    shown =
        shown || t.Row(row).find("Falscher Dateiname oder Laufwerksfehler") != std::string::npos;
  EXPECT_TRUE(shown);

  // Once more to the end: Enter on the message brings the dialog back, where Esc Esc cancels.
  t.console.script.clear();
  t.console.Type("MAI94\r\r");
  t.console.Press({keys::kEsc, keys::kEsc});
  EXPECT_FALSE(t.RunUntilScriptEnds(
      [&] { result = SaveLedger(t.filesDesk(), l, t.p().shell.lastFileName); }));
  EXPECT_EQ(result, SaveResult::Cancelled);
  EXPECT_TRUE(t.console.script.empty());
  EXPECT_THAT(HostNames(""), ElementsAre("SALDI15.INF"));  // as the start-up left it
}

}  // namespace
