/*
 * Checks a cash count against a month, writes it to the month's change log and, if asked, books
 * the difference. CountTill leads: PlanCount works everything out in memory, then either
 * AppendCount writes the record alone or SaveWithBooking saves the month and the record together.
 * One CountResult is moved through these steps, and a refusal at any of them ends the count. The
 * count's number is fixed while planning and checked again just before writing, because the
 * booking's text contains it. Printing comes last and undoes nothing.
 */
#include "till/till_count.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "changelog/account_chain.h"
#include "changelog/append_session.h"
#include "changelog/cash_counts.h"
#include "changelog/log_hash.h"
#include "files/file_result.h"
#include "ledger/month_format.h"
#include "ledger/month_names.h"
#include "ledger/number_format.h"
#include "platform/cp437.h"
#include "platform/dos/dos_paths.h"
#include "platform/dos/host_files.h"

namespace fs = std::filesystem;

namespace {

// Takes the result by value and hands it back, so the protocol as filled so far stays with the
// refusal. Callers have moved their r away and must return at once.
CountResult Refused(CountResult r, CountRefusal why, std::string reason) {
  r.refusal = why;
  r.reason = std::move(reason);
  return r;
}

// The counts the month's log holds so far; 0 without a log.
int CountsSoFar(const fs::path& realFile) {
  LogFileLines lines;
  if (lines.Open(ChangeLogPathOf(realFile)) != 0) return 0;
  return CashCountsInLog(lines);
}

ChangeRecord CountRecord(const CountProtocol& p) {
  ChangeRecord r;
  r.kind = RecordKind::CashCount;
  // The position is that of the last booking the book balance covers, also when the difference is
  // booked; that booking then stands one place further on.
  r.position = p.book.position;
  r.cashCount = CashCountRecord{p.entry.pieces, p.counted,         p.book.balance,
                                p.day,          p.entry.countedBy, p.entry.secondPerson};
  return r;
}

std::string LogFailure(const AppendSession& session, int error) {
  // A busy lock is reported before the error number, with its holder if one is known.
  if (session.File().LockWasBusy()) {
    const std::string& holder = session.File().LockHolder();
    return holder.empty() ? "das Änderungsprotokoll ist von einem anderen Prozess gesperrt"
                          : "das Änderungsprotokoll ist von " + holder + " gesperrt";
  }
  return "das Änderungsprotokoll ließ sich nicht schreiben (Fehler " + std::to_string(error) + ")";
}

const char* LOCKED = COUNT_REFUSED_LOCKED;
const char* CHANGED = "die Monatsdatei oder ihr Protokoll wurde seit dem Lesen verändert";

// Whether the file holds the bytes the month was read from: read here, under the log's lock
// when the caller holds it.
bool StillAsRead(const MonthOrigin& origin) {
  std::string bytes;
  // A file that cannot be read counts as changed. The hash compares content only, so a mere new
  // time stamp does not matter.
  return host_files::ReadPlainFile(origin.realFile, bytes) == 0 &&
         Sha256Hex(bytes) == origin.sha256;
}

// A count that books nothing: its record alone under the log's lock, after what brings the
// log to the file as it lies (a take-over for a month without a log), and its entries in the
// account chain.
CountResult AppendCount(CountResult r, const Ledger& month, const MonthOrigin& origin) {
  const fs::path& real = origin.realFile;
  AppendSession session;
  int error = session.Open(real);
  if (error) return Refused(std::move(r), CountRefusal::NotWritten, LogFailure(session, error));
  if (session.Tail().locked || !session.Tail().readable)
    return Refused(std::move(r), CountRefusal::Locked, LOCKED);
  error = session.DropCutLine();
  // The chain is opened only while error is 0, so the one test after it reports the first failure
  // of either step.
  AccountChainSession chain;
  if (!error) error = chain.Open(real);
  if (error) return Refused(std::move(r), CountRefusal::NotWritten, LogFailure(session, error));
  if (chain.MonthLocked()) return Refused(std::move(r), CountRefusal::Locked, LOCKED);
  // Repeats CountTill's check, which ran without the lock: another process may have written since.
  // A count planned as number 3 needs exactly 2 counts in the log now.
  if (!StillAsRead(origin) || CountsSoFar(real) + 1 != r.protocol.number)
    return Refused(std::move(r), CountRefusal::ChangedOnDisk, CHANGED);

  std::vector<ChangeRecord> records =
      RecordsOfSave(session.Tail(), real, month, origin.sha256, real.filename().string(), false);
  // The file is the log's saved state: the count alone. Otherwise the log first learns the
  // file as it lies, and names it saved after the count.
  if (records.size() == 1) records.clear();
  // The count goes before the last record: of three records, the third becomes the fourth and the
  // count the third. The empty list is a case of its own because end() - 1 is not valid there.
  records.insert(records.empty() ? records.end() : records.end() - 1, CountRecord(r.protocol));
  // Must be kept before Append, which moves lastHash on; the chain is given the head on both sides
  // of the new records.
  const std::string headBefore = session.Tail().lastHash;
  error = session.Append(records);
  if (!error) {
    // Log and account chain have to agree, so the records just appended are taken back if the
    // chain cannot take its entry.
    error = chain.Record(records, headBefore, session.Tail().lastHash);
    if (error) session.TakeBack();
  }
  if (error) return Refused(std::move(r), CountRefusal::NotWritten, LogFailure(session, error));
  // The month file was not rewritten, so its origin still holds.
  r.origin = origin;
  return r;
}

// A count that books its difference: the month saved with it, the count's record right
// before the booking's.
CountResult SaveWithBooking(CountResult r, DosFiles& files, const MonthOrigin& origin) {
  const std::optional<std::string> dosPath = files.DosPathOf(origin.realFile);
  if (!dosPath)
    return Refused(std::move(r), CountRefusal::Unreadable,
                   "die Monatsdatei liegt auf keinem Laufwerk");
  // Collects the errors of the file calls below. Each step runs only while kept.first is 0, and
  // the messages give that first error.
  FileErrorsKept kept(files);
  const std::string bytes = MonthFileBytes(r.month);
  // The hash of the month with the booking in it, which becomes the file's new origin. The check
  // for changes still uses the old one.
  const std::string hash = Sha256Hex(bytes);
  const int file = files.CreateForWriting(*dosPath, DosFiles::OldVersion::KeepAsBak);
  if (kept.first == 0) files.Write(file, bytes);
  DosFiles::Finished finished = kept.first == 0 ? files.Finish(file) : DosFiles::Finished{};
  if (!finished.Ready()) {
    return Refused(
        std::move(r), CountRefusal::NotWritten,
        "die Monatsdatei ließ sich nicht schreiben (Fehler " + std::to_string(kept.first) + ")");
  }
  const fs::path placed = finished.RealTarget();
  // The callback can only return records, so this flag tells the code after it that the empty list
  // meant a change on disk.
  bool changed = false;
  const ChangeRecord count = CountRecord(r.protocol);
  const AccountPart account{};
  const bool saved = PlaceWithRecords(
      files, finished,
      [&](const LogTail& tail) {
        // The booking's text names the count's number: a count or a change in between
        // refuses the save.
        if (!StillAsRead(origin) || CountsSoFar(placed) + 1 != r.protocol.number) {
          changed = true;
          return std::vector<ChangeRecord>{};
        }
        std::vector<ChangeRecord> records =
            RecordsOfSave(tail, placed, r.month, hash, placed.filename().string(), false);
        // A booking may be logged as either kind. The count goes before the first such record, so
        // the log shows the count first and then what it led to; without one it goes to the end.
        const auto booking =
            std::find_if(records.begin(), records.end(), [](const ChangeRecord& c) {
              return c.kind == RecordKind::Booked || c.kind == RecordKind::Inserted;
            });
        records.insert(booking, count);
        return records;
      },
      nullptr, nullptr, &account);
  if (!saved) {
    // The order matters: a change found by the callback also ends in a failed save, and would
    // otherwise be reported as a write error.
    if (changed) return Refused(std::move(r), CountRefusal::ChangedOnDisk, CHANGED);
    if (IsLockedMonth(placed)) return Refused(std::move(r), CountRefusal::Locked, LOCKED);
    return Refused(
        std::move(r), CountRefusal::NotWritten,
        "die Monatsdatei ließ sich nicht speichern (Fehler " + std::to_string(kept.first) + ")");
  }
  r.origin = MonthOrigin{placed, hash, {}};
  return r;
}

}  // namespace

