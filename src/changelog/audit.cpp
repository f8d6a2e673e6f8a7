#include "changelog/audit.h"

#include "changelog/change_log_reading.h"
#include "changelog/log_hash.h"
#include "changelog/log_schema.h"
#include "changelog/replay.h"
#include "ledger/month_format.h"
#include "ledger/month_names.h"
#include "ledger/number_format.h"
#include "platform/cp437.h"
#include "platform/dos/dos_paths.h"

namespace {

constexpr std::size_t CHAIN_HEAD_DIGITS = 16;

std::string Money(int64_t cents) {
  return FormatMaskTrimmed("#######.##", cents);
}

std::string Entry(int number) {
  return "Eintrag " + std::to_string(number) + ": ";
}

// The bookings as a cash book must keep them: never below zero, days forward, real dates.
void CheckBookings(const Ledger& l, const AuditOptions& options,
                   std::vector<AuditFinding>& findings) {
  const std::optional<int> month = MonthNumber(l.monthName);
  const std::optional<int> year = YearNumber(l.year);
  const int lastDay = month && year ? DaysInMonth(*year, *month) : 31;
  int previousDay = 0;
  for (int i = 1; i <= l.bookingCount(); ++i) {
    const Booking& b = l.booking(i);
    const std::string booking = "Buchung " + std::to_string(i) + ": ";
    if (!options.allowNegative && b.balance < 0) {
      findings.push_back(
          {false, booking + "Bestand " + Money(b.balance) + " unter null (Kassenfehlbetrag)"});
    }
    const int day = b.day;
    if (day < 1 || day > lastDay) {
      std::string when =
          month && year ? " im " + cp437::ToUtf8(MonthName(*month)) + " " + std::to_string(*year)
                        : "";
      findings.push_back(
          {false, booking + "Tag " + std::to_string(day) + " gibt es" + when + " nicht"});
      continue;
    }
    if (day < previousDay) {
      findings.push_back({false, booking + "Tag " + std::to_string(day) + " nach Tag " +
                                     std::to_string(previousDay) +
                                     " der Buchung davor (nicht in zeitlicher Folge)"});
    }
    previousDay = day;
  }
}

// The replay of a log with what it found, and where a lock is; they count once the whole chain
// holds.
struct Replay : LogReplay {
  std::vector<AuditFinding> findings;
  bool lateChangeNamed = false;
};

// One record on the state the records before it left.
void ReplayRecord(const LogLine& line, Replay& r) {
  const ChangeRecord& rec = line.record;
  const int k = line.number;
  if (rec.kind == RecordKind::TakenOver && k > 1) {
    r.findings.push_back({true, Entry(k) + "die Datei war außerhalb des Programms verändert worden "
                                           "(übernommen, wie sie vorgefunden wurde)"});
  }
  if (r.lockedAt != 0 && !r.lateChangeNamed &&
      (ChangesTheMonth(rec.kind) || rec.kind == RecordKind::FileDeleted ||
       (rec.kind == RecordKind::Saved && rec.sha256 != r.savedHash))) {
    r.findings.push_back({true, Entry(k) + "festgeschriebener Monat (Eintrag " +
                                    std::to_string(r.lockedAt) + ") danach verändert"});
    r.lateChangeNamed = true;
  }
  switch (r.Apply(k, rec)) {
    case LogReplay::Step::Applied:
      break;
    case LogReplay::Step::NoMonth:
      r.findings.push_back({true, Entry(k) + "Änderung an einem Monat, den es laut "
                                             "Protokoll nicht gibt"});
      break;
    case LogReplay::Step::DoesNotFit:
      r.findings.push_back(
          {true, Entry(k) + "Änderung passt nicht zum Stand davor (nicht nachvollziehbar)"});
      break;
    case LogReplay::Step::SaveDisagrees:
      r.findings.push_back({true, Entry(k) + "der gespeicherte Stand folgt nicht aus "
                                             "den Änderungen davor"});
      break;
    case LogReplay::Step::LockNotOnSaved:
      r.findings.push_back(
          {true, Entry(k) + "festgeschrieben, aber nicht auf dem gespeicherten Stand"});
      break;
    case LogReplay::Step::NotAnInterruptedSave:
      r.findings.push_back({true, Entry(k) + "Speichern unterbrochen, aber der genannte Stand ist "
                                             "keiner, den das Speichern davor hinterließ"});
      break;
  }
}

// The chain: every line a record, hashing to what it says, numbered in order and naming the
// hash of the line before. The first break ends the check: nothing after it can be trusted, but
// the lines are still counted and the last one kept for the chain head. Each record that holds
// is replayed as it comes.
bool CheckChain(LogLines& lines, Replay& replay, MonthAudit& audit, bool& cutAfterChain) {
  std::vector<AuditFinding>& findings = audit.findings;
  std::string previous;
  std::string line;
  std::string last;
  bool cutShort = false;
  bool holds = true;
  int number = 0;
  while (lines.Next(line, cutShort)) {
    ++number;
    std::swap(last, line);
    if (!holds) continue;
    if (cutShort) {
      findings.push_back({true, Entry(number) + "Zeile unvollständig (Kette unterbrochen)"});
      holds = false;
      cutAfterChain = true;
      continue;
    }
    CheckedLine checked = CheckLine(last, previous);
    const std::optional<LineHashes>& hashes = checked.hashes;
    std::optional<LogLine>& read = checked.line;
    if (!hashes || !read) {
      findings.push_back(
          {true, Entry(number) + "keine lesbare Protokollzeile (Kette unterbrochen)"});
      holds = false;
    } else if (hashes->computed != hashes->stated) {
      findings.push_back(
          {true, Entry(number) + "Zeile verändert, ihr Hash stimmt nicht (Kette unterbrochen)"});
      holds = false;
    } else if (read->number != number) {
      findings.push_back({true, Entry(number) + "trägt die Nummer " + std::to_string(read->number) +
                                    ": eine Zeile fehlt oder ist vertauscht (Kette unterbrochen)"});
      holds = false;
    } else if (read->previous != previous) {
      findings.push_back({true, Entry(number) +
                                    "verweist nicht auf den Hash der Zeile davor: eine Zeile "
                                    "fehlt oder ist vertauscht (Kette unterbrochen)"});
      holds = false;
    } else {
      previous = read->hash;
      if (!replay.stopped) ReplayRecord(*read, replay);
    }
  }
  audit.lastNumber = number;
  if (number > 0) {
    if (auto hashes = HashesOfLine(last)) {
      audit.lastHash = hashes->stated;
      audit.chainHead = hashes->stated.substr(0, CHAIN_HEAD_DIGITS);
    }
  }
  return holds;
}

// What an interrupted save left, in the words of the findings: the changes after the last saved
// state are in the log, their "gespeichert" is not.
std::string InterruptedSave(const Replay& r, const std::string& fileHash, int lastNumber) {
  switch (r.InterruptionLeaving(fileHash)) {
    case LogReplay::Interruption::Before:
      return "Speichern unterbrochen: die Datei hat den Stand von Eintrag " +
             std::to_string(r.baseAt) + ", die Einträge " + std::to_string(r.baseAt + 1) + " bis " +
             std::to_string(lastNumber) + " kamen nicht mehr in die Datei";
    case LogReplay::Interruption::After:
      // Also what a log with its last line taken out looks like.
      return "die Datei hat den Stand nach Eintrag " + std::to_string(r.lastNumber) +
             ", das Protokoll aber kein \"" + std::string(KindWord(RecordKind::Saved)) +
             "\" dazu: die letzte Zeile fehlt";
    case LogReplay::Interruption::None:
      break;
  }
  return {};
}

// A log that ends in a line cut short after a chain that holds: an append stopped part-way.
// When the file is the state the log had before that save, the save was interrupted: its
// records came only partly into the log, and none of them into the file.
void NameCutSave(const Replay& r, MonthAudit& audit) {
  if (r.stopped || !r.exists) return;
  if (r.InterruptionLeaving(audit.fileHash) == LogReplay::Interruption::Before) {
    audit.findings.push_back({true, InterruptedSave(r, audit.fileHash, audit.lastNumber)});
    return;
  }
  if (!r.pending && r.lastSaved != 0 && audit.fileHash == r.savedHash) {
    audit.findings.push_back({true, "Speichern unterbrochen: die Datei hat den Stand von Eintrag " +
                                        std::to_string(r.lastSaved) + ", die Einträge " +
                                        std::to_string(r.lastSaved + 1) + " bis " +
                                        std::to_string(audit.lastNumber) +
                                        " kamen nicht mehr in die Datei"});
  }
}

// The lines of a log held in memory.
class LinesOfBytes : public LogLines {
 public:
  explicit LinesOfBytes(std::string_view text) : rest_(text) {}
  bool Next(std::string& line, bool& cutShort) override {
    if (rest_.empty()) return false;
    const std::size_t end = rest_.find('\n');
    cutShort = end == std::string_view::npos;
    line.assign(rest_.substr(0, end));
    rest_.remove_prefix(cutShort ? rest_.size() : end + 1);
    return true;
  }

