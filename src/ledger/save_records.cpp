#include "ledger/save_records.h"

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
  LogTail tail;
  tail.endsInLine = logBytes.empty() || logBytes.back() == '\n';
  while (!logBytes.empty()) {
    const std::size_t end = logBytes.find('\n');
    const std::string_view line = logBytes.substr(0, end);
    logBytes.remove_prefix(end == std::string_view::npos ? logBytes.size() : end + 1);
    ++tail.lastNumber;
    const std::optional<LogLine> read = ParseRecordLine(line);
    const std::optional<LineHashes> hashes = HashesOfLine(line);
    tail.lastHash = hashes ? hashes->stated : std::string();
    if (!read) {
      tail.savedHash.clear();
      continue;
    }
    tail.lastNumber = read->number;
    Follow(tail, read->record);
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
  ChangeRecord saved;
  saved.kind = RecordKind::Saved;
  saved.fileName = std::string(fileName);
  saved.sha256 = Sha256Hex(newBytes);
  saved.bookingCount = now.bookingCount;
  saved.closingBalance = now.balances[static_cast<std::size_t>(now.bookingCount)];
  records.push_back(std::move(saved));
  return records;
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
