#include "books/file_arguments.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <random>

#include "books/month_set.h"
#include "changelog/log_hash.h"

namespace fs = std::filesystem;

namespace {

// Drive C: is a temporary folder, the start directory its DATEN folder.
class FileArgumentsTest : public ::testing::Test {
 protected:
  // Runs before each test, so each has its own folder and its own DosFiles. The order matters: the
  // folders must exist before the drive is mapped and made current.
  void SetUp() override {
    std::random_device rd;
    // The random number keeps test runs at the same time from sharing a folder and deleting each
    // other's files.
    root = fs::temp_directory_path() / ("saldimora-args-" + std::to_string(rd()));
    fs::create_directories(root / "DATEN" / "alt");
    start = root / "DATEN";
    DriveMap drives;
    drives['C'] = root;
    files = std::make_unique<DosFiles>(drives);
    files->StartIn(start);
    // The handler records a DOS error in flag, and Opened hands that same member on together with
    // the files.
    files->SetErrorHandler([this](int) { flag = 1; });
  }
  void TearDown() override {
    // The DosFiles goes before the folder it works in is removed.
    files.reset();
    fs::remove_all(root);
  }

  void Write(const fs::path& relative, const std::string& content) {
    std::ofstream(root / relative, std::ios::binary) << content;
  }
  // The content of the file the argument opens, or "!" and the reason.
  std::string Opened(const std::string& argument) {
    FileResult<OpenedFile, std::string> opened = OpenFileArgument(*files, start, argument);
    if (!opened.ok()) return "!" + opened.error();
    std::string line;
    files->ReadLine(opened->file.number(), line);
    return line;
  }