 private:
  std::string_view rest_;
};

// The file on disk, whose bookings read as ledger, against the state the log ends with.
void CompareWithDisk(const Replay& r, const Ledger& ledger, MonthAudit& audit) {
  const std::string& diskHash = audit.fileHash;
  if (!r.exists) {
    if (r.deletedAt != 0) {
      audit.findings.push_back({true, "die Datei wurde laut Eintrag " +
                                          std::to_string(r.deletedAt) +
                                          " gelöscht und außerhalb des Programms neu angelegt"});
    }
    return;  // a replay that failed has been named already
  }
  if (!r.pending && diskHash == r.savedHash) return;
  if (audit.lockedAt != 0) {
    audit.findings.push_back({true, "festgeschriebener Monat (Eintrag " +
                                        std::to_string(audit.lockedAt) +
                                        ") danach verändert: die Datei hat nicht den "
                                        "festgeschriebenen Stand"});
    return;
  }
  // The changes of a save went in, its "gespeichert" did not: the program stopped before or
  // after the rename, or the rename failed. The next save names it and goes on from the file.
  if (std::string text = InterruptedSave(r, diskHash, r.lastNumber); !text.empty()) {
    audit.findings.push_back({true, std::move(text)});
    return;
  }
  // A completed save's file put back to what it replaced (its .BAK copied over it): a save
  // ends with its "gespeichert" only once the file has its name, so this is no interruption.
  if (!r.pending && r.beforeLastSaveAt != 0 && diskHash == r.beforeLastSaveHash &&
      r.savedHashes.find(diskHash) == r.savedHashes.end()) {
    audit.findings.push_back({true,
                              "außerhalb des Programms verändert: die Datei hat den Stand "
                              "vor dem Speichern von Eintrag " +
                                  std::to_string(r.lastSaved) +
                                  " (etwa die .BAK-Datei zurückkopiert)"});
    return;
  }
  // Written anew outside in another form (LF line ends, text after a 0x1A): the bookings are
  // the saved ones, the bytes are not, and the hash of the last save no longer holds.
  if (!r.pending && Sha256Hex(MonthFileBytes(ledger)) == r.savedHash) {
    audit.findings.push_back({true,
                              "außerhalb des Programms verändert: die Bytes der Datei sind "
                              "andere als beim Speichern (Eintrag " +
                                  std::to_string(r.lastSaved) +
                                  "), die Buchungen lesen sich aber gleich"});
    return;
  }
  if (auto older = r.savedHashes.find(diskHash); older != r.savedHashes.end()) {
    audit.findings.push_back({true,
                              "außerhalb des Programms verändert: die Datei hat den "
                              "älteren Stand von Eintrag " +
                                  std::to_string(older->second)});
    return;
  }
  audit.findings.push_back(
      {true,
       "außerhalb des Programms verändert: die Datei ist nicht der Stand, den das "
       "Protokoll zuletzt beschreibt" +
           (r.lastSaved != 0 ? " (Eintrag " + std::to_string(r.lastSaved) + ")" : std::string())});
}

}  // namespace

