/*
 * Audits a month file against its change log after one or both were damaged, replaced or extended
 * in a known way, and compares the findings text by text. Most tests start from the nine entries
 * of ThreeSaves, others from records they chain themselves. SaveRecords works out a save's records
 * from the log's tail and the month on disk, ChainedLines turns them into lines and moves the tail
 * on, and the audit then reads month, bytes and log as they stand. Changing one of these without
 * the others is how a test plays a tampering. Faults in the bookings alone leave the audit's state
 * at InOrder.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "books/verify_command.h"
#include "books/verify_fixture.h"
#include "changelog/edit_script.h"
#include "changelog/log_hash.h"
#include "changelog/save_records.h"
#include "ledger/month_format.h"
#include "support/months.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using namespace verify_fixture;

TEST(Verify, ALogOfThreeSavesIsInOrder) {
  const LoggedMonth m = ThreeSaves();
  // Four entries from the first save, two from the second, three from the third. The entry numbers
  // expected throughout these tests count on from here, so a record more or less in ThreeSaves
  // shifts them.
  ASSERT_EQ(LinesOf(m.log).size(), 9u);
  const MonthAudit audit = m.Audit();
  EXPECT_THAT(Texts(audit), IsEmpty());
  EXPECT_TRUE(audit.hasLog);
  EXPECT_FALSE(audit.locked);
  EXPECT_EQ(audit.State(), LogState::InOrder);
  // The chain head is the first 16 characters of the last line's hash.
  EXPECT_EQ(audit.chainHead, m.tail.lastHash.substr(0, 16));
  EXPECT_EQ(audit.lastNumber, 9);
}

// Each case spoils a fresh copy of the same month and log. The lists are compared whole, so a case
// also shows that one cause does not bring further findings with it.
TEST(Verify, EachTamperingIsNamed) {
  struct Case {
    const char* name;
    std::function<void(LoggedMonth&)> tamper;
    std::vector<std::string> findings;
  };
  const std::vector<Case> cases = {
      {"no log",
       [](LoggedMonth& m) { m.log.clear(), m.log.shrink_to_fit(); },
       {"das Änderungsprotokoll ist leer"}},
      {"a byte of a log line",
       [](LoggedMonth& m) { m.log[m.log.find("Porto")] = 'p'; },
       {"Eintrag 3: Zeile verändert, ihr Hash stimmt nicht (Kette unterbrochen)"}},
      {"the last line dropped",
       [](LoggedMonth& m) {
         // Entry 9 is the last "gespeichert". Without it the chain is still whole, and only the
         // file, which matches the state after entry 8, shows that a line is gone.
         auto lines = LinesOf(m.log);
         lines.pop_back();
         m.log = Joined(lines);
       },
       {"die Datei hat den Stand nach Eintrag 8, das Protokoll aber kein \"gespeichert\" dazu: "
        "die letzte Zeile fehlt"}},
      {"two lines swapped",
       [](LoggedMonth& m) {
         auto lines = LinesOf(m.log);
         // Indexes count from 0, entries from 1: these are entries 5 and 6. The fifth line then
         // carries number 6, and only this first break is reported.
         std::swap(lines[4], lines[5]);
         m.log = Joined(lines);
       },
       {"Eintrag 5: trägt die Nummer 6: eine Zeile fehlt oder ist vertauscht (Kette "
        "unterbrochen)"}},
      {"a line renumbered after one was taken out",
       [](LoggedMonth& m) {
         auto lines = LinesOf(m.log);
         // Takes out entry 5. The lines after it keep their own numbers, so number 6 stands in
         // fifth place, the same finding as for the swap.
         lines.erase(lines.begin() + 4);
         m.log = Joined(lines);
       },
       {"Eintrag 5: trägt die Nummer 6: eine Zeile fehlt oder ist vertauscht (Kette "
        "unterbrochen)"}},
      {"the month rewritten consistently by hand",
       [](LoggedMonth& m) {
         Ledger l = *m.disk;
         // Booking 4 is "Kaffee", moved down from 3 by the booking inserted in the third save.
         TryChangeAmount(l, 4, -8);
         m.WriteOutside(l);
       },
       {"außerhalb des Programms verändert: die Datei ist nicht der Stand, den das Protokoll "
        "zuletzt beschreibt (Eintrag 9)"}},
      {"the month written anew with LF line ends",
       [](LoggedMonth& m) { std::erase(m.bytes, '\r'); },
       {"außerhalb des Programms verändert: die Bytes der Datei sind andere als beim Speichern "
        "(Eintrag 9), die Buchungen lesen sich aber gleich"}},
      {"an older state put back",
       [](LoggedMonth& m) {
         // Rebuilds the month exactly as the first save of ThreeSaves left it, which is why the
         // audit can name entry 4 as its state.
         Ledger l = May();
         Book(l, 500, 2, "Einlage");
         Book(l, -120, 3, "Porto");
         m.WriteOutside(l);
       },
       {"außerhalb des Programms verändert: die Datei hat den älteren Stand von Eintrag 4"}},
      {"a save interrupted before the rename",
       [](LoggedMonth& m) {
         // Its changes are in the log; its "gespeichert" would have followed the rename.
         Ledger l = *m.disk;
         Book(l, 1, 30, "nie gespeichert");
         Book(l, 2, 30, "auch nicht");
         std::vector<ChangeRecord> records = SaveRecords(m.tail, m.disk, Sha256Hex(m.bytes), l,
                                                         "MAI94.SAL", Sha256Hex(MonthFileBytes(l)));
         // Drops the "gespeichert", leaving the two bookings as entries 10 and 11. Month and bytes
         // stay untouched, so the file still has the state of entry 9.
         records.pop_back();
         m.log += ChainedLines(m.tail, records, TIME, "anna");
       },
       {"Speichern unterbrochen: die Datei hat den Stand von Eintrag 9, die Einträge 10 bis 11 "
        "kamen nicht mehr in die Datei"}},
      {"the .BAK copied over the month after a completed save",
       [](LoggedMonth& m) {
         // Month and bytes are kept from before the save and put back after it. The log then ends
         // with a completed save, entries 10 and 11, so the older file counts as a change from
         // outside and not as an interruption.
         const std::optional<Ledger> before = m.disk;
         const std::string bytes = m.bytes;
         Ledger l = *m.disk;
         Book(l, 1, 30, "gespeichert");
         m.Save(l);
         m.disk = before;
         m.bytes = bytes;
       },
       {"außerhalb des Programms verändert: die Datei hat den älteren Stand von Eintrag 9"}},
      {"the log cut inside a line",
       [](LoggedMonth& m) { m.log.resize(m.log.size() - 10); },
       {"Eintrag 9: Zeile unvollständig (Kette unterbrochen)"}},
      {"the file removed outside and the month created anew",
       [](LoggedMonth& m) {
         Ledger l = May();
         Book(l, 700, 4, "neu");
         // With no month on disk, the save logs a newly created one as entry 10 instead of changes
         // to the old one. The log has no entry that deleted the earlier file, and that is what
         // gets named.
         m.disk.reset();
         m.Save(l);
       },
       {"Eintrag 10: der Monat wurde neu angelegt, ohne dass das Protokoll seine Datei davor "
        "gelöscht hat (\"datei-geloescht\" fehlt)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoggedMonth m = ThreeSaves();
    c.tamper(m);
    const MonthAudit audit = m.Audit();
    EXPECT_EQ(Texts(audit), c.findings);
    EXPECT_EQ(audit.State(), LogState::Changed);
  }
}

// "unterbrochen" goes on only from a state an unfinished save left: its start or its end.
TEST(Verify, AnInterruptionIsTakenOnlyWhereAnUnfinishedSaveLeftTheFile) {
  // The found file must be in place before SaveRecords runs, since it is compared with the log's
  // tail. The last argument, true, makes the log call that file the leftover of an interrupted
  // save, whatever it really is, so the audit has to judge the claim. The new month goes to disk
  // only after its records are made.
  const auto interruptedThenSaved = [](LoggedMonth& m, const Ledger& disk) {
    m.WriteOutside(disk);
    Ledger now = disk;
    Book(now, 3, 31, "danach");
    m.log += ChainedLines(m.tail,
                          SaveRecords(m.tail, m.disk, Sha256Hex(m.bytes), now, "MAI94.SAL",
                                      Sha256Hex(MonthFileBytes(now)), true),
                          TIME, "anna");
    m.WriteOutside(now);
  };
  // A save of one more booking whose "gespeichert" never came: its change is entry 10.
  const auto unfinished = [](LoggedMonth& m) {
    Ledger l = *m.disk;
    Book(l, 1, 30, "nie gespeichert");
    std::vector<ChangeRecord> records = SaveRecords(m.tail, m.disk, Sha256Hex(m.bytes), l,
                                                    "MAI94.SAL", Sha256Hex(MonthFileBytes(l)));
    records.pop_back();
    m.log += ChainedLines(m.tail, records, TIME, "anna");
    // Returns the month the save would have put in place; the file itself stays as it was. A case
    // can thus continue from either side of the rename.
    return l;
  };
  // The replay stops at the first change after it: the month it holds is not the file.
  const std::vector<std::string> forged = {
      "Eintrag 10: Speichern unterbrochen, aber der genannte Stand ist keiner, den das "
      "Speichern davor hinterließ",
      "Eintrag 11: Änderung passt nicht zum Stand davor (nicht nachvollziehbar)"};
  struct Case {
    const char* name;
    std::function<void(LoggedMonth&)> make;
    std::vector<std::string> findings;
  };
  const std::vector<Case> cases = {
      {"the file before the rename",
       [&](LoggedMonth& m) {
         const Ledger before = *m.disk;
         unfinished(m);
         interruptedThenSaved(m, before);
       },
       {}},
      {"the file after the rename",
       [&](LoggedMonth& m) { interruptedThenSaved(m, unfinished(m)); },
       {}},
      {"a month changed outside",
       [&](LoggedMonth& m) {
         Ledger l = *m.disk;
         Book(l, 5, 30, "von Hand");
         interruptedThenSaved(m, l);
       },
       forged},
      {"the .BAK of a completed save",
       [&](LoggedMonth& m) {
         // The state after entry 6, which the log does know. That is not enough: the save after it
         // was completed, so no unfinished save can have left this file behind.
         Ledger bak = May();
         Book(bak, 500, 2, "Einlage");
         Book(bak, -120, 3, "Porto");
         Book(bak, -80, 5, "Kaffee");
         interruptedThenSaved(m, bak);
       },
       forged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoggedMonth m = ThreeSaves();
    c.make(m);
    EXPECT_EQ(Texts(m.Audit()), c.findings);
  }
}

TEST(Verify, AMonthWithoutLog) {
  LoggedMonth m = ThreeSaves();
  // No log at all is nullopt and gives NoLog. An empty log, as in the first tampering case, is a
  // different finding and gives Changed.
  const MonthAudit audit = AuditMonthBytes("MAI94.SAL", *m.disk, m.bytes, std::nullopt, {});
  EXPECT_THAT(Texts(audit), ElementsAre("kein Änderungsprotokoll (MAI94.LOG fehlt)"));
  EXPECT_EQ(audit.State(), LogState::NoLog);
  EXPECT_EQ(audit.chainHead, "");
}

TEST(Verify, AForeignChangeTakenOverStaysVisible) {
  LoggedMonth m = ThreeSaves();
  Ledger l = *m.disk;
  // This booking reaches the file without the log, the next one goes through a save. The save
  // first records the file as found, entry 10, and the finding remains although everything after
  // it was logged properly.
  Book(l, 5, 20, "von Hand");
  m.WriteOutside(l);
  Book(l, 6, 21, "im Programm");
  m.Save(l);
  EXPECT_EQ(LinesOf(m.log)[9].find("\"art\":\"uebernommen\"") != std::string::npos, true);
  EXPECT_THAT(Texts(m.Audit()),
              ElementsAre("Eintrag 10: die Datei war außerhalb des Programms verändert worden "
                          "(übernommen, wie sie vorgefunden wurde)"));
}

TEST(Verify, ReplayThatDoesNotGiveTheSavedStateIsNamed) {
  // A chain that is whole but whose records do not explain the state they save.
  LogTail tail;
  Ledger l = May();
  std::vector<ChangeRecord> records =
      SaveRecords(tail, std::nullopt, "", l, "MAI94.SAL", Sha256Hex(MonthFileBytes(l)));
  // Booked after the records were made, so no entry mentions it. The saved hash is then set to the
  // new file and the lines are chained last: chain and file hash both agree, and only the replay
  // notices.
  Book(l, 7, 2, "nicht protokolliert");
  records.back().sha256 = Sha256Hex(MonthFileBytes(l));
  const std::string log = ChainedLines(tail, records, TIME, "anna");
  EXPECT_THAT(Texts(AuditMonthBytes("MAI94.SAL", l, MonthFileBytes(l), log, {})),
              ElementsAre("Eintrag 2: der gespeicherte Stand folgt nicht aus den Änderungen "
                          "davor"));

  // A record for a booking that is not there cannot be replayed.
  LogTail second;
  // A new tail starts a second chain at entry 1. The created month has no bookings, so deleting
  // position 1 cannot be replayed.
  ChangeRecord created = WholeMonthRecord(RecordKind::Created, May());
  ChangeRecord deleted;
  deleted.kind = RecordKind::Deleted;
  deleted.position = 1;
  const std::string bad = ChainedLines(second, {created, deleted}, TIME, "anna");
  EXPECT_THAT(Texts(AuditMonthBytes("MAI94.SAL", May(), MonthFileBytes(May()), bad, {})),
              ElementsAre("Eintrag 2: Änderung passt nicht zum Stand davor (nicht "
                          "nachvollziehbar)"));
}

TEST(Verify, ALockedMonth) {
  LoggedMonth m = ThreeSaves();
  m.Lock();
  MonthAudit audit = m.Audit();
  EXPECT_THAT(Texts(audit), IsEmpty());
  EXPECT_TRUE(audit.locked);
  EXPECT_EQ(audit.lockedAt, 10);
  EXPECT_EQ(audit.State(), LogState::Locked);

  LoggedMonth changedOnDisk = m;
  Ledger l = *m.disk;
  Book(l, 1, 31, "später");
  // Only the file changes, the lock record stays. The audit's locked flag therefore says that the
  // lock still holds, not merely that the log contains one.
  changedOnDisk.WriteOutside(l);
  audit = changedOnDisk.Audit();
  EXPECT_THAT(Texts(audit), ElementsAre("festgeschriebener Monat (Eintrag 10) danach verändert: "
                                        "die Datei hat nicht den festgeschriebenen Stand"));
  EXPECT_FALSE(audit.locked);

  LoggedMonth savedAfter = m;
  // Here file and log agree again, and the fault is that the log goes on after its lock. Only the
  // first entry behind the lock, 11, is named, not the "gespeichert" that follows it.
  savedAfter.Save(l);
  EXPECT_THAT(Texts(savedAfter.Audit()),
              ElementsAre("Eintrag 11: festgeschriebener Monat (Eintrag 10) danach verändert"));
}

// A file made by hand may store balances the amounts do not give: the first is named, and the
// cash is judged on the balances that follow, not on the stored ones.
TEST(Verify, StoredBalancesAreRecomputed) {
  struct Case {
    const char* name;
    Ledger month;
    std::vector<std::string> findings;
    std::size_t stopping;  // what no batch and no lock may pass: not the cash or the day
  };
  const MonthHeader may{"Kasse", 1, "Mai", "1994", 10000};
  // In the first case 80.00 - 120.00 is -40.00, but 78.80 is stored. The third balance, 68.80,
  // follows from that stored value and is not named again, while the cash is judged on the true
  // -50.00. In the second case the stored balance is right and only the amount is one cent over
  // the limit. In the third the year stops a batch, the impossible day does not.
  const std::vector<Case> cases = {
      {"Porto -120.00 stored as if -1.20",
       StoredMonth(
           may, {{-2000, 8000, 2, "Miete"}, {-12000, 7880, 3, "Porto"}, {-1000, 6880, 4, "Brot"}}),
       {"Buchung 2: gespeicherter Bestand 78.80 folgt nicht aus Anfangsbestand und Beträgen "
        "(richtig: -40.00)",
        "Buchung 2: Bestand -40.00 unter null (Kassenfehlbetrag)",
        "Buchung 3: Bestand -50.00 unter null (Kassenfehlbetrag)"},
       1},
      {"an amount beyond the limit",
       StoredMonth(may, {{100000000, 100010000, 2, "zu viel"}}),
       {"Buchung 1: Betrag 1000000.00 über der Grenze des Programms (999999.99)"},
       1},
      {"a two-digit year and 31 April",
       StoredMonth({"Kasse", 1, "April", "94", 10000}, {{100, 10100, 31, "Ostern"}}),
       {"Jahr \"94\" ist keine Jahreszahl mit vier Ziffern",
        "Buchung 1: Tag 31 gibt es im April nicht"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoggedMonth m;
    // With month and bytes set before the first save, the log begins by taking over a file it did
    // not write. The expected lists hold no finding for that, unlike a foreign change in the
    // middle of a log.
    m.disk = c.month;
    m.bytes = MonthFileBytes(c.month);
    m.Save(c.month);  // taken over as found, then saved as it is
    const MonthAudit audit = m.Audit();
    EXPECT_EQ(Texts(audit), c.findings);
    EXPECT_EQ(audit.State(), LogState::InOrder);  // the log holds: the bookings are wrong
    EXPECT_EQ(audit.StoppingFindings().size(), c.stopping);
  }
}

TEST(Verify, BookingsACashBookMayNotHave) {
  LoggedMonth m;
  // Opens with 1.00, so the first booking of -3.00 leaves -2.00 and the second brings the cash
  // back to 3.00: one shortfall, not four. Day 0 after day 29 is reported as an impossible day
  // only, not as out of order as well.
  Ledger l = May(100);
  l.monthName = "Februar";
  Book(l, -300, 3, "zu viel");   // balance -2.00
  Book(l, 500, 2, "früher");     // day goes back
  Book(l, 1, 29, "kein Datum");  // 1994 is no leap year
  Book(l, 1, 0, "Tag 0");
  m.Save(l);
  EXPECT_THAT(Texts(m.Audit()),
              ElementsAre("Buchung 1: Bestand -2.00 unter null (Kassenfehlbetrag)",
                          "Buchung 2: Tag 2 nach Tag 3 der Buchung davor (nicht in zeitlicher "
                          "Folge)",
                          "Buchung 3: Tag 29 gibt es im Februar 1994 nicht",
                          "Buchung 4: Tag 0 gibt es im Februar 1994 nicht"));
  // With this option set, one of the four findings falls away.
  const MonthAudit household = m.Audit(AuditOptions{true});
  EXPECT_EQ(Texts(household).size(), 3u);
  // They are findings on the bookings, not on the log.
  EXPECT_EQ(household.State(), LogState::InOrder);
}

}  // namespace
