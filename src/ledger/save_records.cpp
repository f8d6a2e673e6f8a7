#include "ledger/save_records.h"

#include <algorithm>

#include "ledger/edit_script.h"

namespace {

// What a record leaves of the last saved state: a lock of it keeps it, a change ends it.
void Follow(LogTail& tail, const ChangeRecord& r) {
  if (r.kind == RecordKind::Locked) {
    tail.locked = true;
    if (r.sha256 != tail.savedHash) tail.savedHash.clear();
  } else {
    tail.savedHash = r.kind == RecordKind::Saved ? r.sha256 : std::string();
  }
}

}  // namespace

LogTail TailOfLog(std::string_view logBytes) {
  // Only the last lines are read as records: a save must not cost more as its log grows. A
  // lock anywhere is found by its kind's word.
  LogTail tail;
  tail.endsInLine = logBytes.empty() || logBytes.back() == '\n';
  tail.locked = logBytes.find("\"art\":\"festgeschrieben\"") != std::string_view::npos;
  std::vector<std::string_view> last;  // up to the last two lines, the last one first
  std::string_view rest = logBytes;
  if (!rest.empty() && rest.back() == '\n') rest.remove_suffix(1);
  while (!rest.empty() && last.size() < 2) {
    const std::size_t start = rest.rfind('\n');
    last.push_back(start == std::string_view::npos ? rest : rest.substr(start + 1));
    rest = start == std::string_view::npos ? std::string_view() : rest.substr(0, start);
  }
  if (last.empty()) return tail;
  const std::optional<LineHashes> hashes = HashesOfLine(last[0]);
  tail.lastHash = hashes ? hashes->stated : std::string();
  const std::optional<LogLine> read = ParseRecordLine(last[0]);
  if (!read) {
    // An unreadable last line: number on after the lines there are.
    tail.lastNumber = static_cast<int>(std::count(logBytes.begin(), logBytes.end(), '\n')) +
                      (tail.endsInLine ? 0 : 1);
    return tail;
  }
  tail.lastNumber = read->number;
  if (read->record.kind == RecordKind::Saved) tail.savedHash = read->record.sha256;
  if (read->record.kind == RecordKind::Locked && last.size() == 2) {
    // A lock of the state last saved keeps it the state to go on from.
    const std::optional<LogLine> before = ParseRecordLine(last[1]);
    if (before && before->record.kind == RecordKind::Saved &&
        before->record.sha256 == read->record.sha256)
      tail.savedHash = read->record.sha256;
  }
  return tail;
}

std::vector<ChangeRecord> SaveRecords(const LogTail& tail, const std::optional<Ledger>& disk,
                                      std::string_view diskHash, const Ledger& now,
                                      std::string_view fileName, std::string_view newBytes) {
  std::vector<ChangeRecord> records;
  Ledger base;
  if (disk && !tail.savedHash.empty() && diskHash == tail.savedHash) {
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
  records.push_back(SavedRecord(now, fileName, newBytes));
  return records;
}

ChangeRecord SavedRecord(const Ledger& now, std::string_view fileName, std::string_view newBytes) {
  ChangeRecord saved;
  saved.kind = RecordKind::Saved;
  saved.fileName = std::string(fileName);
  saved.sha256 = Sha256Hex(newBytes);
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