bool MonthAudit::LogAgrees() const {
  if (!readable || !hasLog) return false;
  for (const AuditFinding& f : findings) {
    if (f.ofLog) return false;
  }
  return true;
}

LogState MonthAudit::State() const {
  if (!hasLog) return LogState::NoLog;
  if (!LogAgrees()) return LogState::Changed;
  return locked ? LogState::Locked : LogState::InOrder;
}

MonthAudit AuditMonthBytes(std::string name, const Ledger& ledger, std::string_view monthBytes,
                           const std::optional<std::string>& logBytes,
                           const AuditOptions& options) {
  return AuditMonthHash(std::move(name), ledger, Sha256Hex(monthBytes), logBytes, options);
}

MonthAudit AuditMonthHash(std::string name, const Ledger& ledger, std::string fileHash,
                          const std::optional<std::string>& logBytes, const AuditOptions& options) {
  if (!logBytes)
    return AuditMonthLines(std::move(name), ledger, std::move(fileHash), nullptr, options);
  LinesOfBytes lines(*logBytes);
  return AuditMonthLines(std::move(name), ledger, std::move(fileHash), &lines, options);
}

MonthAudit AuditMonthLines(std::string name, const Ledger& ledger, std::string fileHash,
                           LogLines* log, const AuditOptions& options) {
  MonthAudit audit;
  audit.name = std::move(name);
  audit.readable = true;
  audit.fileHash = std::move(fileHash);
  if (!log) {
    audit.findings.push_back({true, "kein Änderungsprotokoll (" +
                                        ChangeLogPathOf(audit.name).filename().string() +
                                        " fehlt)"});
    CheckBookings(ledger, options, audit.findings);
    return audit;
  }
  audit.hasLog = true;
  Replay replay;
  bool cutAfterChain = false;
  const bool holds = CheckChain(*log, replay, audit, cutAfterChain);
  if (audit.lastNumber == 0 && !log->Failed()) {
    audit.findings.push_back({true, "das Änderungsprotokoll ist leer"});
  } else if (log->Failed()) {
    audit.findings.push_back({true, "das Änderungsprotokoll ließ sich nicht zu Ende lesen"});
  } else if (holds) {
    audit.lockedAt = replay.lockedAt;
    for (AuditFinding& f : replay.findings) audit.findings.push_back(std::move(f));
    CompareWithDisk(replay, ledger, audit);
  } else if (cutAfterChain) {
    NameCutSave(replay, audit);
  }
  audit.locked = audit.lockedAt != 0 && audit.LogAgrees();
  CheckBookings(ledger, options, audit.findings);
  return audit;
}

std::string LogStateText(LogState state) {
  switch (state) {
    case LogState::InOrder:
      return "in Ordnung";
    case LogState::NoLog:
      return "kein Protokoll";
    case LogState::Changed:
      return "verändert";
    case LogState::Locked:
      return "festgeschrieben";
  }
  return {};
}