int CountDayOf(const Ledger& month, const Date& today, std::optional<int> given) {
  // The first answer that fits wins: the given day, today if the month is the current one, the
  // latest day booked, the month's last day, and 31 if month or year cannot be read. For a March
  // counted on 5 April with bookings up to the 28th, the day is 28. The given day is not checked
  // here; PlanCount does that first.
  if (given) return *given;
  const std::optional<int> number = MonthNumber(month.monthName);
  const std::optional<int> year = YearNumber(month.year);
  if (number && year && *number == today.month && *year == today.year) return today.day;
  int latest = 0;
  for (const Booking& b : month.bookings) latest = std::max<int>(latest, b.day);
  if (latest > 0) return latest;
  return number && year ? DaysInMonth(*year, *number) : 31;
}

// For example "Kassendifferenz Zählung 3". The number ties the text to the log, which is why a
// count made in between refuses the save.
std::string CountBookingText(CountBooking booking, int number) {
  return (booking == CountBooking::DailyTakings ? std::string("Tageseinnahme Zählung "_cp)
                                                : std::string("Kassendifferenz Zählung "_cp)) +
         std::to_string(number);
}

// Touches no file and leaves month alone: the booking goes into the copy in r.month. The checks
// run in order, and later ones rely on earlier ones.
CountResult PlanCount(const Ledger& month, const Date& today, const CashCountEntry& entry,
                      CountBooking booking, std::optional<int> day, int number) {
  CountResult r;
  CountProtocol& p = r.protocol;
  p.header = month.header();
  p.entry = entry;
  p.number = number;
  r.month = month;
  if (day && (*day < 1 || *day > 31))
    return Refused(std::move(r), CountRefusal::DayOutOfRange,
                   "der Tag " + std::to_string(*day) + " liegt nicht zwischen 1 und 31");
  for (int64_t pieces : entry.pieces) {
    if (pieces < 0)
      return Refused(std::move(r), CountRefusal::NotAWholeCount,
                     "eine Anzahl ist keine ganze Zahl ab 0");
  }
  const std::optional<int64_t> counted = CountedTotal(entry.pieces);
  if (!counted || *counted > BALANCE_LIMIT)
    return Refused(std::move(r), CountRefusal::TotalBeyondLimit,
                   "der gezählte Bestand liegt über der Grenze von " + GermanAmount(BALANCE_LIMIT));
  p.counted = *counted;
  p.day = CountDayOf(month, today, day);
  p.book = BookBalanceOn(month, p.day);
  // The new booking would follow booking p.book.position, so none up to there may be of a later
  // day. With days 5, 20, 10 and position 3, a count for day 10 is refused because of booking 2.
  // This holds even when nothing is to be booked.
  for (int i = 1; i <= p.book.position; ++i) {
    if (month.booking(i).day > p.day)
      return Refused(std::move(r), CountRefusal::DayOutOfOrder,
                     "am Tag " + std::to_string(p.day) + " gezählt käme die Buchung nach Buchung " +
                         std::to_string(i) + " vom Tag " + std::to_string(month.booking(i).day) +
                         ": die Buchungen stünden nicht mehr in der Reihenfolge der Tage");
  }
  const int64_t difference = p.Difference();
  // A difference of 0 is refused for daily takings, while CountBooking::Difference passes on and
  // books nothing.
  if (booking == CountBooking::DailyTakings && difference <= 0)
    return Refused(std::move(r), CountRefusal::NoSurplus,
                   "als Tageseinnahme lässt sich nur ein Überschuss buchen (Differenz " +
                       GermanAmount(difference) + ")");
  // booked stays None here, which sends CountTill to AppendCount. The check for a full month comes
  // after this, since a count without a booking needs no room.
  if (booking == CountBooking::None || difference == 0) return r;
  if (month.bookingCount() >= MAX_BOOKINGS)
    return Refused(std::move(r), CountRefusal::MonthFull,
                   "der Monat hat schon " + std::to_string(MAX_BOOKINGS) +
                       " Buchungen; die Differenz lässt sich nicht mehr buchen");
  const Booking entered{static_cast<int32_t>(difference), 0, static_cast<int16_t>(p.day),
                        CountBookingText(booking, number)};
  // The limits are tested on the 64-bit difference before entered is used, so an amount that does
  // not fit its 32 bits is refused and never committed.
  if (difference > BALANCE_LIMIT || difference < -BALANCE_LIMIT ||
      TryCommitBooking(r.month, p.book.position + 1, entered, true) != 0)
    return Refused(std::move(r), CountRefusal::BookingBeyondLimit,
                   "die Buchung der Differenz " + GermanAmount(difference) +
                       " brächte einen Bestand über die Grenze");
  p.booked = booking;
  p.bookingPosition = p.book.position + 1;
  // Read back from the month rather than taken from entered, so the protocol shows the booking as
  // it was committed.
  p.booking = r.month.booking(p.bookingPosition);
  return r;
}

