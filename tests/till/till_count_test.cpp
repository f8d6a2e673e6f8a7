/*
 * Follows a cash count from the typed items to the files it leaves behind. The plan tests call
 * PlanCount on months in memory and check which day and book balance (Soll) a count is held
 * against, what gets booked and why a count is refused. The item tests turn command words into
 * pieces. The last group runs CountTill on a real folder and reads back month file, log, account
 * chain, backup and paper, since a count must leave them agreeing with each other, and a refused
 * one must leave month file and log untouched.
 */
#include "till/till_count.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "books/lock.h"
#include "changelog/account_chain.h"
#include "changelog/audit.h"
#include "changelog/log_hash.h"
#include "ledger/month_format.h"
#include "platform/cp437.h"
#include "support/capture_printer.h"
#include "support/fixed_clock.h"
#include "support/host_bytes.h"
#include "support/months.h"
#include "support/program_on_drive.h"
#include "till/count_items.h"

namespace fs = std::filesystem;

namespace {

// Days 3, 5, 5, 12 from 100,00: balances 125,00, 113,00, 163,00, 143,00.
Ledger May() {
  return MonthOf(
      {"Kasse", 1, "Mai", "1994", 10000},
      {{2500, 3, "Beitrag"}, {-1200, 5, "Porto"}, {5000, 5, "Spende"}, {-2000, 12, "Miete"}});
}

// Pieces worth the amount in cents, in 1-cent coins and 500-euro notes only where it matters.
CashCountEntry Counted(int64_t cents) {
  // Works for any amount from 0 up: 17000 gives no note and 17000 one-cent coins, 70000 gives one
  // note and 20000 coins.
  CashCountEntry entry;
  entry.pieces[0] = cents / 50000;
  entry.pieces[DENOMINATION_COUNT - 1] = cents % 50000;
  entry.countedBy = "Anna";
  return entry;
}

// Well after May 1994, so that May() is a past month; the tests get a current month by renaming it
// to Januar 2027.
const Date TODAY{4, 1, 2027};

TEST(PlanCountTest, SollAndDayFollowTheDayRule) {
  struct Case {
    const char* what;
    Ledger month;
    Date today;
    std::optional<int> day;
    int countDay, position;
    int32_t soll;
  };
  // February of a leap year without bookings: the count falls on day 29, and the opening balance
  // is the Soll.
  Ledger empty = MonthOf({"Kasse", 1, "Februar", "1996", 777}, {});
  Ledger current = May();
  current.year = "2027";
  current.monthName = "Januar";
  // The position is that of the last booking whose day is not after the counted day, and the Soll
  // is its balance. Day 5 has bookings 2 and 3, so 3 counts, with 163,00. Today, the 4th, lies
  // between days 3 and 5, so position 1 with 125,00 holds. Position 0 means that no booking comes
  // before the count and the opening balance stands.
  const Case cases[] = {
      {"a past month: its latest day", May(), TODAY, std::nullopt, 12, 4, 14300},
      {"a day given", May(), TODAY, 5, 5, 3, 16300},
      {"a day before every booking", May(), TODAY, 2, 2, 0, 10000},
      {"the current month: today", current, TODAY, std::nullopt, 4, 1, 12500},
      {"the current month, a day given", current, TODAY, 12, 12, 4, 14300},
      {"no bookings: the month's last day", empty, TODAY, std::nullopt, 29, 0, 777},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CountResult r = PlanCount(c.month, c.today, Counted(0), CountBooking::None, c.day, 1);
    ASSERT_TRUE(r.Counted()) << r.reason;
    EXPECT_EQ(r.protocol.day, c.countDay);
    EXPECT_EQ(r.protocol.book.position, c.position);
    EXPECT_EQ(r.protocol.book.balance, c.soll);
    EXPECT_EQ(r.month, c.month);  // nothing booked
  }
}

TEST(PlanCountTest, TheBookingStandsAfterTheDaysLastAndMakesIstTheBalance) {
  for (CountBooking booking : {CountBooking::DailyTakings, CountBooking::Difference}) {
    // The Soll on day 5 is 163,00, so 170,00 in the till leaves 7,00 to book as the new booking 4.
    // The rent of day 12 moves to position 5, and its balance goes from 143,00 to 150,00. With a
    // surplus both kinds of booking differ in their text alone.
    const CountResult r = PlanCount(May(), TODAY, Counted(17000), booking, 5, 3);
    ASSERT_TRUE(r.Counted()) << r.reason;
    EXPECT_EQ(r.protocol.Difference(), 700);
    EXPECT_EQ(r.protocol.bookingPosition, 4);
    ASSERT_EQ(r.month.bookingCount(), 5);
    const Booking& b = r.month.booking(4);
    EXPECT_EQ(b.amount, 700);
    EXPECT_EQ(b.day, 5);
    EXPECT_EQ(b.balance, 17000);
    EXPECT_EQ(b.text, CountBookingText(booking, 3));
    EXPECT_EQ(r.month.booking(5).balance, 15000);  // the later booking moves with it
  }
  EXPECT_EQ(CountBookingText(CountBooking::Difference, 3), "Kassendifferenz Zählung 3"_cp);
  // The text is in code page 437, one byte for each character, so its size in bytes can be held
  // against the length of the text field.
  EXPECT_LE(CountBookingText(CountBooking::Difference, 999).size(), std::size_t{TEXT_LENGTH});
  // A shortfall is a difference too; no difference books nothing.
  const CountResult shortfall =
      PlanCount(May(), TODAY, Counted(14000), CountBooking::Difference, {}, 1);
  // Without a day the count falls on day 12, the last one booked: 140,00 against 143,00 appends a
  // booking of -3,00.
  ASSERT_TRUE(shortfall.Counted());
  EXPECT_EQ(shortfall.month.booking(5).amount, -300);
  EXPECT_EQ(shortfall.month.booking(5).balance, 14000);
  const CountResult even = PlanCount(May(), TODAY, Counted(14300), CountBooking::Difference, {}, 1);
  ASSERT_TRUE(even.Counted());
  // The protocol tells what was really booked, not what was asked for: a difference booking was
  // wanted, but with nothing to book it says None.
  EXPECT_EQ(even.protocol.booked, CountBooking::None);
  EXPECT_EQ(even.month, May());
}

TEST(PlanCountTest, Refusals) {
  Ledger unordered = May();
  // Day 6 would put the booking after the one of day 5, yet a booking of day 9 already stands
  // before that place. No position keeps the days in order, so the count is refused.
  unordered.booking(2).day = 9;  // days 3, 9, 5, 12
  RecomputeBalances(unordered, 1);
  // The bookings add up to more than 0, so a count of 0 has a difference to book and the full
  // month really stands in its way.
  std::vector<EnteredBooking> many(MAX_BOOKINGS, EnteredBooking{1, 1, "x"});
  const Ledger full = MonthOf({"Kasse", 1, "Mai", "1994", 0}, many);
  // The balances run from the limit less 300 on day 2 to the limit less 100 on day 9. A count on
  // day 2 at the limit less 100 books +200, which still fits there, but lifts day 9 to 100 over
  // the limit. So the balances after the new booking have to be checked too.
  const Ledger nearLimit =
      MonthOf({"Kasse", 1, "Mai", "1994", BALANCE_LIMIT - 100}, {{-200, 2, "a"}, {200, 9, "b"}});
  CashCountEntry negative = Counted(100);
  negative.pieces[3] = -1;
  struct Case {
    const char* what;
    Ledger month;
    CashCountEntry entry;
    CountBooking booking;
    std::optional<int> day;
    CountRefusal refusal;
  };
  const Case cases[] = {
      {"a day 0", May(), Counted(0), CountBooking::None, 0, CountRefusal::DayOutOfRange},
      {"a day 32", May(), Counted(0), CountBooking::None, 32, CountRefusal::DayOutOfRange},
      {"a negative count", May(), negative, CountBooking::None, {}, CountRefusal::NotAWholeCount},
      {"Ist over the limit",
       May(),
       Counted(int64_t{BALANCE_LIMIT} + 1),
       CountBooking::None,
       {},
       CountRefusal::TotalBeyondLimit},
      {"a sum beyond 64 bits",
       May(),
       [] {
         CashCountEntry e;
         // Worth 50000 cents apiece, these notes exceed a 64-bit sum. The total must be recognised
         // as too large, not wrap round to a number that looks possible.
         e.pieces[0] = INT64_MAX / 2;
         return e;
       }(),
       CountBooking::None,
       {},
       CountRefusal::TotalBeyondLimit},
      {"an earlier booking of a later day", unordered, Counted(0), CountBooking::None, 6,
       CountRefusal::DayOutOfOrder},
      {"takings of a shortfall",
       May(),
       Counted(14000),
       CountBooking::DailyTakings,
       {},
       CountRefusal::NoSurplus},
      {"takings of no difference",
       May(),
       Counted(14300),
       CountBooking::DailyTakings,
       {},
       CountRefusal::NoSurplus},
      {"a full month", full, Counted(0), CountBooking::Difference, {}, CountRefusal::MonthFull},
      {"a later balance beyond the limit", nearLimit, Counted(BALANCE_LIMIT - 100),
       CountBooking::Difference, 2, CountRefusal::BookingBeyondLimit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A refusal carries a reason for the user and hands the month back unchanged.
    const CountResult r = PlanCount(c.month, TODAY, c.entry, c.booking, c.day, 1);
    EXPECT_EQ(r.refusal, c.refusal);
    EXPECT_FALSE(r.reason.empty());
    EXPECT_EQ(r.month, c.month);
  }
  // A full month is counted all the same when nothing is to be booked.
  EXPECT_TRUE(PlanCount(full, TODAY, Counted(0), CountBooking::None, {}, 1).Counted());
}

TEST(CountItemsTest, ItemsBecomePiecesOrAReason) {
  std::string reason;
  // Items are parted by blanks or tabs, and a value may be written with comma or point and with or
  // without its last zero: 0.2 is the 20-cent coin, and seven of them make the 140 in the sum. An
  // item with 0 pieces is accepted and adds nothing.
  const std::optional<Pieces> pieces =
      CountItems("  500=1 50=3\t0,50=4 0.2=7 2,00=0 0,01=12 ", reason);
  ASSERT_TRUE(pieces) << reason;
  EXPECT_EQ(*CountedTotal(*pieces), 50000 + 15000 + 200 + 140 + 12);
  EXPECT_EQ((*pieces)[9], 4);
  EXPECT_TRUE(CountItems("", reason));
  // Each message must name what is wrong with the item. Repeats are found by value and not by
  // spelling, so 50 and 50,00 are the same note given twice.
  const struct {
    const char* items;
    const char* named;
  } refused[] = {
      {"3=1", "3 ist kein Schein"},
      {"0,03=1", "0,03 ist kein"},
      {"50=-1", "keine ganze Zahl ab 0"},
      {"50=1,5", "keine ganze Zahl"},
      {"50=", "keine ganze Zahl"},
      {"50=1 50,00=2", "50 ist zweimal"},
      {"50", "WERT=ANZAHL"},
      {"50=9999999999", "keine ganze Zahl"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.items);
    reason.clear();
    EXPECT_FALSE(CountItems(r.items, reason));
    EXPECT_NE(reason.find(r.named), std::string::npos) << reason;
  }
  EXPECT_EQ(CountBookingOf("Tageseinnahme"), CountBooking::DailyTakings);
  EXPECT_EQ(CountBookingOf("differenz"), CountBooking::Difference);
  EXPECT_FALSE(CountBookingOf("ausgabe"));
  EXPECT_EQ(CountDayArgument("31"), 31);
  // The whole argument has to be a plain day from 1 to 31: "1a" must not pass as 1, and "007" is
  // refused although its value would be in range.
  for (const char* day : {"0", "32", "", "1a", "-1", "007"})
    EXPECT_FALSE(CountDayArgument(day)) << day;
}

// A month file on a drive, counted as the command and the screen count it.
struct Till {
  // Declared before files, so the folder exists when the drive is set up and is removed only after
  // files is gone.
  TemporaryDrive drive{"saldimora-till"};
  std::unique_ptr<DosFiles> files;
  FixedClock clock{TODAY};
  CapturePrinter printer;
  Till() {
    DriveMap d;
    d['C'] = drive.root;
    files = std::make_unique<DosFiles>(d);
    files->StartIn(drive.root);
  }
  fs::path File() const { return drive.root / "MAI94.SAL"; }
  fs::path Log() const { return drive.root / "MAI94.LOG"; }
  // Goes straight to the host file, past the log and the chain. That is how a test gets a month
  // without a log, or one changed behind the program's back.
  void Write(const Ledger& month) {
    std::ofstream(File(), std::ios::binary) << MonthFileBytes(month);
  }
  CountResult Count(CashCountEntry entry, CountBooking booking = CountBooking::None,
                    std::optional<int> day = {}, bool print = false) {
    // Month and hash are taken afresh from the disk at each call, as if the month had just been
    // opened. Counts can therefore follow one another without being refused as changed on disk.
    const std::string bytes = HostBytes(File());
    TillDesk desk{*files, clock, "kasse", &printer, ProtocolForm{1, 0}};
    return CountTill(desk, *ParseMonthFile(bytes).ledger, MonthOrigin{File(), Sha256Hex(bytes), {}},
                     entry, booking, day, print);
  }
  // The kinds of the log's records in order, one record to a line. The search text is seven
  // characters long, and the kind runs from there to the next quote.
  std::vector<std::string> Kinds() const {
    std::vector<std::string> kinds;
    std::istringstream lines(HostBytes(Log()));
    for (std::string line; std::getline(lines, line);) {
      const std::size_t at = line.find("\"art\":\"") + 7;
      kinds.push_back(line.substr(at, line.find('"', at) - at));
    }
    return kinds;
  }
  // The audit's findings on file and log, the chain's on the month included.
  std::string Findings() const {
    const std::string bytes = HostBytes(File());
    const AccountChain chain = ReadAccountChainBytes(HostBytes(drive.root / "KASSE.KETTE"));
    LogFileLines lines;
    EXPECT_EQ(lines.Open(Log()), 0);
    // The audit reads the log through heads, so Judge can hold the log against the account chain
    // only after the audit has run. Its notes are left out of the result; its findings are added
    // to those of the audit.
    HeadsInLog heads(&lines, chain, ChainNameOf(File()));
    const MonthAudit audit = AuditMonthLines("MAI94.SAL", *ParseMonthFile(bytes).ledger,
                                             Sha256Hex(bytes), &heads, AuditOptions{});
    std::vector<AuditFinding> findings = audit.findings;
    std::vector<std::string> notes;
    heads.Judge(findings, notes);
    // A month missing from the chain gets a line of its own, so an empty result also proves that
    // the chain knows the month.
    std::string out = chain.Knows(ChainNameOf(File())) ? "" : "the chain does not know it\n";
    for (const AuditFinding& f : findings) out += f.text + "\n";
    return out;
  }
};

using Kinds = std::vector<std::string>;

TEST(CountTillTest, AMonthWithoutALogIsTakenOverThenCountedAndBooked) {
  Till t;
  t.Write(May());
  const CountResult first = t.Count(Counted(15000));
  ASSERT_TRUE(first.Counted()) << first.reason;
  // The month is taken into the log first, so that the count has a recorded state to refer to. The
  // till holds 7,00 more than the books, but no booking was asked for, so the month file keeps its
  // bytes and no backup is made.
  EXPECT_EQ(t.Kinds(), (Kinds{"uebernommen", "kassensturz", "gespeichert"}));
  EXPECT_EQ(t.Findings(), "");
  EXPECT_EQ(HostBytes(t.File()), MonthFileBytes(May()));
  EXPECT_FALSE(fs::exists(t.drive.root / "MAI94.BAK"));
  EXPECT_EQ(first.protocol.entry.countedBy, "Anna");
  EXPECT_EQ(first.protocol.number, 1);

  // The log now names the file as saved: a second count without booking adds itself alone.
  CashCountEntry byLogin = Counted(15000);
  // With no name in the entry, the login name of the desk stands as the one who counted.
  byLogin.countedBy.clear();
  const CountResult second = t.Count(byLogin);
  ASSERT_TRUE(second.Counted()) << second.reason;
  EXPECT_EQ(second.protocol.entry.countedBy, "kasse");
  EXPECT_EQ(t.Kinds(), (Kinds{"uebernommen", "kassensturz", "gespeichert", "kassensturz"}));

  const CountResult booked = t.Count(Counted(15000), CountBooking::Difference, {}, true);
  ASSERT_TRUE(booked.Counted()) << booked.reason;
  // The booking goes to the end of the month and is logged as "gebucht". It is number 3 because
  // the two counts before it are numbered as well, though they booked nothing.
  EXPECT_EQ(t.Kinds(), (Kinds{"uebernommen", "kassensturz", "gespeichert", "kassensturz",
                              "kassensturz", "gebucht", "gespeichert"}));
  EXPECT_EQ(t.Findings(), "");
  const Ledger now = *ParseMonthFile(HostBytes(t.File())).ledger;
  ASSERT_EQ(now.bookingCount(), 5);
  EXPECT_EQ(now.booking(5).text, "Kassendifferenz Zählung 3"_cp);
  EXPECT_EQ(now.balanceAfter(5), 15000);
  EXPECT_EQ(now, booked.month);
  // The first write that changes the month keeps the bytes from before it as the backup.
  EXPECT_EQ(HostBytes(t.drive.root / "MAI94.BAK"), MonthFileBytes(May()));
  // The result carries the hash of the file just written. A caller who kept the old one would have
  // the next count refused as changed on disk.
  EXPECT_EQ(booked.origin.sha256, Sha256Hex(HostBytes(t.File())));

  // The paper carries the head of the log after the count.
  const std::string log = HostBytes(t.Log());
  // The last record's hash starts eight characters after the match and has the 64 hex digits of a
  // SHA-256; the protocol carries the first 16.
  const std::string lastHash = log.substr(log.rfind("\"hash\":\"") + 8, 64);
  EXPECT_EQ(booked.protocol.chainHead, lastHash.substr(0, 16));
  EXPECT_EQ(t.printer.jobs, 1);
  EXPECT_NE(t.printer.bytes.find("Kette: " + lastHash.substr(0, 16)), std::string::npos);
  EXPECT_NE(t.printer.bytes.find("Ist (gezählt):"_cp), std::string::npos);
}

TEST(CountTillTest, ABookingInsideTheMonthIsInsertedAfterItsDay) {
  Till t;
  t.Write(May());
  const CountResult r = t.Count(Counted(20000), CountBooking::DailyTakings, 5);
  ASSERT_TRUE(r.Counted()) << r.reason;
  // The Soll of day 5 is 163,00, so 200,00 in the till makes takings of 37,00. They go in before
  // the booking of day 12 and are therefore logged as "eingefuegt", not "gebucht".
  EXPECT_EQ(t.Kinds(), (Kinds{"uebernommen", "kassensturz", "eingefuegt", "gespeichert"}));
  EXPECT_EQ(t.Findings(), "");
  const Ledger now = *ParseMonthFile(HostBytes(t.File())).ledger;
  EXPECT_EQ(now.booking(4).text, "Tageseinnahme Zählung 1"_cp);
  EXPECT_EQ(now.booking(4).amount, 3700);
  EXPECT_EQ(now.balanceAfter(4), 20000);
  EXPECT_EQ(now.bookingCount(), 5);
}

TEST(CountTillTest, RefusedCountsWriteNothing) {
  for (const char* what : {"locked", "changed on disk", "file gone", "print only after"}) {
    SCOPED_TRACE(what);
    Till t;
    t.Write(May());
    // An accepted count comes first, so that there is a log whose bytes can be compared
    // afterwards.
    ASSERT_TRUE(t.Count(Counted(100)).Counted());
    const std::string bytes = HostBytes(t.File());
    const std::string origin = Sha256Hex(bytes);
    CountRefusal expected = CountRefusal::None;
    // File and hash as they were when the month was opened, kept from before the changes below.
    // CountTill can notice a change made since then by this hash.
    MonthOrigin stale{t.File(), origin, {}};
    if (std::string(what) == "locked") {
      std::ostringstream out, err;
      ASSERT_EQ(RunLock(*t.files, t.drive.root, {"MAI94.SAL"}, out, err), 0) << err.str();
      expected = CountRefusal::Locked;
    } else if (std::string(what) == "changed on disk") {
      // Only a text differs, while amounts and balances stay the same, so comparing balances would
      // not find the change.
      Ledger other = May();
      other.booking(1).text = "geändert"_cp;
      t.Write(other);
      expected = CountRefusal::ChangedOnDisk;
    } else if (std::string(what) == "file gone") {
      fs::remove(t.File());
      expected = CountRefusal::ChangedOnDisk;
    } else {
      // A refusal of the plan comes before the printer.
      expected = CountRefusal::NoSurplus;
    }
    // Taken after the case has been set up, so that the lock or the changed file is not put down
    // to the count. For the missing file both reads are empty, which shows that the count did not
    // create it again.
    const std::string logBefore = HostBytes(t.Log());
    const std::string diskBefore = HostBytes(t.File());
    TillDesk desk{*t.files, t.clock, "kasse", &t.printer, ProtocolForm{}};
    // Only 1,00 is in the till against 143,00 in the books. That shortfall could be booked as a
    // difference, so the lock or the change on disk must be what stops those cases; as takings it
    // is refused by the plan itself. Printing is asked for each time, yet no job may begin.
    const CountResult r = CountTill(
        desk, *ParseMonthFile(bytes).ledger, stale, Counted(100),
        expected == CountRefusal::NoSurplus ? CountBooking::DailyTakings : CountBooking::Difference,
        {}, true);
    EXPECT_EQ(r.refusal, expected) << r.reason;
    EXPECT_EQ(HostBytes(t.Log()), logBefore);
    EXPECT_EQ(HostBytes(t.File()), diskBefore);
    EXPECT_FALSE(fs::exists(t.drive.root / "MAI94.BAK"));
    EXPECT_EQ(t.printer.jobs, 0);
  }
}

TEST(CountTillTest, AFailedPrintLeavesTheCountStanding) {
  Till t;
  t.Write(May());
  t.printer.writeError = 27;
  const CountResult r = t.Count(Counted(100), CountBooking::None, {}, true);
  ASSERT_TRUE(r.Counted()) << r.reason;
  // The printer's error is reported beside the result and not as a refusal: the count is already
  // in the log and must not be entered again because the paper failed.
  EXPECT_EQ(r.printError, 27);
  // Taking over, count and save, the same three records as after a first count without printing.
  EXPECT_EQ(t.Kinds().size(), 3u);
}

}  // namespace
