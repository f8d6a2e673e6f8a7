#include "shell/delete_files.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/terminal/keys.h"
#include "support/test_program.h"

namespace fs = std::filesystem;

namespace {

// Dialog at row 4, column 14: list row n is screen row 7 + n. Question window at row 7.
constexpr int QUESTION_TOP = 7;

class DeleteFilesTest : public ::testing::Test {
 protected:
  TestProgram t;

  void SetUp() override {
    t.screen().SetPalette(1);
    t.p().settings.dataDirectory = "C:\\DATEN\\";
    fs::create_directories(t.root / "DATEN");
  }

  // True when DeleteFiles came back to its caller, false when the script ran out inside it.
  bool Run(std::initializer_list<KeyCode> keys) {
    t.console.Press(keys);
    return !t.RunUntilScriptEnds([&] { DeleteFiles(t.p()); });
  }
  bool Exists(const std::string& relative) const { return t.HostFileExists(relative); }
};

// In DATEN: drive entry, "..\", KASSE.SAL, ANDERE.TXT.
TEST_F(DeleteFilesTest, OnlyJDeletesAndTheDialogComesBackUntilEsc) {
  struct Case {
    KeyCode answer;
    bool deleted;
  };
  for (Case c : {Case{"j", true}, Case{"J", true}, Case{"n", false}, Case{"N", false},
                 Case{keys::kEsc, false}}) {
    SCOPED_TRACE(c.answer);
    t.WriteHostFile("DATEN/KASSE.SAL", "x");
    t.WriteHostFile("DATEN/ANDERE.TXT", "x");
    // Keys outside the answers are ignored in the question.
    ASSERT_TRUE(
        Run({keys::kDown, keys::kDown, keys::kEnter, "x", keys::kEnter, c.answer, keys::kEsc}));
    EXPECT_EQ(Exists("DATEN/KASSE.SAL"), !c.deleted);
    EXPECT_TRUE(Exists("DATEN/ANDERE.TXT"));
    EXPECT_EQ(t.p().settings.dataDirectory, "C:\\DATEN\\");
    EXPECT_EQ(t.screen().windowLevel, 0);
  }
}

TEST_F(DeleteFilesTest, RefusedFileIsOfferedAgain) {
  t.WriteHostFile("DATEN/KASSE.SAL", "x");
  t.WriteHostFile("DATEN/ANDERE.TXT", "x");
  // After "n" the bar starts on KASSE.SAL again, so Enter alone picks it.
  ASSERT_TRUE(Run({keys::kDown, keys::kDown, keys::kEnter, "n", keys::kEnter, "j", keys::kEsc}));
  EXPECT_FALSE(Exists("DATEN/KASSE.SAL"));
  EXPECT_TRUE(Exists("DATEN/ANDERE.TXT"));
}

TEST_F(DeleteFilesTest, QuestionShowsTheEndOfThePath) {
  struct Case {
    const char* folder;
    const char* dataDirectory;
    const char* shown;
  };
  for (Case c :
       {Case{"DATEN", "C:\\DATEN\\", "C:\\DATEN\\KASSE.SAL"},
        Case{"EINS/ZWEI/DREI/VIER/FUENF/SECHS", "C:\\EINS\\ZWEI\\DREI\\VIER\\FUENF\\SECHS\\",
             "S\\ZWEI\\DREI\\VIER\\FUENF\\SECHS\\KASSE.SAL"}}) {
    SCOPED_TRACE(c.shown);
    t.WriteHostFile(std::string(c.folder) + "/KASSE.SAL", "x");
    t.p().settings.dataDirectory = c.dataDirectory;
    t.screen().windowLevel = 0;
    t.console.script.clear();
    ASSERT_FALSE(Run({keys::kDown, keys::kDown, keys::kEnter}));
    auto row = [&](int r) { return t.Row(QUESTION_TOP + r); };
    EXPECT_NE(row(2).find("Wollen Sie die Datei"), std::string::npos);
    // The window's inside is 38 columns wide (21 to 58): a long path fills it exactly.
    std::string inside = t.Text(QUESTION_TOP + 4, 21, 58);
    auto from = inside.find_first_not_of(' ');
    EXPECT_EQ(inside.substr(from, inside.find_last_not_of(' ') + 1 - from), c.shown);
    EXPECT_NE(row(6).find("wirklich löschen ?"), std::string::npos);
    EXPECT_NE(row(10).find(" Ja / Nein "), std::string::npos);
    EXPECT_EQ(t.Attr(QUESTION_TOP + 2, 40), MakeAttribute(14, 4));  // yellow on red
  }
}

TEST_F(DeleteFilesTest, BrowsingElsewhereLeavesTheDataDirectory) {
  t.WriteHostFile("DATEN/ALT/X1.TXT", "x");
  t.WriteHostFile("DATEN/ALT/X2.TXT", "x");
  // Into ALT, delete X1; the dialog comes back in ALT, where X2 is now entry 3.
  ASSERT_TRUE(Run({keys::kDown, keys::kDown, keys::kEnter, keys::kDown, keys::kDown, keys::kEnter,
                   "j", keys::kDown, keys::kDown, keys::kEnter, "j", keys::kEsc}));
  EXPECT_FALSE(Exists("DATEN/ALT/X1.TXT"));
  EXPECT_FALSE(Exists("DATEN/ALT/X2.TXT"));
  EXPECT_EQ(t.p().settings.dataDirectory, "C:\\DATEN\\");
}

TEST_F(DeleteFilesTest, FailedDeleteShowsTheRedMessageThenTheDialog) {
  t.WriteHostFile("DATEN/KASSE.SAL", "x");
  t.faults.remove = 70;  // write-protected
  ASSERT_FALSE(Run({keys::kDown, keys::kDown, keys::kEnter, "j"}));
  EXPECT_NE(t.Row(23).find("Falscher Dateiname oder Laufwerksfehler weiter mit ENTER"),
            std::string::npos);
  EXPECT_EQ(t.Attr(23, 10), MakeAttribute(16 + 15, 4));
  EXPECT_GE(t.console.beeps, 1);
  EXPECT_TRUE(Exists("DATEN/KASSE.SAL"));

  // Only Enter removes the message; the dialog is there again and Esc ends the command.
  t.screen().windowLevel = 0;
  t.console.script.clear();
  t.faults.remove = 70;
  ASSERT_TRUE(
      Run({keys::kDown, keys::kDown, keys::kEnter, "j", keys::kEsc, keys::kEnter, keys::kEsc}));
  EXPECT_TRUE(Exists("DATEN/KASSE.SAL"));
}

// Hands the test console's keys through and runs a hook before a given key, for faults that
// happen while the user is looking at the screen.
class HookConsole : public Console {
 public:
  HookConsole(TestConsole& inner, int beforeKey, std::function<void()> hook)
      : inner_(inner), countdown_(beforeKey), hook_(std::move(hook)) {}
  KeyCode WaitForKey(const TextScreen& screen) override {
    if (countdown_-- == 0) hook_();
    return inner_.WaitForKey(screen);
  }
  KeyCode PollKey() override { return inner_.PollKey(); }
  void Show(const TextScreen& screen) override { inner_.Show(screen); }
  void Beep() override { inner_.Beep(); }

