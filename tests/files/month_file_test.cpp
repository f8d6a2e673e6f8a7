/*
 * Checks the month file from both ends: the bytes written for a ledger, the ledger read from
 * bytes, and saving through the dialog with its questions and failures. A file is five header
 * lines, then four lines per booking: amount, balance, day and text. MonthFileTest works on host
 * files directly, while SaveLedgerTest fills the example month first and lets queued keys run the
 * dialog; a Save that runs out of keys shows where the program is waiting. Injected faults show
 * that the old file survives a failed save.
 */
#include "files/month_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "changelog/log_hash.h"
#include "dialogs/save_dialog.h"
#include "ledger/month_format.h"
#include "platform/cp437.h"
#include "platform/error_numbers.h"
#include "shell/month_flows.h"
#include "support/file_faults.h"
#include "support/test_program.h"

namespace {

// 900 - 250 = 650 is the stored balance. A number has a blank behind it and, when not negative,
// one before it where the minus sign would stand.
const std::string kExample =
    "Haushalt\r\n 3 \r\nMai\r\n1993\r\n 900 \r\n-250 \r\n 650 \r\n 4 \r\nMiete\r\n";

void AddBooking(Ledger& ledger, int32_t amount, int16_t day, std::string_view text) {
  ledger.bookings.push_back(Booking{amount, 0, day, std::string(text)});
  // The count is passed as the booking to start from, so earlier balances stay as they are; the
  // round trip test relies on this.
  RecomputeBalances(ledger, ledger.bookingCount());
}

// The month kExample holds.
void FillExample(Ledger& l) {
  l.accountName = "Haushalt";
  l.firstPage = 3;
  l.monthName = "Mai";
  l.year = "1993";
  l.openingBalance = 900;
  AddBooking(l, -250, 4, "Miete");
}

// Loads host file name from drive C: as the program does; whether it loaded.
bool LoadHostFile(TestProgram& t, const std::string& name, const std::string& bytes) {
  t.WriteHostFile(name, bytes);
  // Opened as bytes, because the month parser deals with line ends and 0x1A itself.
  const int file = t.files->OpenForReading(name, DosFiles::ReadAs::Bytes);
  EXPECT_NE(file, 0);
  ClearBookings(t.p().ledger);
  const bool ok = LoadMonthInto(t.p(), file);
  t.files->Close(file);
  return ok;
}

class MonthFileTest : public ::testing::Test {
 protected:
  void SetUp() override { t.StartLikeConfigured(); }
  Ledger& ledger() { return t.p().ledger; }
  TestProgram t;
};

TEST_F(MonthFileTest, ExampleMonthWritesAndReadsByteForByte) {
  Ledger& l = ledger();
  FillExample(l);
  EXPECT_EQ(MonthFileBytes(t.p().ledger), kExample);

  // l refers to the program's ledger, so the checks below see what was loaded.
  ASSERT_TRUE(LoadHostFile(t, "EXAMPLE.SAL", kExample));
  EXPECT_EQ(l.accountName, "Haushalt");
  EXPECT_EQ(l.firstPage, 3);
  EXPECT_EQ(l.monthName, "Mai");
  EXPECT_EQ(l.year, "1993");
  EXPECT_EQ(l.openingBalance, 900);
  EXPECT_EQ(l.bookingCount(), 1);
  EXPECT_EQ(l.booking(1).amount, -250);
  EXPECT_EQ(l.booking(1).balance, 650);
  EXPECT_EQ(l.booking(1).day, 4);
  EXPECT_EQ(l.booking(1).text, "Miete");
}

TEST_F(MonthFileTest, TextsWithCommasQuotesAndBlanksAndExtremeNumbersSurviveARoundTrip) {
  Ledger& l = ledger();
  l.accountName = "  \"Giro\", Müller & Co"_cp;
  l.firstPage = 12;
  l.monthName = "März"_cp;
  l.year = "1994";
  l.openingBalance = -999;
  AddBooking(l, -1, 1, "a,b,\"c\"");
  AddBooking(l, 99999999, 31, "   führende Blanks"_cp);
  l.booking(2).balance = 99999999;  // stored balances are kept as they are
  // Appending must not touch booking 2: computed, its balance would be -999 - 1 + 99999999 =
  // 99998999, and the search for two equal numbers below would fail.
  AddBooking(l, 0, 0, "");
  l.booking(3).balance = INT32_MIN;

  const std::string bytes = MonthFileBytes(t.p().ledger);
  EXPECT_NE(bytes.find("\r\n-999 \r\n-1 \r\n"), std::string::npos);
  EXPECT_NE(bytes.find("\r\n 99999999 \r\n 99999999 \r\n 31 \r\n"), std::string::npos);
  EXPECT_NE(bytes.find("\r\n-2147483648 \r\n"), std::string::npos);

  const Ledger saved = l;
  ASSERT_TRUE(LoadHostFile(t, "ROUND.SAL", bytes));
  EXPECT_EQ(l.accountName, saved.accountName);
  EXPECT_EQ(l.monthName, saved.monthName);
  EXPECT_EQ(l.bookingCount(), 3);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(l.booking(i).amount, saved.booking(i).amount) << i;
    EXPECT_EQ(l.booking(i).balance, saved.booking(i).balance) << i;
    EXPECT_EQ(l.booking(i).day, saved.booking(i).day) << i;
    EXPECT_EQ(l.booking(i).text, saved.booking(i).text) << i;
  }
  // Writing the loaded month again catches a difference that the field checks miss, such as one in
  // the year or the opening balance.
  EXPECT_EQ(MonthFileBytes(t.p().ledger), bytes);
}

