/*
 * Holds each cash count record against the month as the replay has built it so far, then holds the
 * booking that follows against the difference the count left. Check has to see the records in log
 * order, each before the replay applies it, because positions and balances are read from the month
 * without that record. Between calls only last_ is kept, the latest count that no change has
 * followed yet. Findings are appended and do not stop the audit, so one count can give several.
 */
#include "changelog/cash_count_audit.h"

#include <string>

#include "ledger/cash_count.h"
#include "ledger/number_format.h"

namespace {

std::string Money(int64_t cents) {
  return FormatMaskTrimmed("#######.##", cents);
}

std::string Entry(int number) {
  return "Eintrag " + std::to_string(number) + ": ";
}

std::string Bookings(int n) {
  return std::to_string(n) + (n == 1 ? " Buchung" : " Buchungen");
}

// A position is the number of bookings already included, so 0 means the balance before the first
// one.
std::string AfterBookings(int position) {
  return position == 0 ? "der Anfangsbestand"
                       : "der Bestand nach Buchung " + std::to_string(position);
}

}  // namespace

// Returns early only where the later checks have nothing to work on: no month, or a position
// outside it. After any other mismatch it goes on, so the remaining errors of the same record are
// reported too.
void CashCountAudit::CheckCount(int k, const ChangeRecord& rec, const LogReplay& r,
                                std::vector<AuditFinding>& findings) {
  const CashCountRecord& c = rec.cashCount;
  const std::string count = Entry(k) + "Kassensturz";
  // Counts are refused in a locked month, and a month the log holds none of has no till.
  if (r.lockedAt != 0) {
    findings.push_back(
        {true, count + " nach der Festschreibung (Eintrag " + std::to_string(r.lockedAt) + ")"});
  }
  if (!r.exists) {
    findings.push_back({true, count + " an einem Monat, den es laut Protokoll nicht gibt"});
    return;
  }
  const std::optional<int64_t> total = CountedTotal(c.pieces);
  if (!total) {
    findings.push_back({true, count + ": die gezählten Stücke ergeben keinen Betrag"});
  } else if (*total != c.counted) {
    findings.push_back({true, count + ": die gezählten Stücke ergeben " + Money(*total) +
                                  ", nicht Ist " + Money(c.counted)});
  }
  // Kept as a flag because a bad day rules out only the comparison by day below; the balance at
  // the position is still checked.
  const bool dayExists = c.day >= 1 && c.day <= 31;
  if (!dayExists) {
    findings.push_back({true, count + ": Tag " + std::to_string(c.day) + " gibt es nicht"});
  }
  const int bookings = r.month.bookingCount();
  // In a month of 5 bookings the positions 0 to 5 pass and 6 is a finding. The return keeps
  // balanceAfter from being asked for a position the month does not have.
  if (rec.position < 0 || rec.position > bookings) {
    findings.push_back({true, count + ": Soll nach Buchung " + std::to_string(rec.position) +
                                  ", der Monat hat aber " + Bookings(bookings)});
    return;
  }
  if (dayExists) {
    const BookBalance onDay = BookBalanceOn(r.month, c.day);
    if (onDay.position != rec.position) {
      findings.push_back({true, count + " an Tag " + std::to_string(c.day) + " zählt " +
                                    Bookings(rec.position) + ", bis zu diesem Tag stehen aber " +
                                    std::to_string(onDay.position)});
    }
  }
  // Taken at the record's own position even when the day points to another one, so a wrong
  // position and a wrong Soll show up as separate findings.
  const int64_t balance = r.month.balanceAfter(rec.position);
  if (c.bookBalance != balance) {
    findings.push_back({true, count + ": Soll " + Money(c.bookBalance) + " ist nicht " +
                                  AfterBookings(rec.position) + " (richtig: " + Money(balance) +
                                  ")"});
  }
}

void CashCountAudit::Check(int k, const ChangeRecord& rec, const LogReplay& r,
                           std::vector<AuditFinding>& findings) {
  if (rec.kind == RecordKind::CashCount) {
    CheckCount(k, rec, r, findings);
    // A second count before any change takes the place of the first: a booking after both is
    // the difference of the one it follows.
    last_ = Count{k, rec.cashCount, rec.position};
    return;
  }
  // Records that leave the month unchanged do not use up the count: its difference may still be
  // booked after them.
  if (!last_ || !ChangesTheMonth(rec.kind)) return;
  // Copied before the reset, as the checks below still need it. The first change spends the count
  // whatever it is, so a booking after an edit is not measured against it.
  const Count count = *last_;
  last_.reset();
  if (rec.kind != RecordKind::Booked && rec.kind != RecordKind::Inserted) return;
  const CountBooking kind = CountBookingOfText(rec.booking.text);
  if (kind == CountBooking::None) return;
  // In cents: 95.00 counted against a Soll of 100.00 gives 9500 - 10000 = -500, and the booking
  // must carry exactly that sign and amount.
  const int64_t difference = count.record.counted - count.record.bookBalance;
  const std::string ofCount = " des Kassensturzes von Eintrag " + std::to_string(count.number);
  if (rec.booking.amount != difference) {
    findings.push_back({true, Entry(k) + "Betrag " + Money(rec.booking.amount) +
                                  " ist nicht die Differenz" + ofCount +
                                  " (Ist - Soll: " + Money(difference) + ")"});
  }
  // A count taken after 3 bookings expects its difference as booking 4.
  if (rec.position != count.position + 1) {
    findings.push_back({true, Entry(k) + "die Buchung der Differenz" + ofCount +
                                  " steht an Stelle " + std::to_string(rec.position) +
                                  ", nicht nach den gezählten Buchungen (Stelle " +
                                  std::to_string(count.position + 1) + ")"});
  }
  // A difference of 0 is no surplus either.
  if (kind == CountBooking::DailyTakings && difference <= 0) {
    findings.push_back({true, Entry(k) + "Tageseinnahme, aber der Kassensturz von Eintrag " +
                                  std::to_string(count.number) +
                                  " ergibt keinen Überschuss (Ist - Soll: " + Money(difference) +
                                  ")"});
  }
}