 private:
  TestConsole& inner_;
  int countdown_;
  std::function<void()> hook_;
};

TEST_F(DeleteFilesTest, FileThatVanishedBeforeTheAnswerIsReported) {
  t.WriteHostFile("DATEN/KASSE.SAL", "x");
  // The file goes away while the question is shown (before the fourth key, the "j").
  HookConsole console(t.console, 3, [&] { fs::remove(t.root / "DATEN/KASSE.SAL"); });
  t.program.reset();
  t.program = std::make_unique<Program>(Platform{console, *t.files, t.printer, t.clock});
  SetUp();
  ASSERT_FALSE(Run({keys::kDown, keys::kDown, keys::kEnter, "j"}));
  EXPECT_NE(t.Row(23).find("Falscher Dateiname oder Laufwerksfehler"), std::string::npos);
  t.program.reset();  // it refers to the local console
}

bool LooksLikeDosName(const std::string& name) {
  auto dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string::npos)
    return false;
  for (char ch : name)
    if (ch == ' ' || std::islower(static_cast<unsigned char>(ch)) || (ch & 0x80)) return false;
  return true;
}

TEST_F(DeleteFilesTest, HostNamesThatDoNotFitAreDeletedThroughTheirAliases) {
  // Each sorts before the bystander ZZZ.TXT, so it is entry 3.
  for (const char* host : {"Kontoauszug März.txt", "a.b.c", "mit leer.sal", "sehrlangername.sal",
                           "mai93.sal", "bericht.text"}) {
    SCOPED_TRACE(host);
    fs::remove_all(t.root / "DATEN");
    t.WriteHostFile(std::string("DATEN/") + host, "x");
    t.WriteHostFile("DATEN/ZZZ.TXT", "x");
    t.console.script.clear();
    ASSERT_FALSE(Run({keys::kDown, keys::kDown, keys::kEnter}));
    std::string question = t.Row(QUESTION_TOP + 4);
    auto at = question.find("C:\\DATEN\\");
    ASSERT_NE(at, std::string::npos) << question;
    std::string shown = question.substr(at + 9);
    shown = shown.substr(0, shown.find(' '));
    EXPECT_TRUE(LooksLikeDosName(shown)) << shown;

    t.screen().windowLevel = 0;
    t.console.script.clear();
    ASSERT_TRUE(Run({keys::kDown, keys::kDown, keys::kEnter, "j", keys::kEsc}));
    EXPECT_FALSE(Exists(std::string("DATEN/") + host));
    EXPECT_TRUE(Exists("DATEN/ZZZ.TXT"));
  }
}

TEST_F(DeleteFilesTest, NamesDifferingOnlyInCaseAreTwoEntries) {
  t.WriteHostFile("DATEN/Gross.txt", "1");
  t.WriteHostFile("DATEN/gross.txt", "2");
  ASSERT_TRUE(Run({keys::kDown, keys::kDown, keys::kEnter, "j", keys::kEsc}));
  EXPECT_NE(Exists("DATEN/Gross.txt"), Exists("DATEN/gross.txt"));
  ASSERT_TRUE(Run({keys::kDown, keys::kDown, keys::kEnter, "j", keys::kEsc}));
  EXPECT_FALSE(Exists("DATEN/Gross.txt"));
  EXPECT_FALSE(Exists("DATEN/gross.txt"));
}

}  // namespace