CountResult CountTill(TillDesk& desk, const Ledger& month, const MonthOrigin& origin,
                      const CashCountEntry& entry, CountBooking booking, std::optional<int> day,
                      bool print) {
  CashCountEntry named = entry;
  if (named.countedBy.empty()) named.countedBy = desk.user;
  // Read once, so that the day chosen and the time on the protocol agree even around midnight.
  const Moment now = desk.clock.Now();
  if (origin.realFile.empty() || origin.sha256.empty()) {
    CountResult r;
    return Refused(std::move(r), CountRefusal::Unreadable,
                   "die Monatsdatei liegt auf keinem Laufwerk");
  }
  // With 2 counts in the log this one is planned as number 3. No lock is held yet, so the number
  // is provisional until the check before writing.
  CountResult r = PlanCount(month, now.date, named, booking, day, CountsSoFar(origin.realFile) + 1);
  r.protocol.when = now;
  if (!r.Counted()) return r;
  // These two checks spare needless work on a month that is already locked or changed; the writing
  // functions make their own.
  if (IsLockedMonth(origin.realFile)) return Refused(std::move(r), CountRefusal::Locked, LOCKED);
  if (!StillAsRead(origin)) return Refused(std::move(r), CountRefusal::ChangedOnDisk, CHANGED);

  r = r.protocol.booked == CountBooking::None ? AppendCount(std::move(r), month, origin)
                                              : SaveWithBooking(std::move(r), desk.files, origin);
  if (!r.Counted()) return r;
  // Read after writing, so the head covers this count, and from r.origin, since the save may have
  // set a new path.
  r.protocol.chainHead = LogHeadOf(r.origin.realFile).substr(0, 16);
  if (print && desk.printer) {
    // A failed print goes into fields of its own, not into the refusal, because the count is
    // already written.
    r.printError = PrintProtocol(*desk.printer, r.protocol, desk.form);
    if (r.printError) r.printProblem = desk.printer->Problem();
  }
  return r;
}
