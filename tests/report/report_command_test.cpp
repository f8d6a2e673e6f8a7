// --bericht on month files and their logs on a drive: what it writes, and what it refuses
// without writing anything.
#include "report/report_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "changelog/log_hash.h"
#include "changelog/save_records.h"
#include "ledger/month_format.h"
#include "support/capture_printer.h"
#include "support/drive_folder.h"
#include "support/fixed_clock.h"
#include "support/months.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr const char* TIME = "2026-03-31T18:00:00+02:00";

Ledger Month(std::string account, std::string name, int32_t opening,
             std::vector<EnteredBooking> bookings) {
  return MonthOf({std::move(account), 1, std::move(name), "2026", opening}, std::move(bookings));
}

// Two months of one account that follow on from each other, in cents: February opens at 10000,
// spends 2500 and closes at 7500, where March opens, takes in 1500 and closes at 9000. February
// has no log, March has one, so the report meets both states.
class ReportCommand : public DriveFolderTest {
 protected:
  void SetUp() override {
    DriveFolderTest::SetUp();
    // A fatal failure in the base's SetUp ends only that function; without this check the files
    // would be written to a drive that was not set up.
    if (HasFatalFailure()) return;
    Write("FEB26.SAL", MonthFileBytes(Month("Kasse", "Februar", 10000, {{-2500, 3, "Miete"}})));
    const Ledger march = Month("Kasse", "März", 7500, {{1500, 2, "Beitrag"}});
    // The same bytes go to the drive and into the log's hash, so the log fits the file.
    const std::string bytes = MonthFileBytes(march);
    Write("MRZ26.SAL", bytes);
    // Its log as a save leaves it, then a count of the till.
    LogTail tail;
    // tail goes through this call and then the one for the count, so the count's line continues
    // the chain the save began.
    std::string log = ChainedLines(
        tail, SaveRecords(tail, std::nullopt, "", march, "MRZ26.SAL", Sha256Hex(bytes)), TIME,
        "anna");
    ChangeRecord count;
    count.kind = RecordKind::CashCount;
    count.position = 1;
    count.cashCount.pieces[5] = 9;  // nine tens
    count.cashCount.counted = 9000;
    // The count equals March's closing balance, 7500 + 1500, so it has no difference.
    count.cashCount.bookBalance = 9000;
    count.cashCount.day = 31;
    count.cashCount.countedBy = "Anna";
    count.cashCount.secondPerson = "Jörg";
    log += ChainedLines(tail, {count}, TIME, "anna");
    Write("MRZ26.LOG", log);
  }
  // Empties both streams first, so a test may call it repeatedly and see just the last run's
  // output. With no destination the report goes to out as text; with one it goes there as a PDF.
  int Run(const std::vector<std::string>& names, PrinterPort* destination = nullptr,
          ReportOptions options = {}) {
    out.str("");
    err.str("");
    FixedClock clock(Date{4, 1, 2027});
    return RunReport(*files, root, names, options, clock, destination, out, err);
  }
  std::ostringstream out, err;
};

TEST_F(ReportCommand, TheTextHoldsTheMonthsTheirLogsAndTheCounts) {
  Write("KATEGORIEN.INI", "[Ausgaben]\nMiete* = Raumkosten\n");
  // March is named first, yet the period below starts with February.
  ASSERT_EQ(Run({"MRZ26.SAL", "FEB26.SAL"}), 0) << err.str();
  EXPECT_THAT(err.str(), IsEmpty());
  const std::string text = out.str();
  EXPECT_THAT(text, HasSubstr("Zeitraum:  Februar 2026 bis März 2026"));
  EXPECT_THAT(text, HasSubstr("Anfangsbestand Februar 2026  100,00"));
  EXPECT_THAT(text, HasSubstr("Endbestand März 2026          90,00"));
  EXPECT_THAT(text, HasSubstr("FEB26.SAL  kein Protokoll"));
  EXPECT_THAT(text, HasSubstr("MRZ26.SAL  in Ordnung"));
  EXPECT_THAT(text, HasSubstr("Raumkosten"));
  EXPECT_THAT(text, HasSubstr("31.03.2026  Anna und Jörg"));
  EXPECT_THAT(text, HasSubstr("Kette des Kontos: keine"));
}

TEST_F(ReportCommand, ThePdfGoesToTheDestinationAsOneJob) {
  CapturePrinter pdf;
  ASSERT_EQ(Run({"FEB26.SAL", "MRZ26.SAL"}, &pdf), 0) << err.str();
  EXPECT_EQ(pdf.jobs, 1);
  // The job's title is in code page 437, where 0x84 is ä, unlike the UTF-8 text of the report.
  EXPECT_EQ(pdf.title, "Kassenbericht Kasse Februar 2026 bis M\x84rz 2026");
  EXPECT_EQ(pdf.bytes.substr(0, 5), "%PDF-");
  EXPECT_THAT(out.str(), IsEmpty());
}

TEST_F(ReportCommand, RefusalsNameTheCauseAndWriteNothing) {
  Write("HAUS.SAL", MonthFileBytes(Month("Haushalt", "April", 9000, {})));
  Write("BAD.INI", "[Einnahmen]\nBeitrag* = Mitglieder\nnur Text\n");
  struct Case {
    std::vector<std::string> months;
    ReportOptions options;
    const char* message;
  };
  const Case cases[] = {
      {{"FEB26.SAL", "HAUS.SAL"},
       {},
       "die Monate gehören zu zwei Konten: \"Kasse\" (FEB26.SAL) "
       "und \"Haushalt\" (HAUS.SAL)"},
      {{"FEB26.SAL", "WEG.SAL"}, {}, "WEG.SAL"},
      {{"FEB26.SAL"}, {root / "BAD.INI"}, ", Zeile 3: weder [Abschnitt] noch eine Regel"},
      {{"FEB26.SAL"}, {root / "FEHLT.INI"}, "FEHLT.INI gibt es nicht"},
  };
  for (const Case& c : cases) {
    CapturePrinter pdf;
    // Tried in both forms, as each has its own place to write: no job may reach the printer and no
    // text may reach out.
    EXPECT_EQ(Run(c.months, &pdf, c.options), 1) << c.message;
    EXPECT_THAT(err.str(), HasSubstr(c.message));
    EXPECT_EQ(pdf.jobs, 0);
    EXPECT_EQ(Run(c.months, nullptr, c.options), 1);
    EXPECT_THAT(out.str(), IsEmpty());
  }
}

TEST_F(ReportCommand, ADestinationThatFailsIsNamedAndTheJobGivenUp) {
  CapturePrinter pdf;
  pdf.writeError = 57;
  EXPECT_EQ(Run({"FEB26.SAL"}, &pdf), 1);
  EXPECT_THAT(err.str(), HasSubstr("(Fehler 57)"));
}

}  // namespace
