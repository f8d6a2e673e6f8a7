#include "changelog/save_records.h"

#include <algorithm>

#include "changelog/change_log_reading.h"
#include "changelog/change_log_writer.h"
#include "changelog/edit_script.h"
#include "changelog/log_hash.h"
#include "changelog/log_schema.h"
#include "changelog/replay.h"

namespace {

// Records beside the month: a receipt linked, the till counted. The state last saved stays
// the file's state past them, and the tail looks past them to the records that say it.
bool BesideTheMonth(RecordKind kind) {
  return kind == RecordKind::Receipt || kind == RecordKind::CashCount;
}

// What a record leaves of the last saved state: a lock of it keeps it, a change ends it.
void Follow(LogTail& tail, const ChangeRecord& r) {
  if (BesideTheMonth(r.kind)) return;
  if (r.kind == RecordKind::Locked) {
    tail.locked = true;
    tail.lockedHash = r.sha256;
    if (r.sha256 != tail.savedHash) tail.savedHash.clear();
  } else {
    tail.savedHash = r.kind == RecordKind::Saved ? r.sha256 : std::string();
    tail.lastReceipt = r.kind == RecordKind::Saved ? r.lastReceipt : -1;
  }
}

}  // namespace

std::optional<LogTail> TailOfLogEnd(std::string_view end, bool whole) {
  LogTail tail;
  tail.endsInLine = end.empty() || end.back() == '\n';
  // The last lines, the last one first: a line cut short, then up to two complete records
  // of the month (no receipt, no count), and the records beside it after them. Each starts after a
  // line end, or at the start of the whole log.
  const std::size_t complete = tail.endsInLine ? 0 : 1;  // the last complete line
  std::vector<std::string_view> last;
  std::vector<std::optional<LogLine>> read;  // of last, from the last complete one
  std::size_t records = 0;                   // complete lines read that are records of the month
  std::string_view rest = end;
  if (tail.endsInLine && !rest.empty()) rest.remove_suffix(1);
  while (!rest.empty() && records < 2) {
    const std::size_t start = rest.rfind('\n');
    if (start == std::string_view::npos && !whole) return std::nullopt;
    last.push_back(start == std::string_view::npos ? rest : rest.substr(start + 1));
    rest = start == std::string_view::npos ? std::string_view() : rest.substr(0, start);
    if (last.size() <= complete) continue;
    read.push_back(ParseRecordLine(last.back()));
    // A line that is no record ends the look back: nothing before it is needed.
    if (!read.back()) break;
    if (!BesideTheMonth(read.back()->record.kind)) ++records;
  }
  if (records < 2 && !whole && (read.empty() || read.back())) return std::nullopt;
  if (last.empty()) return tail;
  const std::optional<LineHashes> hashes = HashesOfLine(last[0]);
  tail.lastHash = hashes ? hashes->stated : std::string();
  if (!tail.endsInLine) {
    // The kind word as the writer puts it: "name":"word".
    static const std::string LOCKED = [] {
      std::string member(log_schema::MemberOpening<log_schema::KIND>::TEXT.substr(1));
      return member + std::string(KindWord(RecordKind::Locked)) + '"';
    }();
    tail.locked = last[0].find(LOCKED) != std::string_view::npos;
    // A line cut short stays a line of its own: the next number comes after it.
    tail.lastNumber = 1;
    tail.cutLength = last[0].size();
  }
  if (read.empty()) return tail;
  if (!read[0]) {
    tail.readable = false;
    tail.locked = true;
    return tail;
  }
  tail.lastNumber = read[0]->number + static_cast<int>(complete);
  // The last record and the one before it, the records beside the month looked past.
  std::size_t at = 0;
  while (at < read.size() && read[at] && BesideTheMonth(read[at]->record.kind)) ++at;
  if (at == read.size() || !read[at]) return tail;
  const LogLine& record = *read[at];
  std::size_t b = at + 1;
  while (b < read.size() && read[b] && BesideTheMonth(read[b]->record.kind)) ++b;
  const LogLine* before = b < read.size() && read[b] ? &*read[b] : nullptr;
  if (record.record.kind == RecordKind::Saved) {
    tail.savedHash = record.record.sha256;
    tail.lastReceipt = record.record.lastReceipt;
    if (before && before->record.kind == RecordKind::Locked) {
      tail.locked = true;
      tail.lockedHash = before->record.sha256;
    }
  }
  if (record.record.kind == RecordKind::Locked) {
    tail.locked = true;
    tail.lockedHash = record.record.sha256;
    // A lock of the state last saved keeps it the state to go on from.
    if (before && before->record.kind == RecordKind::Saved &&
        before->record.sha256 == record.record.sha256) {
      tail.savedHash = record.record.sha256;
      tail.lastReceipt = before->record.lastReceipt;
    }
  }
  return tail;
}

