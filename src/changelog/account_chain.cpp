/*
 * Keeps and checks a hash-linked log of what happened to the months of an account, so that a
 * month's own log can be held against it. Reading turns the lines into entries, findings and a
 * last hash. HeadsInLog then looks for the heads of those entries while someone else reads the
 * month's log, and MonthsGoneUnnamed compares the entries with the files present. For writing,
 * AccountChainSession must be opened first; Record derives the new entries from the chain read
 * then, and TakeBack undoes an append.
 */
#include "changelog/account_chain.h"

#include <algorithm>

#include "changelog/change_log_reading.h"
#include "changelog/log_hash.h"
#include "platform/dos/dos_paths.h"
#include "platform/error_numbers.h"

namespace fs = std::filesystem;

// The form in which months are compared here, by exact equality. Only a to z are raised, other
// bytes stay as they are: "kasse01.dat" becomes "KASSE01.DAT".
std::string ChainNameOf(const fs::path& realMonthFile) {
  std::string name = realMonthFile.filename().string();
  for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return name;
}

namespace {

constexpr std::size_t HEAD_DIGITS = 16;

// MonthsGoneUnnamed cuts the last two characters off again, so the ending ": " must keep its
// length.
std::string Entry(int number) {
  return "Eintrag " + std::to_string(number) + ": ";
}

bool IsFirstRecord(RecordKind kind) {
  return kind == RecordKind::Created || kind == RecordKind::TakenOver;
}

// The kinds that reach the account chain; ChainRecordsOf passes over records of other kinds.
bool IsChainEvent(RecordKind kind) {
  return IsFirstRecord(kind) || kind == RecordKind::Locked || kind == RecordKind::FileDeleted;
}

// Serves lines out of bytes in memory. It holds only a view, so the bytes must outlive it.
class BytesLines : public LogLines {
 public:
  explicit BytesLines(std::string_view bytes) : rest_(bytes) {}
  bool Next(std::string& line, bool& cutShort) override {
    if (rest_.empty()) return false;
    const std::size_t end = rest_.find('\n');
    // A last line without its line feed is still handed out, but marked: "a\nb" gives "a", then
    // "b" cut short. "a\n" gives just "a", with no empty line after it.
    cutShort = end == std::string_view::npos;
    line.assign(rest_.substr(0, end));
    rest_ = cutShort ? std::string_view() : rest_.substr(end + 1);
    return true;
  }

 private:
  std::string_view rest_;
};

}  // namespace

bool AccountChain::Knows(std::string_view month) const {
  return std::any_of(entries.begin(), entries.end(),
                     [&](const ChainEntry& e) { return e.month == month; });
}

// Looks at all entries, not the latest: a month once locked stays known as locked, whatever was
// entered after.
bool AccountChain::KnowsLocked(std::string_view month) const {
  return std::any_of(entries.begin(), entries.end(), [&](const ChainEntry& e) {
    return e.month == month && e.event == RecordKind::Locked;
  });
}

std::string AccountChain::HeadText() const {
  // Asked first, because lastHash goes on being filled after a break and would otherwise pass for
  // a valid head.
  if (!holds) return "unterbrochen";
  if (lastHash.empty()) return "keine";
  return lastHash.substr(0, HEAD_DIGITS);
}

