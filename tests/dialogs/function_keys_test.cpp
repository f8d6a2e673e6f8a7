/*
 * Runs the ten function key texts through their whole life in a TestProgram: reading STANDARD.FTS
 * at start-up, drawing the block on rows 18 to 22, editing in place, and saving or loading through
 * the menu. Keys are queued on the scripted console first and used up once the code under test
 * runs. Checks then compare the texts in memory, the screen cells and the bytes of the files in
 * the program's folder. RunUntilScriptEnds is true when the code still wanted a key after the
 * script ran out, so a menu that closed by itself gives false.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "dialogs/function_key_menu.h"
#include "files/function_key_file.h"
#include "platform/cp437.h"
#include "shell/main_menu.h"
#include "support/file_faults.h"
#include "support/test_program.h"

namespace {

// The empty entries sit between filled ones, so a reader or writer that dropped empty lines would
// shift the later texts and fail.
const FunctionKeyTexts kTexts = {"Miete*",  "Lohn", "", "Strom", "Gas*",
                                 "Telefon", "",     "", "Kino",  "Zehn"};

// Writes one line per text, an empty one as a bare CR LF, so line n belongs to key Fn.
std::string FileOf(const FunctionKeyTexts& texts) {
  std::string bytes;
  for (const std::string& t : texts) bytes += t + "\r\n";
  return bytes;
}

TEST(LoadDefaultFunctionKeys, ReadsStandardFileAtStartUp) {
  struct Case {
    const char* name;
    std::string file;  // empty: no file
    FunctionKeyTexts expected;
  };
  const std::string long40(40, 'L');
  // A lone LF stays inside a text when the file has CR LF ends, but splits lines when the file has
  // no CR. The explicit lengths 8 and 6 are needed because those literals begin with a zero byte,
  // where a plain conversion from char* would stop.
  const Case cases[] = {
      {"missing", "", {}},
      {"ten lines", FileOf(kTexts), kTexts},
      {"more lines ignored", FileOf(kTexts) + "Elf\r\nZwoelf\r\n", kTexts},
      {"short file", "Eins\r\nZwei\r\n", {"Eins", "Zwei"}},
      {"end mark", "Eins\r\n\x1aZwei\r\n", {"Eins"}},
      {"long line, lone LF kept, code page bytes",
       long40 + "\r\nB\nM\x84rz\r\n",
       {long40, "B\nM\x84rz"}},
      {"LF line ends without any CR", "Eins\n\nDrei\n", {"Eins", "", "Drei"}},
      {"binary bytes and a very long line",
       std::string("\x00\x1b[2J\xff\r\n", 8) + std::string(100000, '\x01') + "\r\n\x7f\x0c\r\n",
       {std::string("\x00\x1b[2J\xff", 6), std::string(100000, '\x01'), "\x7f\x0c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new program for each case, so no STANDARD.FTS carries over into the next.
    TestProgram t;
    if (!c.file.empty()) t.WriteHostFile("STANDARD.FTS", c.file);
    t.StartLikeConfigured();
    EXPECT_EQ(t.p().functionKeyText, c.expected);
  }
  // A pipe in its place is no file: no texts, and no waiting for a writer.
  TestProgram t;
  ASSERT_EQ(::mkfifo((t.root / "STANDARD.FTS").c_str(), 0644), 0);
  // Ten texts are in place before the start; the comparison below wants none of them left after
  // it.
  t.p().functionKeyText = kTexts;
  t.StartLikeConfigured();
  EXPECT_EQ(t.p().functionKeyText, FunctionKeyTexts{});
}

TEST(ShowFunctionKeys, DrawsTwoColumnsOfFiveKeys) {
  TestProgram t;
  t.StartLikeConfigured();
  t.p().functionKeyText = kTexts;
  t.p().functionKeyText[0] = std::string(50, 'a');  // runs on, the right block covers it
  t.p().functionKeyText[5] = std::string(40, 'b');  // cut at column 80
  ShowFunctionKeys(t.screen(), t.p().functionKeyText);
  // Columns 4 to 80 are 77 cells: 5 for the label and 33 a's up to column 41, then the label at 42
  // and 34 of the 40 b's.
  EXPECT_EQ(t.Text(18, 4, 80), "F1 = " + std::string(33, 'a') + "F6 = " + std::string(34, 'b'));
  EXPECT_EQ(t.Text(19, 4, 40), "F2 = Lohn                            ");
  // The longer label gives up its blank before the equals sign, so the text still begins at column
  // 47.
  EXPECT_EQ(t.Text(22, 42, 78), "F10= Zehn                            ");
  EXPECT_EQ(t.Text(22, 4, 14), "F5 = Gas*  ");
  EXPECT_EQ(t.Attr(22, 42), MakeAttribute(15, 4));
  EXPECT_EQ(t.Attr(22, 47), MakeAttribute(7, 4));
  // Column 78 lies far behind "Zehn", so the text colour must fill the rest of the field too.
  EXPECT_EQ(t.Attr(22, 78), MakeAttribute(7, 4));
}

TEST(EditFunctionKeys, EditsTheTenFieldsInPlace) {
  TestProgram t;
  t.StartLikeConfigured();
  t.p().functionKeyText = kTexts;
  ShowFunctionKeys(t.screen(), t.p().functionKeyText);
  // Five letters replace the first five of six, so the old asterisk stays and the result is
  // "Pacht*".
  t.console.Type("Pacht\r");  // overwrites "Miete*" from the first position
  t.console.Type("\x1b\r");   // Esc empties the field
  // The eight remaining fields are passed with Enter alone and must keep their texts.
  for (int k = 3; k <= 10; ++k) t.console.Type("\r");
  ASSERT_FALSE(t.RunUntilScriptEnds([&] { EditFunctionKeys(t.screen(), t.p().functionKeyText); }));
  FunctionKeyTexts expected = kTexts;
  expected[0] = "Pacht*";
  expected[1] = "";
  EXPECT_EQ(t.p().functionKeyText, expected);
  EXPECT_EQ(t.Text(19, 4, 12), "F2 =     ");
}

class FunctionKeyFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    t.StartLikeConfigured();
    t.p().functionKeyText = kTexts;
  }
  // True when the menu closed by itself; false when it was still waiting after the last scripted
  // key.
  bool Menu() {
    return !t.RunUntilScriptEnds([&] {
      FunctionKeyMenu(t.filesDesk(), t.p().settings.dataDirectory, t.p().functionKeyText);
    });
  }
  // Sorted because directory_iterator promises no order. Every entry is listed, so a stray
  // temporary or backup file shows up in a comparison.
  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(t.root))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  TestProgram t;
};

TEST_F(FunctionKeyFiles, MenuShowsItsChoicesAndEscLeavesNothingBehind) {
  {
    // Gets no keys, so its menu stays open and can be read from the screen. The fixture's own
    // program is kept for the Esc run.
    TestProgram shown;
    shown.StartLikeConfigured();
    ASSERT_TRUE(shown.RunUntilScriptEnds([&] {
      FunctionKeyMenu(shown.filesDesk(), shown.p().settings.dataDirectory,
                      shown.p().functionKeyText);
    }));
    EXPECT_EQ(shown.Text(9, 28, 52), cp437::ToUtf8("1 = Tastenbelegung ändern"_cp));
    EXPECT_EQ(shown.Text(11, 28, 55), "2 = Tastenbelegung speichern");
    EXPECT_EQ(shown.Text(13, 28, 51), "3 = Tastenbelegung laden");
  }
  t.console.Type("\x1b");
  // The Esc above is only queued, so this picture is taken before the menu opens.
  const std::string before = t.p().screen.text.Utf8();
  ASSERT_TRUE(Menu());
  EXPECT_EQ(t.p().screen.windowLevel, 0);
  EXPECT_EQ(t.p().screen.text.Utf8(), before);
  EXPECT_EQ(t.p().functionKeyText, kTexts);
}

TEST_F(FunctionKeyFiles, SavedTextsLoadBack) {
  t.console.Type("2MEINE\r");
  ASSERT_TRUE(Menu());
  EXPECT_EQ(t.ReadHostFile("MEINE.FTS"), FileOf(kTexts));

  // Differs from kTexts in all ten places, the empty ones included, so a partial load cannot pass.
  t.p().functionKeyText = {"x", "y", "z", "x", "y", "z", "x", "y", "z", "x"};
  t.console.Type("3");
  t.console.Press(keys::kDown);  // below the drive entry
  t.console.Type("\r");
  ASSERT_TRUE(Menu());
  EXPECT_EQ(t.p().functionKeyText, kTexts);
  EXPECT_EQ(t.Text(18, 4, 14), "F1 = Miete*");  // the block shows the loaded texts
}

TEST_F(FunctionKeyFiles, FileThatCannotBeOpenedLeavesTheTextsAsTheyWere) {
  // One byte above the read limit, the smallest size that must be refused.
  t.WriteHostFile("GROSS.FTS", std::string(DosFiles::MAX_READ_BYTES + 1, 'x'));
  int errorShown = 0;
  // Looks at the screen at each wait for a key, so the texts are checked while the message is
  // still up, not just after the menu has closed.
  t.console.onWait = [&](const TextScreen& screen) {
    for (int row = 1; row <= 25; ++row) {
      if (screen.RowUtf8(row).find("Falscher Dateiname") == std::string::npos) continue;
      ++errorShown;
      EXPECT_EQ(t.p().functionKeyText, kTexts);
    }
  };
  t.console.Type("3");
  t.console.Press(keys::kDown);  // below the drive entry
  t.console.Type("\r");
  t.console.Type("\r");    // the file error message
  t.console.Type("\x1b");  // the dialog is back: give up
  ASSERT_TRUE(Menu());
  // The callback holds a reference to the local errorShown, while the console belongs to the
  // fixture and outlives this body.
  t.console.onWait = nullptr;
  EXPECT_EQ(errorShown, 1);
  EXPECT_EQ(t.p().functionKeyText, kTexts);
  EXPECT_EQ(t.Text(18, 4, 14), "F1 = Miete*");
}

TEST_F(FunctionKeyFiles, TypedNameGetsTheExtension) {
  struct Case {
    const char* typed;
    const char* file;
  };
  // An extension is replaced, a missing one added, and "a.b.c" is cut at its first dot and put in
  // capitals. The three file names differ, so no overwrite question comes up in the shared folder.
  for (const Case& c :
       {Case{"NAME.TXT", "NAME.FTS"}, Case{"STANDARD", "STANDARD.FTS"}, Case{"a.b.c", "A.FTS"}}) {
    SCOPED_TRACE(c.typed);
    t.console.Type(std::string("2") + c.typed + "\r");
    ASSERT_TRUE(Menu());
    EXPECT_EQ(t.ReadHostFile(c.file), FileOf(kTexts));
  }
  // Saved as STANDARD, the texts come back at the next start.
  t.p().functionKeyText = {};
  // Loads directly instead of restarting; the texts were emptied just before, so a match must come
  // from the saved file.
  LoadDefaultFunctionKeys(t.p());
  EXPECT_EQ(t.p().functionKeyText, kTexts);
}

TEST_F(FunctionKeyFiles, OverwriteOnlyAfterYes) {
  t.WriteHostFile("MEINE.FTS", "alt\r\n");
  t.console.Type("2MEINE\rN");  // no: the dialog comes back with the name
  t.console.Type("\x1b\x1b");   // from the name to the list, then away
  ASSERT_TRUE(Menu());
  EXPECT_EQ(t.ReadHostFile("MEINE.FTS"), "alt\r\n");

  t.console.Type("2MEINE\rJ");
  ASSERT_TRUE(Menu());
  EXPECT_EQ(t.ReadHostFile("MEINE.FTS"), FileOf(kTexts));
  // No MEINE.BAK: it would stand for the month MEINE.SAL's backup.
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"MEINE.FTS", "SALDI15.INF"}));
}

TEST_F(FunctionKeyFiles, FailedWriteKeepsOldFileAndAsksAgain) {
  struct Case {
    const char* name;
    FileFaults faults;
  };
  FileFaults onCreate, onWrite, onClose;
  onCreate.create = 70;
  onWrite.write = 61;
  // Lets some writes through first, so the failure comes in the middle of the file.
  onWrite.writesBeforeFault = 3;
  onClose.close = 61;
  for (const Case& c : {Case{"create", onCreate}, Case{"write", onWrite}, Case{"close", onClose}}) {
    SCOPED_TRACE(c.name);
    // Each round starts from the same old file, whose contents must survive the failed save.
    t.WriteHostFile("MEINE.FTS", "alt\r\n");
    t.faults = c.faults;
    t.console.Type("2MEINE\rJ");
    t.console.Type("\r");        // the file error message
    t.console.Type("\x1b\x1b");  // the dialog is back: give up
    ASSERT_TRUE(Menu());
    EXPECT_EQ(t.ReadHostFile("MEINE.FTS"), "alt\r\n");
    // The exact list also rules out a half-written file left under another name.
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"MEINE.FTS", "SALDI15.INF"}));
  }
}

}  // namespace
