#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "platform/cp437.h"
#include "support/counted_log.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::string DIFFERENCE(std::string("Kassendifferenz Zählung 1"_cp));
const std::string TAKINGS(std::string("Tageseinnahme Zählung 1"_cp));

// 137.50 against a Soll of 138.00 on day 3; 140.00 is 2.00 over it, 138.00 even.
const Pieces SHORT = PiecesOf({{2, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {9, 1}});
const Pieces OVER = PiecesOf({{2, 1}, {4, 2}});
const Pieces EVEN = PiecesOf({{2, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}});

// The month saved once: entries 1 to 5. A count comes as entry 6.
LogWithCounts SavedMay() {
  LogWithCounts m;
  m.Save(CountedMay());
  return m;
}

TEST(CashCountAudit, CountsAsTheProgramMakesThemAreInOrder) {
  struct Case {
    const char* name;
    std::function<void(LogWithCounts&)> count;
  };
  const std::vector<Case> cases = {
      {"even, nothing booked", [](LogWithCounts& m) { m.Add(CountOn(*m.disk, 3, EVEN)); }},
      {"short, not booked", [](LogWithCounts& m) { m.Add(CountOn(*m.disk, 3, SHORT)); }},
      {"a shortfall booked after the day's last booking",
       [](LogWithCounts& m) { m.Add(CountOn(*m.disk, 3, SHORT, DIFFERENCE)); }},
      {"a surplus booked as the day's takings",
       [](LogWithCounts& m) { m.Add(CountOn(*m.disk, 3, OVER, TAKINGS)); }},
      {"the takings of the last day, booked at the end",
       [](LogWithCounts& m) {
         m.Add(CountOn(*m.disk, 5, PiecesOf({{2, 1}, {4, 2}}), TAKINGS));
       }},
      {"a booking of another text after a count is none of its difference",
       [](LogWithCounts& m) {
         CountInLog c = CountOn(*m.disk, 3, SHORT, "Wechselgeld");
         c.booking->amount = 5000;
         m.Add(c);
       }},
      {"of two counts, the booking is the difference of the second",
       [](LogWithCounts& m) {
         m.Add(CountOn(*m.disk, 3, SHORT, DIFFERENCE), {CountOn(*m.disk, 3, OVER).record});
       }},
      {"a count and its booking in a later save",
       [](LogWithCounts& m) {
         m.Add(CountOn(*m.disk, 3, SHORT, DIFFERENCE));
         m.Add(CountOn(*m.disk, 5, OVER, "Tageseinnahme Zählung 2"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogWithCounts m = SavedMay();
    c.count(m);
    const MonthAudit audit = m.Audit();
    EXPECT_THAT(FindingTexts(audit), IsEmpty());
    EXPECT_EQ(audit.State(), LogState::InOrder);
  }
}

TEST(CashCountAudit, EachWrongCountIsNamedWithItsEntry) {
  struct Case {
    const char* name;
    std::function<void(CountInLog&)> tamper;
    std::vector<std::string> findings;
    // The booking is Ist - Soll as the count (set wrong) records them: only the count is wrong.
    bool bookingFollows = true;
  };
  const auto record = [](CountInLog& c) -> CashCountRecord& { return c.record.cashCount; };
  const std::vector<Case> cases = {
      {"Ist is not what the pieces add up to",
       [&](CountInLog& c) { record(c).counted += 100; },
       {"Eintrag 6: Kassensturz: die gezählten Stücke ergeben 137.50, nicht Ist 138.50"}},
      {"pieces that add up to no amount",
       [&](CountInLog& c) { record(c).pieces[0] = INT64_MAX / 2; },
       {"Eintrag 6: Kassensturz: die gezählten Stücke ergeben keinen Betrag"}},
      {"Soll is not the balance after the counted bookings",
       [&](CountInLog& c) { record(c).bookBalance = 14000; },
       {"Eintrag 6: Kassensturz: Soll 140.00 ist nicht der Bestand nach Buchung 2 (richtig: "
        "138.00)"}},
      {"Soll is not the opening balance when nothing is counted",
       [&](CountInLog& c) {
         c.record.position = 0;
         record(c).day = 1;
         record(c).bookBalance = 10001;
         c.at = 1;
         c.booking->day = 1;
       },
       {"Eintrag 6: Kassensturz: Soll 100.01 ist nicht der Anfangsbestand (richtig: 100.00)"}},
      {"the position is not the day's last booking",
       [&](CountInLog& c) {
         c.record.position = 1;
         record(c).bookBalance = 15000;
         c.at = 2;
       },
       {"Eintrag 6: Kassensturz an Tag 3 zählt 1 Buchung, bis zu diesem Tag stehen aber 2"}},
      {"a position beyond the month",
       [&](CountInLog& c) {
         c.record.position = 7;
         c.booking.reset();
       },
       {"Eintrag 6: Kassensturz: Soll nach Buchung 7, der Monat hat aber 3 Buchungen"}},
      {"day 0",
       [&](CountInLog& c) { record(c).day = 0; },
       {"Eintrag 6: Kassensturz: Tag 0 gibt es nicht"}},
      {"day 32",
       [&](CountInLog& c) { record(c).day = 32; },
       {"Eintrag 6: Kassensturz: Tag 32 gibt es nicht"}},
      {"the booking is not Ist - Soll",
       [&](CountInLog& c) { c.booking->amount = -5; },
       {"Eintrag 7: Betrag -0.05 ist nicht die Differenz des Kassensturzes von Eintrag 6 (Ist - "
        "Soll: -0.50)"},
       false},
      {"the booking stands after a later day's booking",
       [&](CountInLog& c) {
         c.at = 4;
         c.booking->day = 5;
       },
       {"Eintrag 7: die Buchung der Differenz des Kassensturzes von Eintrag 6 steht an Stelle 4, "
        "nicht nach den gezählten Buchungen (Stelle 3)"}},
      {"a shortfall booked as the day's takings",
       [&](CountInLog& c) { c.booking->text = TAKINGS; },
       {"Eintrag 7: Tageseinnahme, aber der Kassensturz von Eintrag 6 ergibt keinen Überschuss "
        "(Ist - Soll: -0.50)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogWithCounts m = SavedMay();
    CountInLog count = CountOn(*m.disk, 3, SHORT, DIFFERENCE);
    c.tamper(count);
    if (c.bookingFollows && count.booking) {
      const CashCountRecord& r = count.record.cashCount;
      count.booking->amount = static_cast<int32_t>(r.counted - r.bookBalance);
    }
    m.Add(count);
    const MonthAudit audit = m.Audit();
    EXPECT_EQ(FindingTexts(audit), c.findings);
    EXPECT_TRUE(audit.chainHolds);
    EXPECT_EQ(audit.State(), LogState::Changed);
  }
}

// A day's takings need a surplus: an even count has nothing to book.
TEST(CashCountAudit, TakingsOfAnEvenCountAreNamed) {
  LogWithCounts m = SavedMay();
  CountInLog c = CountOn(*m.disk, 3, EVEN, TAKINGS);
  m.Add(c);
  EXPECT_THAT(FindingTexts(m.Audit()),
              ElementsAre("Eintrag 7: Tageseinnahme, aber der Kassensturz von Eintrag 6 ergibt "
                          "keinen Überschuss (Ist - Soll: 0.00)"));
}

TEST(CashCountAudit, ACountAfterTheLockOrOfNoMonthIsNamed) {
  LogWithCounts m = SavedMay();
  m.Lock();  // entry 6
  m.Add(CountOn(*m.disk, 3, EVEN));
  const MonthAudit locked = m.Audit();
  EXPECT_THAT(FindingTexts(locked),
              ElementsAre("Eintrag 7: Kassensturz nach der Festschreibung (Eintrag 6)"));
  EXPECT_FALSE(locked.locked);

  // A log whose first record is a count: there is no month to count.
  LogWithCounts none;
  none.Add(CountOn(CountedMay(), 3, EVEN));
  none.Save(CountedMay());
  EXPECT_THAT(FindingTexts(none.Audit()),
              ElementsAre("Eintrag 1: Kassensturz an einem Monat, den es laut Protokoll nicht "
                          "gibt"));
}

}  // namespace