// Reads all lines in one pass, even past a break. The hash before the first line is empty, so the
// first record must refer to an empty one.
AccountChain ReadAccountChain(LogLines& lines) {
  AccountChain chain;
  std::string line;
  bool cutShort = false;
  int number = 0;
  std::string previous;
  while (lines.Next(line, cutShort)) {
    chain.exists = true;
    ++number;
    CheckedLine checked = CheckLine(line, previous);
    const std::optional<LogLine>& read = checked.line;
    std::string fault;
    // The first test that fails names the fault. The order matters: the later tests read hashes
    // and record, which are known to be there only after the second.
    if (cutShort) {
      fault = "Zeile unvollständig";
    } else if (!checked.hashes || !read) {
      fault = "keine lesbare Zeile der Kette";
    } else if (checked.hashes->computed != checked.hashes->stated) {
      fault = "Zeile verändert, ihr Hash stimmt nicht";
    } else if (read->number != number) {
      fault = "trägt die Nummer " + std::to_string(read->number) +
              ": eine Zeile fehlt oder ist vertauscht";
    } else if (read->previous != previous) {
      fault = "verweist nicht auf den Hash der Zeile davor: eine Zeile fehlt oder ist vertauscht";
    } else if (read->record.kind != RecordKind::MonthEvent) {
      fault = "kein Eintrag eines Monats";
    }
    if (!fault.empty() && chain.holds) {
      chain.findings.push_back({true, Entry(number) + fault + " (Kette unterbrochen)"});
      chain.holds = false;
    }
    // What a line after a break still says of a month counts: the chain fails closed.
    if (read && read->record.kind == RecordKind::MonthEvent) {
      const ChangeRecord& r = read->record;
      // The entry gets its place in the file, not the number the line states, so messages point to
      // the actual line.
      chain.entries.push_back({number, r.fileName, r.event, r.monthHead, r.previousMonthHead});
    }
    // An unreadable line leaves the previous hash as it was, so the line after it is checked
    // against the last readable one.
    if (read) previous = read->hash;
    if (checked.hashes) chain.lastHash = checked.hashes->stated;
    chain.lastNumber = number;
  }
  // Next returns false at the end and on a read error alike; only this question tells a short read
  // from a complete chain.
  if (lines.Failed()) {
    chain.findings.push_back({true, "nicht lesbar (Kette unterbrochen)"});
    chain.holds = false;
  }
  return chain;
}

AccountChain ReadAccountChainBytes(std::string_view bytes) {
  BytesLines lines(bytes);
  return ReadAccountChain(lines);
}

// Gives the entries an append to a month's log calls for, two at most. A month the chain does not
// know, with head H1 before and a lock leading to H2, yields TakenOver with H1, then Locked with
// H2. A newly created month yields its Created entry alone, and a known month without a chain
// event yields nothing.
std::vector<ChangeRecord> ChainRecordsOf(const AccountChain& chain, std::string_view month,
                                         const std::vector<ChangeRecord>& appended,
                                         std::string_view headBefore, std::string_view headAfter,
                                         std::string_view previousMonthHead) {
  // Only the first chain event among the appended records is entered.
  const auto event = std::find_if(appended.begin(), appended.end(),
                                  [](const ChangeRecord& r) { return IsChainEvent(r.kind); });
  std::vector<ChangeRecord> out;
  auto entry = [&](RecordKind kind, std::string_view head, std::string_view previous) {
    ChangeRecord r;
    r.kind = RecordKind::MonthEvent;
    r.fileName = std::string(month);
    r.event = kind;
    r.monthHead = std::string(head);
    r.previousMonthHead = std::string(previous);
    out.push_back(std::move(r));
  };
  const bool first = event != appended.end() && IsFirstRecord(event->kind);
  // Brings in a month whose log is older than its place in the chain. A first record needs no such
  // entry, as it introduces the month itself.
  if (!chain.Knows(month) && !first && !headBefore.empty())
    entry(RecordKind::TakenOver, headBefore, {});
  if (event != appended.end())
    entry(event->kind, headAfter, first ? previousMonthHead : std::string_view());
  return out;
}

// Keeps pointers into chain.entries, so the chain must outlive this object unchanged. The month
// must be in the form ChainNameOf gives; log may be null when the month has none.
HeadsInLog::HeadsInLog(LogLines* log, const AccountChain& chain, std::string_view month)
    : log_(log) {
  for (const ChainEntry& e : chain.entries) {
    if (e.month == month) entries_.push_back(&e);
  }
}

// Hands the lines through unchanged and notes on the way which of the chain's heads occur as
// hashes. Judge is meaningful only once the reader has drawn all lines, or heads further down
// count as missing.
bool HeadsInLog::Next(std::string& line, bool& cutShort) {
  if (!log_ || !log_->Next(line, cutShort)) return false;
  if (const std::optional<HashCut> cut = CutAtHash(line)) {
    if (first_) firstHash_ = std::string(cut->stated);
    for (const ChainEntry* e : entries_) {
      if (e->head == cut->stated) found_.insert(e->head);
    }
  }
  first_ = false;
  return true;
}