DiskInLog DiskStateInLog(LogLines& lines, std::string_view diskHash) {
  LogReplay replay;
  std::string line;
  std::string previous;
  bool cutShort = false;
  while (lines.Next(line, cutShort)) {
    if (cutShort) return DiskInLog::Other;
    const CheckedLine checked = CheckLine(line, previous);
    if (!checked.hashes || !checked.line || checked.hashes->computed != checked.hashes->stated ||
        checked.line->number != replay.lastNumber + 1 || checked.line->previous != previous)
      return DiskInLog::Other;
    previous = checked.line->hash;
    if (replay.Apply(checked.line->number, checked.line->record) != LogReplay::Step::Applied)
      return DiskInLog::Other;
  }
  if (lines.Failed() || !replay.exists) return DiskInLog::Other;
  if (replay.InterruptionLeaving(diskHash) != LogReplay::Interruption::None)
    return DiskInLog::Interrupted;
  if (!replay.pending && replay.lastSaved != 0 && diskHash == replay.savedHash)
    return DiskInLog::Saved;
  return DiskInLog::Other;
}

LogTail TailOfLog(std::string_view logBytes) {
  return *TailOfLogEnd(logBytes, true);
}

std::vector<ChangeRecord> SaveRecords(const LogTail& tail, const std::optional<Ledger>& disk,
                                      std::string_view diskHash, const Ledger& now,
                                      std::string_view fileName, std::string_view newHash,
                                      bool interrupted) {
  std::vector<ChangeRecord> records;
  Ledger base;
  if (disk && interrupted) {
    ChangeRecord r;
    r.kind = RecordKind::Interrupted;
    r.fileName = std::string(fileName);
    r.sha256 = std::string(diskHash);
    records.push_back(std::move(r));
    base = *disk;
  } else if (disk && !tail.savedHash.empty() && diskHash == tail.savedHash) {
    base = *disk;
  } else if (disk) {
    // No log yet, or the file is not what the log last saved: the log goes on from what is
    // really there.
    records.push_back(WholeMonthRecord(RecordKind::TakenOver, *disk));
    base = *disk;
  } else {
    records.push_back(WholeMonthRecord(RecordKind::Created, now));
    ApplyRecord(base, records.back());
  }
  for (ChangeRecord& r : EditScript(base, now)) records.push_back(std::move(r));
  records.push_back(SavedRecord(now, fileName, newHash));
  return records;
}

ChangeRecord SavedRecord(const Ledger& now, std::string_view fileName, std::string_view newHash) {
  ChangeRecord saved;
  saved.kind = RecordKind::Saved;
  saved.fileName = std::string(fileName);
  saved.sha256 = std::string(newHash);
  saved.bookingCount = now.bookingCount();
  saved.closingBalance = now.balanceAfter(now.bookingCount());
  return saved;
}

void NumberSaveRecords(std::vector<ChangeRecord>& records, LogLines* wholeLog, const LogTail& tail,
                       const std::optional<Ledger>& disk) {
  LogReplay replay;
  if (wholeLog) {
    std::string line;
    bool cutShort = false;
    while (wholeLog->Next(line, cutShort)) {
      if (cutShort) break;
      const std::optional<LogLine> read = ParseRecordLine(line);
      if (!read) return;
      replay.Apply(read->number, read->record);
      if (replay.stopped) return;
    }
    if (wholeLog->Failed()) return;
  } else if (tail.lastNumber > 0) {
    // The disk is the log's saved state: its bookings' own numbers do not matter to a save,
    // only where the sequence stands.
    if (!disk || tail.lastReceipt < 0) return;
    replay.month = *disk;
    replay.exists = true;
    replay.receipts.numbers.assign(disk->bookings.size(), std::string());
    replay.receipts.lastSequence = tail.lastReceipt;
    replay.lastNumber = tail.lastNumber;
  }
  for (ChangeRecord& r : records) {
    replay.Apply(replay.lastNumber + 1, r);
    if (replay.stopped) {
      for (ChangeRecord& each : records) {
        each.receipt.clear();
        each.receipts.clear();
        each.lastReceipt = -1;
      }
      return;
    }
    if (r.kind == RecordKind::Booked || r.kind == RecordKind::Inserted) {
      r.receipt = replay.given.front();
    } else if (r.kind == RecordKind::TakenOver || r.kind == RecordKind::Rescued) {
      r.receipts = replay.given;
    } else if (r.kind == RecordKind::Saved) {
      r.lastReceipt = replay.receipts.lastSequence;
    }
  }
}

std::string ChainedLines(LogTail& tail, const std::vector<ChangeRecord>& records,
                         std::string_view time, std::string_view user) {
  // A line cut short by a crash stays a line of its own; the chain shows the break.
  std::string out = tail.endsInLine ? "" : "\n";
  tail.endsInLine = true;
  for (const ChangeRecord& r : records) {
    std::string line = RecordLine(++tail.lastNumber, time, user, r, tail.lastHash);
    tail.lastHash = HashesOfLine(line)->stated;
    Follow(tail, r);
    out += line;
    out += '\n';
  }
  return out;
}