  fs::path root, start;
  std::unique_ptr<DosFiles> files;
  int16_t flag = 0;
};

TEST_F(FileArgumentsTest, HostPathsAndDosNamesFindTheFileTheDialogShows) {
  Write("DATEN/MAI94.SAL", "mai");
  Write("DATEN/juni94.sal", "juni");
  Write("DATEN/Langer Name.sal", "lang");
  Write("DATEN/alt/M\xC3\x84RZ94.SAL", "maerz");  // an umlaut on the host, UTF-8
  Write("DATEN/alt/a.sal", "klein");              // two names that differ in case only
  Write("DATEN/alt/A.SAL", "gross");
  Write("WURZEL.SAL", "wurzel");
  // Host paths must match the exact spelling, which is how a.sal and A.SAL stay apart. DOS names
  // are found in any case and may use the short form, so LANGER~1.SAL leads to Langer Name.sal.
  // They may also start at the root of the drive or go up from DATEN with two dots.
  const struct {
    std::string argument, content;
  } cases[] = {
      {(start / "MAI94.SAL").string(), "mai"},
      {(start / "juni94.sal").string(), "juni"},
      {(start / "Langer Name.sal").string(), "lang"},
      {(start / "alt" / "a.sal").string(), "klein"},
      {(start / "alt" / "A.SAL").string(), "gross"},
      {(start / "alt" / "M\xC3\x84RZ94.SAL").string(), "maerz"},
      {(start / "alt" / ".." / "MAI94.SAL").string(), "mai"},
      {"MAI94.SAL", "mai"},
      {"mai94.sal", "mai"},
      {"JUNI94.SAL", "juni"},
      {"C:\\DATEN\\MAI94.SAL", "mai"},
      {"c:\\daten\\Mai94.Sal", "mai"},
      {"LANGER~1.SAL", "lang"},
      {"langer~1.sal", "lang"},
      {"\\WURZEL.SAL", "wurzel"},
      {"ALT\\A.SAL", "gross"},
      {"..\\wurzel.sal", "wurzel"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Opened(c.argument), c.content) << c.argument;
    // A host path leaves the start directory current for the next argument.
    EXPECT_EQ(files->CurrentDirectory(), "C:\\DATEN") << c.argument;
  }
}

TEST_F(FileArgumentsTest, WhatCannotBeOpenedIsRefusedWithTheReason) {
  Write("DATEN/MAI94.SAL", "mai");
  // One byte over the limit, which must be refused; the next file has exactly the limit.
  Write("DATEN/GROSS.SAL", std::string(DosFiles::MAX_READ_BYTES + 1, ' '));
  // The word and its CR LF take 6 bytes, so 6 are taken off the filler to land on MAX_READ_BYTES
  // exactly.
  Write("DATEN/RANDVOLL.SAL",
        "voll\r\n" + std::string(DosFiles::MAX_READ_BYTES - 6, ' '));  // at the limit
  // Opening a pipe for reading normally blocks until someone writes to it. A regression here would
  // therefore show as a hanging test and not as a wrong reason.
  ASSERT_EQ(::mkfifo((start / "PIPE.SAL").c_str(), 0600), 0);
  const fs::path outside = start / "outside.sal";  // beside the one drive below, not on it
  std::ofstream(outside) << "x";
  DriveMap only;
  only['C'] = start / "alt";  // a drive that does not hold the temporary folder
  const struct {
    std::string argument, reason;
  } cases[] = {
      {"FEHLT.SAL", "!nicht gefunden"},
      {(start / "fehlt.sal").string(), "!nicht gefunden"},
      {"KEIN\\MAI94.SAL", "!Pfad nicht gefunden"},
      {"Q:\\MAI94.SAL", "!Laufwerk nicht zugeordnet (siehe --drive)"},
      {"ALT", "!ist ein Verzeichnis"},
      {(start / "alt").string(), "!ist ein Verzeichnis"},
      {"PIPE.SAL", "!ist keine gewöhnliche Datei"},  // never waits for a writer
      {(start / "PIPE.SAL").string(), "!ist keine gewöhnliche Datei"},
      {"A*.SAL", "!nicht gefunden (kein gültiger DOS-Name)"},
      {"", "!leerer Dateiname"},
      {"GROSS.SAL", "!Datei zu groß (mehr als 4 MiB)"},
      {(start / "GROSS.SAL").string(), "!Datei zu groß (mehr als 4 MiB)"},
      {"RANDVOLL.SAL", "voll"},
  };
  for (const auto& c : cases) EXPECT_EQ(Opened(c.argument), c.reason) << c.argument;

  // Comes after the loop because the cases above need the old drive. The handler belonged to the
  // replaced object, so it has to be set again.
  files = std::make_unique<DosFiles>(only);
  files->SetErrorHandler([this](int) { flag = 1; });
  EXPECT_EQ(Opened(outside.string()), "!liegt auf keinem Laufwerk (siehe --drive)");
  fs::remove(outside);
}

TEST_F(FileArgumentsTest, MonthSetReadsWhatItCanAndNamesTheRest) {
  const std::string may =
      "Haushalt\r\n 1 \r\nMai\r\n1994\r\n 900 \r\n-250 \r\n 650 \r\n 4 \r\nMiete\r\n";
  Write("DATEN/MAI94.SAL", may);
  Write("DATEN/KAPUTT.SAL", "Haushalt\r\n 1 \r\nMai\r\n1994\r\n 9e99 \r\n");
  MonthSet set =
      ReadMonthSet(*files, start, {"kaputt.sal", "mai94.sal", "FEHLT.SAL"}, MonthHash::With);
  ASSERT_EQ(set.months.size(), 1u);
  EXPECT_EQ(set.months[0].name, "mai94.sal");
  EXPECT_EQ(set.months[0].ledger.bookingCount(), 1);
  EXPECT_EQ(set.months[0].ledger.booking(1).balance, 650);
  // The hash the audit and the lock go by is that of the very bytes the ledger came from.
  EXPECT_EQ(set.months[0].sha256, Sha256Hex(may));
  EXPECT_EQ(set.failures, (std::vector<std::string>{"kaputt.sal: ist keine lesbare Monatsdatei",
                                                    "FEHLT.SAL: nicht gefunden"}));
}

// The reason is all a command says of a file it cannot open: the error number of the failed
// open must reach it, and the handler of the caller must not hear of it.
TEST_F(FileArgumentsTest, MonthSetNamesTheReasonOfEachFailedOpen) {
  Write("DATEN/MAI94.SAL", "Haushalt\r\n 1 \r\nMai\r\n1994\r\n 900 \r\n");
  DriveMap drives;
  drives['C'] = root;
  drives['D'] = root / "weg";  // its folder is missing
  files = std::make_unique<DosFiles>(drives);
  files->StartIn(start);
  files->SetErrorHandler([this](int) { flag = 1; });
  const struct {
    std::string argument, failure;
  } cases[] = {
      {"FEHLT.SAL", "FEHLT.SAL: nicht gefunden"},
      {"KEIN\\MAI94.SAL", "KEIN\\MAI94.SAL: Pfad nicht gefunden"},
      {"A*.SAL", "A*.SAL: nicht gefunden (kein gültiger DOS-Name)"},
      {"Q:\\MAI94.SAL", "Q:\\MAI94.SAL: Laufwerk nicht zugeordnet (siehe --drive)"},
      {"D:\\MAI94.SAL", "D:\\MAI94.SAL: Laufwerk nicht bereit (sein Verzeichnis fehlt)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    flag = 0;
    MonthSet set = ReadMonthSet(*files, start, {c.argument, "MAI94.SAL"});
    EXPECT_EQ(set.failures, std::vector<std::string>{c.failure});
    ASSERT_EQ(set.months.size(), 1u);  // the next file is read all the same
    EXPECT_EQ(set.months[0].ledger.openingBalance, 900);
    EXPECT_EQ(flag, 0);
  }
}

TEST_F(FileArgumentsTest, MonthSetGivesBackTheHandlerItReplaced) {
  flag = 0;
  MonthSet set = ReadMonthSet(*files, start, {"FEHLT.SAL"});
  EXPECT_EQ(set.failures.size(), 1u);
  EXPECT_EQ(flag, 0);  // its failures were its own
  files->OpenForReading("FEHLT.SAL");
  EXPECT_EQ(flag, 1);  // and the handler of the caller is back
}

TEST_F(FileArgumentsTest, AHostPathIsOpenedWithoutReadingItsFolder) {
  auto month = [](const std::string& account) {
    return account + "\r\n 1 \r\nMai\r\n1994\r\n 900 \r\n";
  };
  Write("DATEN/MAI94.SAL", month("mai"));
  Write("DATEN/juni94.sal", month("juni"));
  Write("DATEN/Langer Name.sal", month("lang"));  // its DOS name is an alias
  for (int i = 0; i < 20; ++i) Write("DATEN/Langer Name " + std::to_string(i) + ".txt", "");
  const struct {
    const char* name;
    const char* account;
  } cases[] = {{"MAI94.SAL", "mai"}, {"juni94.sal", "juni"}, {"Langer Name.sal", "lang"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (start / c.name).string();
    const int before = files->FolderReads();
    EXPECT_EQ(Opened(path), c.account);
    // Given twice: told without a folder read either.
    const MonthSet set = ReadMonthSet(*files, start, {path, path});
    EXPECT_EQ(files->FolderReads(), before);
    ASSERT_EQ(set.months.size(), 1u);
    EXPECT_EQ(set.months[0].ledger.accountName, c.account);
    EXPECT_EQ(set.months[0].host, start / c.name);
    EXPECT_EQ(set.notes.size(), 1u);
  }
}

// A file is told by where it lies: every pair names one file, but for the last, two files whose
// names differ in case only.
TEST_F(FileArgumentsTest, AFileNamedTwiceIsReadOnceHoweverItIsNamed) {
  const std::string may = "Haushalt\r\n 1 \r\nMai\r\n1994\r\n 900 \r\n";
  Write("DATEN/MAI94.SAL", may);
  Write("DATEN/Langer Name.sal", may);
  Write("DATEN/alt/a.sal", may);
  Write("DATEN/alt/A.SAL", may);
  fs::create_symlink(start / "MAI94.SAL", start / "alt" / "verweis.sal");
  fs::create_hard_link(start / "MAI94.SAL", root / "ZWEITER.SAL");
  const struct {
    std::string first, second;
    bool same;
  } cases[] = {
      {(start / "MAI94.SAL").string(), "mai94.sal", true},
      {"C:\\DATEN\\Mai94.Sal", (start / "alt" / ".." / "MAI94.SAL").string(), true},
      {(start / "MAI94.SAL").string(), (start / "alt" / "verweis.sal").string(), true},
      {"alt\\verweis.sal", "mai94.sal", true},
      {(start / "MAI94.SAL").string(), (root / "ZWEITER.SAL").string(), true},
      {"\\ZWEITER.SAL", "MAI94.SAL", true},
      {(start / "Langer Name.sal").string(), "LANGER~1.SAL", true},
      {(start / "alt" / "a.sal").string(), (start / "alt" / "A.SAL").string(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first + " / " + c.second);
    const MonthSet set = ReadMonthSet(*files, start, {c.first, c.second});
    EXPECT_EQ(set.failures, std::vector<std::string>{});
    EXPECT_EQ(set.months.size(), c.same ? 1u : 2u);
    EXPECT_EQ(set.notes, c.same ? std::vector<std::string>{c.second + ": dieselbe Datei wie " +
                                                           c.first + ", nur einmal gelesen"}
                                : std::vector<std::string>{});
  }
}

TEST(ChronologicalOrderTest, ByYearAndMonthUnknownOnesLastInTheirOrder) {
  auto month = [](std::string name, std::string monthName, std::string year) {
    MonthFile m{std::move(name), Ledger{}, {}, {}, {}};
    m.ledger.monthName = std::move(monthName);
    m.ledger.year = std::move(year);
    return m;
  };
  std::vector<MonthFile> months;
  months.push_back(month("a", "Dez", "1994"));
  months.push_back(month("b", "?", "1994"));
  months.push_back(month("c", "Januar", "1995"));
  months.push_back(month("d", "Mai", "94"));
  months.push_back(month("e", "Januar", "1994"));
  months.push_back(month("f", "Dezember", "1994"));
  EXPECT_EQ(ChronologicalOrder(months), (std::vector<std::size_t>{4, 0, 5, 2, 1, 3}));
}

}  // namespace