void HeadsInLog::Judge(std::vector<AuditFinding>& findings, std::vector<std::string>& notes) const {
  if (entries_.empty()) return;
  const std::string chainEntry = "Kette des Kontos, " + Entry(entries_.front()->number);
  // Without a log each head would be missing, so one finding stands for them all.
  if (!log_) {
    findings.push_back({true, chainEntry + "kennt den Monat, doch sein Änderungsprotokoll fehlt"});
    return;
  }
  bool anew = false;
  for (const ChainEntry* e : entries_) {
    if (found_.contains(e->head)) continue;
    const std::string at = "Kette des Kontos, " + Entry(e->number);
    switch (e->event) {
      case RecordKind::Locked:
        findings.push_back(
            {true, at + "kennt eine Festschreibung, die im Änderungsprotokoll fehlt"});
        break;
      case RecordKind::FileDeleted:
        findings.push_back({true, at + "kennt eine Löschung, die im Änderungsprotokoll fehlt"});
        break;
      default:
        // However many beginnings are missing, a new start is reported once; missing locks and
        // deletions are reported one by one.
        if (!anew) {
          findings.push_back({true, at + "kennt einen älteren Anfang: das Änderungsprotokoll "
                                         "beginnt neu"});
        }
        anew = true;
        break;
    }
  }
  // A head found further down than the first line means the log had run before the chain took it
  // over. With hashes h1, h2, h3, a takeover at h3 gives the note, one at h1 does not.
  const ChainEntry& start = *entries_.front();
  if (!anew && start.event == RecordKind::TakenOver && start.head != firstHash_ &&
      found_.contains(start.head))
    notes.push_back("Hinweis: vor der Kette des Kontos geführt, dort mit Eintrag " +
                    std::to_string(start.number) + " übernommen");
}

std::vector<std::string> MonthsGoneUnnamed(const AccountChain& chain,
                                           bool (*exists)(const fs::path&),
                                           const fs::path& directory) {
  std::vector<std::string> out;
  std::vector<std::string> seen;
  // From the newest entry back, so the first one met for a month is its latest event. A month
  // deleted and then created again is therefore expected to exist.
  for (auto e = chain.entries.rbegin(); e != chain.entries.rend(); ++e) {
    if (std::find(seen.begin(), seen.end(), e->month) != seen.end()) continue;
    seen.push_back(e->month);
    if (e->event == RecordKind::FileDeleted) continue;
    std::string lower = e->month;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    // The chain's names are in capitals, while a host that tells case apart may hold the file in
    // small letters; either counts as present.
    if (exists(directory / e->month) || exists(directory / lower)) continue;
    out.push_back(e->month + ": fehlt, doch die Kette des Kontos kennt keine Löschung (" +
                  Entry(e->number).substr(0, Entry(e->number).size() - 2) + ")");
  }
  // Back to the order of the chain, by each month's latest entry: A, B, A is met as A, B and comes
  // out as B, A.
  std::reverse(out.begin(), out.end());
  return out;
}

// A cut last line is dropped before reading, so it does not show up as a break in chain_. Each
// step runs only if the one before succeeded, and any error releases the session. Findings in the
// chain are no error: the result is still 0.
int AccountChainSession::Open(const fs::path& realMonthFile, host_files::LogFaultSeam* seam) {
  month_ = ChainNameOf(realMonthFile);
  appended_ = false;
  int error = session_.OpenLog(AccountChainPathOf(realMonthFile), seam, true);
  if (!error) error = session_.DropCutLine();
  std::string bytes;
  if (!error) error = session_.ReadAll(bytes);
  if (error) {
    session_.Release();
    return error;
  }
  chain_ = ReadAccountChainBytes(bytes);
  return 0;
}

// Decides by the chain as Open read it; chain_ is not brought up to date by the append.
int AccountChainSession::Record(const std::vector<ChangeRecord>& appended,
                                std::string_view headBefore, std::string_view headAfter,
                                std::string_view previousMonthHead) {
  const std::vector<ChangeRecord> entries =
      ChainRecordsOf(chain_, month_, appended, headBefore, headAfter, previousMonthHead);
  if (entries.empty()) return 0;
  // A failed append leaves appended_ unset, so TakeBack then does nothing.
  if (int e = session_.Append(entries)) return e;
  appended_ = true;
  return 0;
}

int AccountChainSession::TakeBack() {
  if (!appended_) return 0;
  // Cleared before the attempt, so a second call returns 0 without touching the file, even if the
  // first one failed.
  appended_ = false;
  return session_.TakeBack();
}
