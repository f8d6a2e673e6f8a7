#include "changelog/audit.h"

#include <algorithm>

#include "changelog/cash_count_audit.h"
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

// The bookings as a cash book must keep them: every balance following from the opening balance
// and the amounts, never below zero, amounts within what the program takes, days forward, real
// dates. A hand-made file may store balances that do not follow; the cash is judged on the
// balances the amounts give, so a stored one cannot hide a negative day.
void CheckBookings(const Ledger& l, const AuditOptions& options,
                   std::vector<AuditFinding>& findings) {
  const std::optional<int> month = MonthNumber(l.monthName);
  const std::optional<int> year = YearNumber(l.year);
  if (!month) {
    findings.push_back(
        {false, "Monat \"" + cp437::ToUtf8(l.monthName) + "\" ist kein Monatsname", true});
  }
  if (!year) {
    findings.push_back(
        {false, "Jahr \"" + cp437::ToUtf8(l.year) + "\" ist keine Jahreszahl mit vier Ziffern",
         true});
  }
  // Without a year the month still has its length; February may then have 29 days.
  constexpr int LEAP_YEAR = 2000;
  const int lastDay = month ? DaysInMonth(year.value_or(LEAP_YEAR), *month) : 31;
  int previousDay = 0;
  int64_t balance = l.openingBalance;
  bool balancesNamed = false;
  for (int i = 1; i <= l.bookingCount(); ++i) {
    const Booking& b = l.booking(i);
    const std::string booking = "Buchung " + std::to_string(i) + ": ";
    balance += b.amount;
    if (b.amount > BALANCE_LIMIT || b.amount < -BALANCE_LIMIT) {
      findings.push_back({false,
                          booking + "Betrag " + Money(b.amount) +
                              " über der Grenze des Programms (" + Money(BALANCE_LIMIT) + ")",
                          true});
    }
    if (!balancesNamed && b.balance != balance) {
      // The first that does not follow is named; those after it differ by the same error.
      findings.push_back(
          {false,
           booking + "gespeicherter Bestand " + Money(b.balance) +
               " folgt nicht aus Anfangsbestand und Beträgen (richtig: " + Money(balance) + ")",
           true});
      balancesNamed = true;
    }
    if (!options.allowNegative && balance < 0) {
      findings.push_back(
          {false, booking + "Bestand " + Money(balance) + " unter null (Kassenfehlbetrag)"});
    }
    const int day = b.day;
    if (day < 1 || day > lastDay) {
      std::string when = month ? " im " + cp437::ToUtf8(MonthName(*month)) +
                                     (year ? " " + std::to_string(*year) : std::string())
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
  MonthFileNames fileNames;
  bool otherNameNamed = false;
  CashCountAudit counts;
  bool receiptNamed = false;
  std::vector<LinkedReceipt> linked;
};

// A receipt number a record carries is the one the replay gives it (a number changed by hand,
// or a booking given another's), and a receipt file is linked to a number a booking has.
void CompareReceipts(const LogLine& line, Replay& r) {
  const ChangeRecord& rec = line.record;
  const int k = line.number;
  std::string text;
  switch (rec.kind) {
    case RecordKind::Booked:
    case RecordKind::Inserted:
      if (!rec.receipt.empty() && !r.given.empty() && rec.receipt != r.given.front())
        text = "trägt die Belegnummer " + rec.receipt + ", nach den Einträgen davor " +
               r.given.front();
      break;
    case RecordKind::TakenOver:
    case RecordKind::Rescued:
      if (!rec.receipts.empty() && rec.receipts != r.given)
        text = "die Belegnummern folgen nicht aus den Einträgen davor";
      break;
    case RecordKind::Saved:
      if (rec.lastReceipt >= 0 && rec.lastReceipt != r.receipts.lastSequence)
        text = "nennt " + std::to_string(rec.lastReceipt) +
               " vergebene Belegnummern, nach den "
               "Einträgen davor " +
               std::to_string(r.receipts.lastSequence);
      break;
    case RecordKind::Receipt: {
      r.linked.push_back({k, rec.receipt, rec.fileName, rec.size, rec.sha256});
      const std::vector<std::string>& numbers = r.receipts.numbers;
      if (std::find(numbers.begin(), numbers.end(), rec.receipt) == numbers.end())
        text = "Beleg zur Belegnummer " + rec.receipt + ", die keine Buchung trägt";
      break;
    }
    default:
      break;
  }
  if (text.empty() || r.receiptNamed) return;
  r.findings.push_back({true, Entry(k) + text});
  r.receiptNamed = true;
}

bool SameDosName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

// A save or lock of another file than this one: the month and its log were copied or renamed
// together, and what the log vouches for is that other file.
void CompareFileName(const LogLine& line, Replay& r) {
  const ChangeRecord& rec = line.record;
  const MonthFileNames& names = r.fileNames;
  if (r.otherNameNamed || (names.given.empty() && names.real.empty())) return;
  if (rec.kind != RecordKind::Saved && rec.kind != RecordKind::Locked) return;
  std::string_view given = names.given;
  if (const std::size_t slash = given.find_last_of("/\\:"); slash != std::string_view::npos)
    given.remove_prefix(slash + 1);
  if (SameDosName(rec.fileName, given) || SameDosName(rec.fileName, names.real)) return;
  r.findings.push_back({true, Entry(line.number) + "gilt der Datei " + cp437::ToUtf8(rec.fileName) +
                                  ", nicht " + std::string(given.empty() ? names.real : given) +
                                  " (Monat und Protokoll kopiert oder umbenannt)"});
  r.otherNameNamed = true;
}

// One record on the state the records before it left.
void ReplayRecord(const LogLine& line, Replay& r) {
  const ChangeRecord& rec = line.record;
  const int k = line.number;
  if (rec.kind == RecordKind::TakenOver && k > 1) {
    r.findings.push_back({true, Entry(k) + "die Datei war außerhalb des Programms verändert worden "
                                           "(übernommen, wie sie vorgefunden wurde)"});
  }
  // A month whose file was saved and not deleted since cannot be created anew. A first save
  // that stopped before its file existed leaves no saved state: the next save begins again.
  if (rec.kind == RecordKind::Created && k > 1 && r.exists && r.lastSaved > r.deletedAt) {
    r.findings.push_back({true, Entry(k) +
                                    "der Monat wurde neu angelegt, ohne dass das Protokoll "
                                    "seine Datei davor gelöscht hat (\"" +
                                    std::string(KindWord(RecordKind::FileDeleted)) + "\" fehlt)"});
  }
  CompareFileName(line, r);
  if (r.lockedAt != 0 && !r.lateChangeNamed &&
      (ChangesTheMonth(rec.kind) || rec.kind == RecordKind::FileDeleted ||
       (rec.kind == RecordKind::Saved && rec.sha256 != r.savedHash))) {
    r.findings.push_back({true, Entry(k) + "festgeschriebener Monat (Eintrag " +
                                    std::to_string(r.lockedAt) + ") danach verändert"});
    r.lateChangeNamed = true;
  }
  r.counts.Check(k, rec, r, r.findings);
  switch (r.Apply(k, rec)) {
    case LogReplay::Step::Applied:
      CompareReceipts(line, r);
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
  audit.chainHolds = holds;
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

std::vector<const AuditFinding*> MonthAudit::StoppingFindings() const {
  std::vector<const AuditFinding*> out;
  for (const AuditFinding& f : findings) {
    if ((f.ofLog && hasLog) || f.stopsExport) out.push_back(&f);
  }
  return out;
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
                           LogLines* log, const AuditOptions& options,
                           const MonthFileNames& fileNames) {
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
  replay.fileNames = fileNames;
  bool cutAfterChain = false;
  const bool holds = CheckChain(*log, replay, audit, cutAfterChain);
  if (audit.lastNumber == 0 && !log->Failed()) {
    audit.findings.push_back({true, "das Änderungsprotokoll ist leer"});
  } else if (log->Failed()) {
    audit.chainHolds = false;
    audit.findings.push_back({true, "das Änderungsprotokoll ließ sich nicht zu Ende lesen"});
  } else if (holds) {
    audit.lockedAt = replay.lockedAt;
    for (AuditFinding& f : replay.findings) audit.findings.push_back(std::move(f));
    CompareWithDisk(replay, ledger, audit);
    if (replay.exists && !replay.stopped) audit.receiptNumbers = std::move(replay.receipts.numbers);
    audit.linkedReceipts = std::move(replay.linked);
  } else if (cutAfterChain) {
    NameCutSave(replay, audit);
  }
  audit.locked = audit.lockedAt != 0 && audit.LogAgrees();
  CheckBookings(ledger, options, audit.findings);
  return audit;
}

bool NamesKind(std::string_view line, RecordKind kind) {
  using namespace log_schema;
  // "art":"word": the kind member as any line writes it. A text holding the same characters is
  // written with its quotes escaped, so it never reads as this.
  constexpr std::string_view KIND_MEMBER = MemberOpening<KIND>::TEXT.substr(1);
  const std::string_view word = KindWord(kind);
  for (std::size_t at = line.find(KIND_MEMBER); at != std::string_view::npos;
       at = line.find(KIND_MEMBER, at + 1)) {
    const std::string_view rest = line.substr(at + KIND_MEMBER.size());
    if (rest.starts_with(word) && rest.substr(word.size()).starts_with('"')) return true;
  }
  return false;
}

bool NamesALock(std::string_view line) {
  return NamesKind(line, RecordKind::Locked);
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
