/*
 * Numbers a month's bookings by walking its log. ReceiptsOfLog reads line by line, sets the hashes
 * aside before parsing and hands each record to a LogReplay, whose Apply calls FollowReceipts to
 * move the receipt book along. The book's numbers run parallel to the month's bookings, while its
 * sequence goes up with each number given and is not lowered by a deletion. ReceiptsDescribe then
 * compares the outcome with a month read from disk.
 */
#include "changelog/receipt_numbers.h"

#include <cstdio>

#include "changelog/change_log_reading.h"
#include "changelog/log_hash.h"
#include "changelog/log_schema.h"
#include "changelog/replay.h"
#include "ledger/month_names.h"

std::string ReceiptNumberOf(const MonthHeader& header, int sequence) {
  const std::optional<int> month = MonthNumber(header.monthName);
  const std::optional<int> year = YearNumber(header.year);
  // The year limits keep the field at four digits. If either part is unreadable, both become
  // zeros: sequence 7 gives 202403-007 for month 3 of 2024, but 000000-007 without a month.
  const bool dated = month && year && *year >= 0 && *year <= 9999;
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d-%03d", dated ? *year : 0, dated ? *month : 0,
                sequence);
  return text;
}

void FollowReceipts(ReceiptBook& book, const std::vector<Booking>& before, const Ledger& after,
                    const ChangeRecord& r, std::vector<std::string>& given) {
  given.clear();
  // Counts up before formatting, so a new book starts at 001. The header is the one after the
  // record, so numbers given after a header edit carry the new date.
  auto next = [&] { return ReceiptNumberOf(after.header(), ++book.lastSequence); };
  switch (r.kind) {
    case RecordKind::Created:
    case RecordKind::TakenOver:
    case RecordKind::Rescued: {
      const std::vector<Booking>& now = after.bookings;
      // The book is in step with before; a month the log held none of keeps nothing.
      const bool inStep = book.numbers.size() == before.size();
      std::size_t front = 0, back = 0;
      if (inStep) {
        while (front < before.size() && front < now.size() && SameEntry(before[front], now[front]))
          ++front;
        // The back may not reach into what the front has taken. With A, A before and A now, front
        // is 1 and back stays 0; without the limit one booking would be matched twice.
        while (back < before.size() - front && back < now.size() - front &&
               SameEntry(before[before.size() - 1 - back], now[now.size() - 1 - back]))
          ++back;
      }
      given.reserve(now.size());
      for (std::size_t i = 0; i < front; ++i) given.push_back(book.numbers[i]);
      for (std::size_t i = front; i < now.size() - back; ++i) given.push_back(next());
      // Counts from the end, as the two months may differ in length. With A, B, C numbered 1, 2, 3
      // and A, X, C now, front and back are 1, X gets 4 and C takes numbers[2], giving 1, 4, 3.
      for (std::size_t i = now.size() - back; i < now.size(); ++i)
        given.push_back(book.numbers[before.size() - (now.size() - i)]);
      book.numbers = given;
      break;
    }
    case RecordKind::Booked:
      given.push_back(next());
      book.numbers.push_back(given.back());
      break;
    case RecordKind::Inserted: {
      given.push_back(next());
      // Positions count from 1, the vector from 0; an insert behind the last booking gives at ==
      // size, which is still allowed.
      const auto at = static_cast<std::size_t>(r.position - 1);
      if (at <= book.numbers.size())
        book.numbers.insert(book.numbers.begin() + static_cast<std::ptrdiff_t>(at), given.back());
      break;
    }
    case RecordKind::Deleted: {
      const auto at = static_cast<std::size_t>(r.position - 1);
      if (at < book.numbers.size())
        book.numbers.erase(book.numbers.begin() + static_cast<std::ptrdiff_t>(at));
      break;
    }
    // A changed booking keeps its number, and a header edit leaves the numbers already given as
    // they are.
    default:
      break;
  }
}

namespace {

// A line read as a record with its two hashes cut off first, when it ends in them: they are
// the longest values of a line and the numbering needs neither (the audit checks the chain).
std::optional<LogLine> ReadWithoutHashes(const std::string& line, const std::string& previous,
                                         std::string& json) {
  constexpr std::string_view PREVIOUS_MEMBER =
      log_schema::MemberOpening<log_schema::PREVIOUS>::TEXT;
  const std::optional<HashCut> cut = CutAtHash(line);
  if (!cut) return ParseRecordLine(line);
  CutMembers members{cut->stated, std::nullopt};
  std::string_view rest = cut->covered;
  // The previous hash is cut only when it equals the one read from the line before; otherwise the
  // member stays in the text for the parser to read.
  if (!previous.empty() && rest.ends_with('"') &&
      rest.substr(0, rest.size() - 1).ends_with(previous) &&
      rest.substr(0, rest.size() - 1 - previous.size()).ends_with(PREVIOUS_MEMBER)) {
    rest.remove_suffix(PREVIOUS_MEMBER.size() + previous.size() + 1);
    members.previous = previous;
  }
  // The caller's buffer is reused from line to line, and the brace lost in the cut is put back to
  // make the object whole again.
  json.assign(rest);
  json += '}';
  return ReadRecordObject(json, members);
}

}  // namespace

std::optional<LogReceipts> ReceiptsOfLog(LogLines& lines) {
  LogReplay replay;
  LogReceipts out;
  std::string line, json, previous;
  bool cutShort = false;
  while (lines.Next(line, cutShort)) {
    if (cutShort) break;  // a line an append did not finish: no record yet
    const std::optional<LogLine> read = ReadWithoutHashes(line, previous, json);
    if (!read) return std::nullopt;
    previous = read->hash;
    const LogReplay::Step step = replay.Apply(read->number, read->record);
    // The other steps, such as a save that disagrees, do not stop the numbering: the record was
    // still applied to the month.
    if (step == LogReplay::Step::NoMonth || step == LogReplay::Step::DoesNotFit)
      return std::nullopt;
    if (read->record.kind == RecordKind::Receipt) out.linked.push_back(read->record);
  }
  // An empty log, or one whose last word on the month is its deletion, leaves no month to number.
  if (lines.Failed() || !replay.exists) return std::nullopt;
  out.month = std::move(replay.month);
  out.book = std::move(replay.receipts);
  out.locked = replay.lockedAt != 0;
  return out;
}

bool ReceiptsDescribe(const LogReceipts& log, const Ledger& disk) {
  if (log.month.bookingCount() != disk.bookingCount() ||
      log.book.numbers.size() != disk.bookings.size())
    return false;
  for (int i = 1; i <= disk.bookingCount(); ++i) {
    if (!SameEntry(log.month.booking(i), disk.booking(i))) return false;
  }
  return true;
}