TEST_F(MonthFileTest, EmptyMonthIsFiveLines) {
  Ledger& l = ledger();
  l.accountName = "Leer";
  l.firstPage = 1;
  l.monthName = "Juni";
  l.year = "1994";
  EXPECT_EQ(MonthFileBytes(t.p().ledger), "Leer\r\n 1 \r\nJuni\r\n1994\r\n 0 \r\n");
  ASSERT_TRUE(LoadHostFile(t, "LEER.SAL", MonthFileBytes(t.p().ledger)));
  EXPECT_EQ(l.bookingCount(), 0);
  EXPECT_EQ(l.monthName, "Juni");
}

// Files the writer would not produce but the reader takes.
TEST_F(MonthFileTest, ReaderAcceptsTheLooserForms) {
  struct Case {
    const char* what;
    std::string bytes;
    int count;
    int16_t day1;
    const char* text1;
    const char* year;
  };
  // The order matters: the case at index 5 is loaded again after the loop, and the one cut short
  // has to stay last for the checks there. Days 2.5 and 3.5 become 2 and 4, the even neighbours.
  // In the one-line header commas separate the items, and the quotes around Mai are dropped.
  const Case cases[] = {
      {"example", kExample, 1, 4, "Miete", "1993"},
      {"no CR LF at the end", kExample.substr(0, kExample.size() - 2), 1, 4, "Miete", "1993"},
      {"Ctrl-Z after the last line", kExample + "\x1a", 1, 4, "Miete", "1993"},
      {"year with a blank before it", "H\r\n 3 \r\nMai\r\n 1994\r\n 900 \r\n", 0, 0, "", "1994"},
      {"header items on one line", "H\r\n3,\"Mai\",1994,900\r\n 5 \r\n 905 \r\n 2 \r\nX\r\n", 1, 2,
       "X", "1994"},
      {"halves round to even",
       "H\r\n3\r\nMai\r\n1994\r\n0\r\n5\r\n5\r\n2.5\r\nA\r\n5\r\n10\r\n3.5\r\nB\r\n", 2, 2, "A",
       "1994"},
      {"CR without LF", "Haushalt\r 3 \rMai\r1993\r 900 \r-250 \r 650 \r 4 \rMiete\r", 1, 4,
       "Miete", "1993"},
      {"LF line ends without any CR", "Haushalt\n 3 \nMai\n1993\n 900 \n-250 \n 650 \n 4 \nMiete\n",
       1, 4, "Miete", "1993"},
      // With CR LF a lone LF is part of the text line, not a line end and a booking more.
      {"lone LF inside a text", "H\r\n3\r\nMai\r\n1993\r\n0\r\n5\r\n5\r\n4\r\nMie\nte\r\n", 1, 4,
       "Mie\nte", "1993"},
      {"group cut short after the amount", "H\r\n3\r\nMai\r\n1994\r\n0\r\n-70 \r\n", 1, 0, "",
       "1994"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(LoadHostFile(t, "LOOSE.SAL", c.bytes));
    const Ledger& l = ledger();
    EXPECT_EQ(l.bookingCount(), c.count);
    // A month without bookings is compared by a blank Booking, which is why its case expects day 0
    // and an empty text.
    const Booking first = l.bookingCount() >= 1 ? l.booking(1) : Booking{};
    EXPECT_EQ(first.day, c.day1);
    EXPECT_EQ(first.text, c.text1);
    EXPECT_EQ(l.year, c.year);
    EXPECT_EQ(l.monthName, "Mai");
  }
  // The last case: the cut-short group keeps cleared fields, and nothing of a longer month
  // read before stays behind it.
  EXPECT_EQ(ledger().bookings, (std::vector<Booking>{{-70, 0, 0, ""}}));
  EXPECT_EQ(ledger().booking(1).amount, -70);

  ASSERT_TRUE(LoadHostFile(t, "EVEN.SAL", cases[5].bytes));
  EXPECT_EQ(ledger().booking(2).day, 4);
}

// A month is parsed from the bytes on disk, and those are the bytes it hands on for its hash;
// the parse reads every form as the text readers of DosFiles would have shown it.
TEST_F(MonthFileTest, AMonthIsReadFromItsBytesOnDiskInEveryLineEndForm) {
  // Removing one half of the line ends gives the other two forms from the same example.
  std::string lfOnly = kExample;
  std::erase(lfOnly, '\r');
  std::string crOnly = kExample;
  std::erase(crOnly, '\n');
  const std::pair<const char*, std::string> forms[] = {
      {"CR LF", kExample},
      {"LF only", lfOnly},
      {"CR only", crOnly},
      {"text after 0x1A", kExample + "\x1A 100 \r\n 750 \r\n 5 \r\nMehr\r\n"},
      {"LF only, text after 0x1A", lfOnly + "\x1A\r\n 100 \r\n"},
  };
  for (const auto& [what, bytes] : forms) {
    SCOPED_TRACE(what);
    t.WriteHostFile("FORM.SAL", bytes);
    const int raw = t.files->OpenForReading("FORM.SAL", DosFiles::ReadAs::Bytes);
    std::string read;
    // The third argument receives the bytes as read. Their hash has to match the whole file,
    // including what follows 0x1A, although the parser stops there.
    ASSERT_TRUE(LoadMonthInto(t.p(), raw, &read));
    t.files->Close(raw);
    EXPECT_EQ(Sha256Hex(read), Sha256Hex(bytes));
    EXPECT_EQ(MonthFileBytes(ledger()), kExample);

    // The same file opened without Bytes goes through the text reader, and its output must parse
    // to the same month.
    const int text = t.files->OpenForReading("FORM.SAL");
    std::string shown;
    ASSERT_TRUE(t.files->ReadRest(text, shown));
    t.files->Close(text);
    const std::optional<Ledger> asShown = ParseMonthFile(shown).ledger;
    ASSERT_TRUE(asShown.has_value());
    EXPECT_EQ(MonthFileBytes(*asShown), kExample);
  }
}

TEST_F(MonthFileTest, FilesTheLedgerCannotHoldAreRefusedWithNothingKept) {
  std::string tooMany = "H\r\n 1 \r\nMai\r\n1994\r\n 0 \r\n";
  // MAX_BOOKINGS + 1 groups are one too many; taking the last group off again leaves the largest
  // month that loads.
  for (int i = 0; i < MAX_BOOKINGS + 1; ++i) tooMany += " 1 \r\n 1 \r\n 1 \r\nx\r\n";
  std::string full =
      tooMany.substr(0, tooMany.size() - std::string(" 1 \r\n 1 \r\n 1 \r\nx\r\n").size());

  // The numbers do not fit their fields: 3000000000 is above 2147483647, 40000 above 32767, and
  // -32769 one below -32768.
  const std::pair<const char*, std::string> refused[] = {
      {"1000 groups", tooMany},
      {"amount beyond 32 bits",
       "H\r\n 1 \r\nMai\r\n1994\r\n 0 \r\n 3000000000 \r\n 0 \r\n 1 \r\nx\r\n"},
      {"day beyond 16 bits", "H\r\n 1 \r\nMai\r\n1994\r\n 0 \r\n 1 \r\n 1 \r\n 40000 \r\nx\r\n"},
      {"page beyond 16 bits", "H\r\n-32769 \r\nMai\r\n1994\r\n 0 \r\n"},
      {"empty file", ""},
      {"header cut short", "H\r\n 1 \r\nMai\r\n"},
      {"header cut short, LF line ends", "H\n 1 \nMai\n"},
  };
  for (const auto& [what, bytes] : refused) {
    SCOPED_TRACE(what);
    EXPECT_FALSE(LoadHostFile(t, "BAD.SAL", bytes));
    EXPECT_EQ(ledger().bookingCount(), 0);
    EXPECT_EQ(ledger().accountName, "");
    EXPECT_TRUE(ledger().bookings.empty());
  }
  ASSERT_TRUE(LoadHostFile(t, "FULL.SAL", full));
  EXPECT_EQ(ledger().bookingCount(), MAX_BOOKINGS);
}

TEST_F(MonthFileTest, AFailedReadIsAFileErrorAndARefusedMonthIsNot) {
  t.WriteHostFile("LEER.SAL", "");
  const int open = t.files->OpenForReading("LEER.SAL", DosFiles::ReadAs::Bytes);
  ASSERT_NE(open, 0);
  // Just one file was opened here, so the next number belongs to none.
  const int notOpen = open + 1;
  const struct {
    const char* what;
    int file, error;
    int16_t flag;  // as the program's flows see it afterwards
  } cases[] = {
      {"file number not open", notOpen, ERR_BAD_FILE_NUMBER, 1},
      {"read, but no month", open, NOT_A_MONTH_FILE, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    t.p().fileErrorFlag = 0;
    // LoadLedger answers by its result alone. LoadMonthInto below turns a real file error into the
    // flag, but leaves the flag at 0 for a file that was read and holds no month.
    FileResult<Ledger> loaded = LoadLedger(*t.files, c.file);
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error(), c.error);
    EXPECT_EQ(t.p().fileErrorFlag, 0);  // the result says it, not the handler

    // Filled first, so that an empty ledger afterwards shows that a failed load discards the old
    // month.
    FillExample(ledger());
    EXPECT_FALSE(LoadMonthInto(t.p(), c.file));
    EXPECT_EQ(t.p().fileErrorFlag, c.flag);
    EXPECT_EQ(ledger(), Ledger{});
  }
  t.files->Close(open);
}

class SaveLedgerTest : public MonthFileTest {
 protected:
  void SetUp() override {
    // The base has to start the program before its ledger is filled.
    MonthFileTest::SetUp();
    FillExample(ledger());
  }
  // Runs SaveLedger over the keys; its result, or nullopt when the keys ran out first.
  std::optional<SaveResult> Save() {
    // Stays empty when the run is broken off inside the dialog, a question or a message, so
    // nullopt means the program was waiting for a key.
    std::optional<SaveResult> result;
    t.RunUntilScriptEnds(
        [&] { result = SaveLedger(t.filesDesk(), t.p().ledger, t.p().shell.lastFileName); });
    return result;
  }
  bool ScreenShows(const std::string& text) {
    for (int row = 1; row <= 25; ++row)
      if (t.Row(row).find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(SaveLedgerTest, TypedNameGetsTheExtensionAndTheFileItsBytes) {
  t.console.Type("MAI93.TXT\r");
  EXPECT_EQ(Save(), SaveResult::Saved);
  EXPECT_EQ(t.ReadHostFile("MAI93.SAL"), kExample);
  EXPECT_EQ(t.p().shell.lastFileName, "MAI93.SAL");
  EXPECT_FALSE(t.HostFileExists("MAI93.TXT"));
}

TEST_F(SaveLedgerTest, CancelledDialogWritesNothing) {
  t.console.Press({keys::kEsc, keys::kEsc});
  EXPECT_EQ(Save(), SaveResult::Cancelled);
  EXPECT_EQ(t.console.script.size(), 0u);
  EXPECT_EQ(ledger().bookingCount(), 1);
}

TEST_F(SaveLedgerTest, ExistingFileAsksAndNoBringsTheDialogBackWithTheName) {
  t.WriteHostFile("MAI93.SAL", "alt");
  t.console.Type("MAI93\r");
  t.console.Type("n");
  EXPECT_EQ(Save(), std::nullopt);  // waits in the dialog again
  EXPECT_EQ(t.ReadHostFile("MAI93.SAL"), "alt");
  EXPECT_EQ(t.Text(6, 12, 20), "MAI93.SAL");  // the dialog's name field

  // The second Save opens a new dialog; Enter alone is enough, because the name from before is
  // offered again, and j then agrees to overwrite.
  t.console.Type("\rj");
  EXPECT_EQ(Save(), SaveResult::Saved);
  EXPECT_EQ(t.ReadHostFile("MAI93.SAL"), kExample);
}

TEST_F(SaveLedgerTest, ReplacedMonthIsKeptAsBakBesideIt) {
  t.WriteHostFile("MAI93.SAL", "alt");
  t.console.Type("MAI93\rj");
  EXPECT_EQ(Save(), SaveResult::Saved);
  EXPECT_EQ(t.ReadHostFile("MAI93.SAL"), kExample);
  EXPECT_EQ(t.ReadHostFile("MAI93.BAK"), "alt");
  // A new month replaces nothing and keeps nothing.
  t.console.Type("JUNI93\r");
  EXPECT_EQ(Save(), SaveResult::Saved);
  EXPECT_FALSE(t.HostFileExists("JUNI93.BAK"));
}

TEST_F(SaveLedgerTest, APipeUnderTheNameIsTheFileErrorAtOnceAndNotWrittenInto) {
  // Opening a pipe with nobody at its other end can block, so a program that tried to read or
  // write it could hang here.
  ASSERT_EQ(::mkfifo((t.root / "PIPE.SAL").c_str(), 0644), 0);
  t.console.Type("PIPE\r");
  std::optional<SaveResult> result = Save();
  EXPECT_EQ(result, std::nullopt);  // waits on the message, not on the pipe
  EXPECT_TRUE(ScreenShows("Falscher Dateiname oder Laufwerksfehler weiter mit ENTER"));
  EXPECT_FALSE(ScreenShows("Eine Datei mit diesem Namen"));
  EXPECT_TRUE(std::filesystem::is_fifo(t.root / "PIPE.SAL"));
  EXPECT_FALSE(t.HostFileExists("PIPE.BAK"));
}

// A host name that does not fit 8.3 is offered under its alias; saving under the alias
// replaces that host file instead of writing a second one beside it.
TEST_F(SaveLedgerTest, SavingUnderAnAliasReplacesItsHostFile) {
  t.WriteHostFile("mai 93.sal", "alt");
  // The alias leaves out the blank and ends in ~1; j is needed because the host file counts as
  // existing.
  t.console.Type("MAI93~1\rj");
  EXPECT_EQ(Save(), SaveResult::Saved);
  EXPECT_EQ(t.ReadHostFile("mai 93.sal"), kExample);
  EXPECT_FALSE(t.HostFileExists("MAI93~1.SAL"));
}

TEST_F(SaveLedgerTest, OverwriteQuestionWindow) {
  t.WriteHostFile("MAI93.SAL", "alt");
  t.console.Type("MAI93\r");
  Save();
  EXPECT_TRUE(ScreenShows("Eine Datei mit diesem Namen"));
  EXPECT_TRUE(ScreenShows("überschreiben ?  [J/N]"));
  EXPECT_EQ(t.console.beeps, 1);
}

TEST_F(SaveLedgerTest, FailuresWhileWritingKeepTheOldFileAndShowTheDialogAgain) {
  struct Case {
    const char* what;
    void (*inject)(FileFaults&);
  };
  // The faults hit the start, the middle and the end of writing. With writesBeforeFault at 2, two
  // writes go through and the third fails.
  const Case cases[] = {
      {"create", [](FileFaults& f) { f.create = 70; }},
      {"third line", [](FileFaults& f) { f.write = 61, f.writesBeforeFault = 2; }},
      {"close", [](FileFaults& f) { f.close = 61; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t.WriteHostFile("MAI93.SAL", "alt");
    // The dialog is to start without the name typed in the case before.
    t.p().shell.lastFileName.clear();
    c.inject(t.faults);
    t.console.Type("MAI93\rj\r");  // name, overwrite, Enter on the error message
    // Two Esc leave the dialog; Cancelled with no key left over shows that the dialog did come
    // back after the message.
    t.console.Press({keys::kEsc, keys::kEsc});
    EXPECT_EQ(Save(), SaveResult::Cancelled);
    EXPECT_EQ(t.ReadHostFile("MAI93.SAL"), "alt");
    EXPECT_EQ(ledger().bookingCount(), 1);
    EXPECT_EQ(t.console.script.size(), 0u);
  }
}

}  // namespace
