#include "changelog/save_records.h"

#include <algorithm>

#include "changelog/change_log_reading.h"
#include "changelog/change_log_writer.h"
#include "changelog/edit_script.h"
#include "changelog/log_hash.h"
#include "changelog/log_schema.h"
#include "changelog/replay.h"

namespace {

// What a record leaves of the last saved state: a lock of it keeps it, a change ends it.
void Follow(LogTail& tail, const ChangeRecord& r) {
  if (r.kind == RecordKind::Locked) {
    tail.locked = true;
    tail.lockedHash = r.sha256;
    if (r.sha256 != tail.savedHash) tail.savedHash.clear();
  } else {
    tail.savedHash = r.kind == RecordKind::Saved ? r.sha256 : std::string();
  }
}

}  // namespace

std::optional<LogTail> TailOfLogEnd(std::string_view end, bool whole) {
  LogTail tail;
  tail.endsInLine = end.empty() || end.back() == '\n';
  // The last lines, the last one first: a line cut short, then up to two complete ones. Each
  // starts after a line end, or at the start of the whole log.
  const std::size_t wanted = tail.endsInLine ? 2 : 3;
  std::vector<std::string_view> last;
  std::string_view rest = end;
  if (tail.endsInLine && !rest.empty()) rest.remove_suffix(1);
  while (!rest.empty() && last.size() < wanted) {
    const std::size_t start = rest.rfind('\n');
    if (start == std::string_view::npos && !whole) return std::nullopt;
    last.push_back(start == std::string_view::npos ? rest : rest.substr(start + 1));
    rest = start == std::string_view::npos ? std::string_view() : rest.substr(0, start);
  }
  if (last.size() < wanted && !whole) return std::nullopt;  // the lines before are not in end
  if (last.empty()) return tail;
  const std::optional<LineHashes> hashes = HashesOfLine(last[0]);
  tail.lastHash = hashes ? hashes->stated : std::string();
  const std::size_t complete = tail.endsInLine ? 0 : 1;  // the last complete line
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
  if (last.size() <= complete) return tail;
  const std::optional<LogLine> read = ParseRecordLine(last[complete]);
  if (!read) {
    tail.readable = false;
    tail.locked = true;
    return tail;
  }
  tail.lastNumber = read->number + static_cast<int>(complete);
  const std::optional<LogLine> before =
      last.size() > complete + 1 ? ParseRecordLine(last[complete + 1]) : std::nullopt;
  if (read->record.kind == RecordKind::Saved) {
    tail.savedHash = read->record.sha256;
    if (before && before->record.kind == RecordKind::Locked) {
      tail.locked = true;
      tail.lockedHash = before->record.sha256;
    }
  }
  if (read->record.kind == RecordKind::Locked) {
    tail.locked = true;
    tail.lockedHash = read->record.sha256;
    // A lock of the state last saved keeps it the state to go on from.
    if (before && before->record.kind == RecordKind::Saved &&
        before->record.sha256 == read->record.sha256)
      tail.savedHash = read->record.sha256;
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
