/*
 * Checks how an account's chain file, which keeps selected events of its months with a head hash
 * for each, agrees with the months' own change logs. The first tests work in memory: small
 * builders make chained lines, ReadAccountChainBytes parses them, and the findings, notes or new
 * entries are compared with tables of cases. The later tests save real files on a temporary drive,
 * where the month's log is written before the chain and both before the month file is placed. A
 * fault seam or a removed log then shows that a refused save leaves the month file and the chain's
 * record as they were.
 */
#include "changelog/account_chain.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "changelog/append_session.h"
#include "changelog/log_hash.h"
#include "changelog/save_records.h"
#include "files/change_log_file.h"
#include "ledger/month_format.h"
#include "platform/error_numbers.h"
#include "support/host_bytes.h"
#include "support/months.h"
#include "support/program_on_drive.h"

namespace fs = std::filesystem;

namespace {

using host_files::LogStep;

ChangeRecord Record(RecordKind kind) {
  ChangeRecord r;
  r.kind = kind;
  r.fileName = "MAI94.SAL";
  r.header = {"Kasse", 1, "Mai", "1994", 10000};
  r.sha256 = std::string(64, 'a');
  return r;
}

// Builds a chain line: its kind is always MonthEvent, and what happened to the month goes into
// event. The head is the hash of the line in the month's log that the entry vouches for.
ChangeRecord Entry(RecordKind event, std::string head, std::string month = "MAI94.SAL") {
  ChangeRecord r;
  r.kind = RecordKind::MonthEvent;
  r.fileName = std::move(month);
  r.event = event;
  r.monthHead = std::move(head);
  return r;
}

// Without a tail from the caller the lines start from a fresh one, so numbering begins at 1 and
// two calls give two separate chains. Passing a tail lets the caller read the last line's hash
// afterwards. Time and user are fixed, so the same records give the same hashes on each run.
std::string Lines(const std::vector<ChangeRecord>& records, LogTail* tail = nullptr) {
  LogTail own;
  LogTail& t = tail ? *tail : own;
  return ChainedLines(t, records, "1994-05-31T18:00:00+02:00", "anna");
}

// The hash of the nth line (from 1) of lines.
std::string HashOfLine(const std::string& lines, int n) {
  std::istringstream in(lines);
  std::string line;
  for (int i = 0; i < n; ++i) std::getline(in, line);
  // Takes the hash the line states about itself. The line must exist and be a chained one, since
  // the result is dereferenced unchecked.
  return HashesOfLine(line)->stated;
}

class StringLines : public LogLines {
 public:
  explicit StringLines(std::string text) : in_(std::move(text)) {}
  // Never reports a line as cut short, and std::getline also hands out a last line that has no
  // newline.
  bool Next(std::string& line, bool& cutShort) override {
    cutShort = false;
    return static_cast<bool>(std::getline(in_, line));
  }

 private:
  std::istringstream in_;
};

struct Judged {
  std::string findings;
  std::string notes;
};

Judged Judge(const AccountChain& chain, const std::optional<std::string>& log) {
  StringLines lines(log.value_or(""));
  // A missing log is passed as a null reader, which is not the same as a log that is there but
  // empty: the "no log" case depends on it.
  HeadsInLog heads(log ? &lines : nullptr, chain, "MAI94.SAL");
  std::string line;
  bool cut = false;
  // HeadsInLog sees the log only as lines are pulled through it, so it has to be read to the end
  // before Judge can say which heads were missing.
  while (heads.Next(line, cut)) {
  }
  std::vector<AuditFinding> findings;
  std::vector<std::string> notes;
  heads.Judge(findings, notes);
  Judged out;
  for (const AuditFinding& f : findings) out.findings += f.text + "\n";
  for (const std::string& n : notes) out.notes += n + "\n";
  return out;
}

}  // namespace

// A month's log against what the chain knows of it: each way a log can have been replaced or
// cut is named once, and a month taken into the chain after its log began is only a note.
TEST(AccountChain, EachMonthLogIsCheckedAgainstTheHeadsTheChainKnows) {
  const std::string log =
      Lines({Record(RecordKind::Created), Record(RecordKind::Saved), Record(RecordKind::Locked)});
  const std::string created = HashOfLine(log, 1);
  const std::string locked = HashOfLine(log, 3);
  // A second log for the same month with its own numbering from 1. Its first line is a TakenOver
  // instead of a Created, so its hash differs from the one the chain's first entry names.
  const std::string anew = Lines({Record(RecordKind::TakenOver), Record(RecordKind::Saved)});
  // Drops the last line but keeps the newline before it. The search starts at size - 2 to step
  // over the final newline: for "a\nb\nc\n" (6 characters) it starts at 4, finds the newline at 3,
  // and substr(0, 4) leaves "a\nb\n".
  const std::string withoutLock = log.substr(0, log.rfind('\n', log.size() - 2) + 1);
  struct Case {
    const char* name;
    std::vector<ChangeRecord> chain;
    std::optional<std::string> log;
    std::string findings;
    std::string notes;
  };
  const Case cases[] = {
      {"every head in the log",
       {Entry(RecordKind::Created, created), Entry(RecordKind::Locked, locked)},
       log,
       "",
       ""},
      {"a month the chain does not know",
       {Entry(RecordKind::Created, created, "JUN94.SAL")},
       std::nullopt,
       "",
       ""},
      {"the log begun anew",
       {Entry(RecordKind::Created, created), Entry(RecordKind::TakenOver, HashOfLine(anew, 1))},
       anew,
       "Kette des Kontos, Eintrag 1: kennt einen älteren Anfang: das Änderungsprotokoll beginnt "
       "neu\n",
       ""},
      {"the lock line dropped",
       {Entry(RecordKind::Created, created), Entry(RecordKind::Locked, locked)},
       withoutLock,
       "Kette des Kontos, Eintrag 2: kennt eine Festschreibung, die im Änderungsprotokoll "
       "fehlt\n",
       ""},
      {"no log",
       {Entry(RecordKind::Created, created)},
       std::nullopt,
       "Kette des Kontos, Eintrag 1: kennt den Monat, doch sein Änderungsprotokoll fehlt\n",
       ""},
      {"kept before the chain",
       {Entry(RecordKind::TakenOver, HashOfLine(log, 2))},
       log,
       "",
       "Hinweis: vor der Kette des Kontos geführt, dort mit Eintrag 1 übernommen\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AccountChain chain = ReadAccountChainBytes(Lines(c.chain));
    // The chain must be whole here, so that what follows can only come from comparing the month's
    // log with it.
    ASSERT_TRUE(chain.holds);
    const Judged judged = Judge(chain, c.log);
    EXPECT_EQ(judged.findings, c.findings);
    EXPECT_EQ(judged.notes, c.notes);
  }
}

// The chain's own lines are checked as a log's are; what a broken chain still says of a month
// counts, and its head is worth nothing.
TEST(AccountChain, ABrokenChainIsNamedAndHasNoHead) {
  LogTail tail;
  const std::string good = Lines({Entry(RecordKind::Created, std::string(64, '1')),
                                  Entry(RecordKind::Locked, std::string(64, '2'))},
                                 &tail);
  const AccountChain whole = ReadAccountChainBytes(good);
  EXPECT_TRUE(whole.holds);
  // The head shown for a whole chain is the first 16 characters of its last line's hash.
  EXPECT_EQ(whole.HeadText(), tail.lastHash.substr(0, 16));
  EXPECT_TRUE(whole.KnowsLocked("MAI94.SAL"));
  EXPECT_FALSE(whole.KnowsLocked("JUN94.SAL"));

  std::string changed = good;
  // Turns the first MAI94 into JAI94 without changing the length. The line still parses but its
  // stated hash no longer fits, and the second line is left untouched.
  changed[changed.find("MAI94")] = 'J';
  // Correctly numbered and hashed, so only its kind is wrong: a Saved record belongs in a month's
  // log, not in the chain.
  const std::string monthLine = Lines({Record(RecordKind::Saved)});
  struct Case {
    const char* name;
    std::string bytes;
    std::string finding;
  };
  const Case cases[] = {
      {"a byte changed", changed, "Eintrag 1: Zeile verändert, ihr Hash stimmt nicht"},
      {"the first line dropped", good.substr(good.find('\n') + 1), "Eintrag 1: trägt die Nummer 2"},
      {"a line of a month's log", monthLine, "Eintrag 1: kein Eintrag eines Monats"},
      {"cut short", good.substr(0, good.size() - 5), "Eintrag 2: Zeile unvollständig"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AccountChain chain = ReadAccountChainBytes(c.bytes);
    EXPECT_FALSE(chain.holds);
    EXPECT_EQ(chain.HeadText(), "unterbrochen");
    // One break gives one finding; the lines after it are not reported as further breaks.
    ASSERT_EQ(chain.findings.size(), 1u);
    // rfind from position 0 is a prefix test, so the finding may go on with more text after the
    // expected words.
    EXPECT_EQ(chain.findings[0].text.rfind(c.finding, 0), 0u) << chain.findings[0].text;
  }
  // The lock in the line after the changed one still counts.
  EXPECT_TRUE(ReadAccountChainBytes(changed).KnowsLocked("MAI94.SAL"));
}

// What an append to a month's log adds to the chain.
TEST(AccountChain, TheEntriesOfAnAppend) {
  const AccountChain known =
      ReadAccountChainBytes(Lines({Entry(RecordKind::Created, std::string(64, '1'))}));
  const AccountChain empty;
  struct Case {
    const char* name;
    const AccountChain* chain;
    std::vector<RecordKind> appended;
    std::vector<std::pair<RecordKind, std::string>> entries;  // event, head
  };
  // Created, TakenOver, Locked and FileDeleted reach the chain, while ordinary bookings and
  // changes do not. A month the chain has not met is first taken over with the head from before
  // the append, so that its older log is anchored; a lock in the same append then follows as a
  // second entry with the head from after it.
  const Case cases[] = {
      {"a new month",
       &empty,
       {RecordKind::Created, RecordKind::Booked},
       {{RecordKind::Created, "after"}}},
      {"a known month saved", &known, {RecordKind::Booked, RecordKind::Changed}, {}},
      {"a month older than the chain saved",
       &empty,
       {RecordKind::Booked},
       {{RecordKind::TakenOver, "before"}}},
      {"a month older than the chain locked",
       &empty,
       {RecordKind::Locked},
       {{RecordKind::TakenOver, "before"}, {RecordKind::Locked, "after"}}},
      {"a known month deleted",
       &known,
       {RecordKind::FileDeleted},
       {{RecordKind::FileDeleted, "after"}}},
      {"a known month taken over",
       &known,
       {RecordKind::TakenOver},
       {{RecordKind::TakenOver, "after"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ChangeRecord> appended;
    for (RecordKind k : c.appended) appended.push_back(Record(k));
    const std::vector<ChangeRecord> out =
        ChainRecordsOf(*c.chain, "MAI94.SAL", appended, "before", "after", "previous");
    ASSERT_EQ(out.size(), c.entries.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].kind, RecordKind::MonthEvent);
      EXPECT_EQ(out[i].fileName, "MAI94.SAL");
      EXPECT_EQ(out[i].event, c.entries[i].first);
      EXPECT_EQ(out[i].monthHead, c.entries[i].second);
      // Only a first record names the month it was carried over from.
      const bool first = (c.entries[i].first == RecordKind::Created ||
                          c.entries[i].first == RecordKind::TakenOver) &&
                         c.entries[i].second == "after";
      // "A month older than the chain locked" starts with a TakenOver at head "before", so its
      // previous head stays empty. "A known month taken over" has a TakenOver at head "after" and
      // carries "previous".
      EXPECT_EQ(out[i].previousMonthHead, first ? "previous" : "");
    }
  }
}

// Answers for the drive that just JUN94.SAL is there.
bool OnlyJune(const fs::path& path) {
  return path.filename() == "JUN94.SAL";
}

TEST(AccountChain, AMonthGoneWithoutADeletionIsNamed) {
  // May is gone with no deletion, June is present, and July is gone but its deletion is entry 4.
  // So May alone is named, with the number of the entry that knows it.
  const AccountChain chain = ReadAccountChainBytes(Lines({
      Entry(RecordKind::Created, std::string(64, '1'), "MAI94.SAL"),
      Entry(RecordKind::Created, std::string(64, '2'), "JUN94.SAL"),
      Entry(RecordKind::Created, std::string(64, '3'), "JUL94.SAL"),
      Entry(RecordKind::FileDeleted, std::string(64, '4'), "JUL94.SAL"),
  }));
  EXPECT_EQ(MonthsGoneUnnamed(chain, OnlyJune, "/"),
            std::vector<std::string>{
                "MAI94.SAL: fehlt, doch die Kette des Kontos kennt keine Löschung (Eintrag 1)"});
}

namespace {

std::string Read(const fs::path& path) {
  return HostBytes(path);
}

// Fails the nth write, once: the month's log is written first, the chain second.
struct NthWriteFails : host_files::LogFaultSeam {
  int failAt = 0;
  int writes = 0;
  // The counter moves only on Write steps because the && stops before it for others. With failAt =
  // 2 the first write returns 0 and goes on, the second gives ERR_DISK_FULL, and later ones pass
  // again. A failAt of 0 never fires, since the count starts at 1.
  int At(LogStep s) override {
    return s == LogStep::Write && ++writes == failAt ? ERR_DISK_FULL : 0;
  }
};

// The order of the members matters: files is built from drive.root, so drive must come first. The
// error handler keeps a pointer to this object, so it must stay where it was made.
struct ChainDrive {
  TemporaryDrive drive{"saldimora-chain"};
  DosFiles files{Drives(drive.root)};
  int lastError = 0;
  static DriveMap Drives(const fs::path& root) {
    DriveMap d;
    d['C'] = root;
    return d;
  }
  ChainDrive() {
    files.StartIn(drive.root);
    files.SetErrorHandler([this](int e) { lastError = e; });
  }
  bool Save(const Ledger& month, host_files::LogFaultSeam* seam = nullptr) {
    const std::string bytes = MonthFileBytes(month);
    const std::string hash = Sha256Hex(bytes);
    const int file = files.CreateForWriting("MAI94.SAL", DosFiles::OldVersion::KeepAsBak);
    files.Write(file, bytes);
    DosFiles::Finished finished = files.Finish(file);
    const fs::path real = finished.RealTarget();
    const AccountPart account{"previous"};
    return PlaceWithRecords(
        files, finished,
        [&](const LogTail& tail) {
          // The records are made from the tail handed in by PlaceWithRecords, not from one read
          // earlier, so they follow on from the log as it is at the append.
          return RecordsOfSave(tail, real, month, hash, "MAI94.SAL", false);
        },
        seam, nullptr, &account);
  }
};

}  // namespace

// A save writes the month's log, then the chain; a chain that cannot be written fails the save
// with the month's log and file as they were, and a save that went through left a chain whose
// head for the month is in the month's log.
TEST(AccountChain, AChainThatCannotBeWrittenFailsTheSave) {
  ChainDrive d;
  const Ledger may = MonthOf({"Kasse", 1, "Mai", "1994", 10000}, {{500, 2, "Einlage"}});
  ASSERT_TRUE(d.Save(may));
  const fs::path chainPath = d.drive.root / "KASSE.KETTE";
  const AccountChain first = ReadAccountChainBytes(Read(chainPath));
  ASSERT_EQ(first.entries.size(), 1u);
  EXPECT_EQ(first.entries[0].event, RecordKind::Created);
  EXPECT_EQ(first.entries[0].previousMonthHead, "previous");
  // Searches the whole log, because a save adds one more record after the rename and the head in
  // the chain need not be that of the last line.
  EXPECT_NE(Read(d.drive.root / "MAI94.LOG").find(first.entries[0].head), std::string::npos);

  // A deletion goes into the chain too.
  ASSERT_EQ(AppendToLog(d.drive.root / "MAI94.SAL", {[] {
                          ChangeRecord r;
                          r.kind = RecordKind::FileDeleted;
                          r.fileName = "MAI94.SAL";
                          return r;
                        }()}),
            0);
  EXPECT_EQ(ReadAccountChainBytes(Read(chainPath)).entries.back().event, RecordKind::FileDeleted);

  // Taken after the deletion record, so the comparison covers the log and chain with that entry in
  // them. Only the record was added; MAI94.SAL itself is still on the drive.
  const std::string logBefore = Read(d.drive.root / "MAI94.LOG");
  const std::string chainBefore = Read(chainPath);
  const std::string fileBefore = Read(d.drive.root / "MAI94.SAL");
  Ledger june = may;
  // Changes the month's content so that the save has something new to write, while the file name
  // stays MAI94.SAL.
  june.monthName = "Juni";
  NthWriteFails fault;
  fault.failAt = 2;
  EXPECT_FALSE(d.Save(june, &fault));
  EXPECT_EQ(d.lastError, ERR_DISK_FULL);
  // The first write, to the month's log, had already gone through, so an unchanged log means its
  // lines were taken back.
  EXPECT_EQ(Read(d.drive.root / "MAI94.LOG"), logBefore);
  EXPECT_EQ(Read(chainPath), chainBefore);
  EXPECT_EQ(Read(d.drive.root / "MAI94.SAL"), fileBefore);
}

// A month the chain knows as locked is not saved, whatever its log says now.
TEST(AccountChain, AMonthTheChainKnowsAsLockedIsNotSaved) {
  ChainDrive d;
  const Ledger may = MonthOf({"Kasse", 1, "Mai", "1994", 10000}, {{500, 2, "Einlage"}});
  ASSERT_TRUE(d.Save(may));
  {
    // The month locked, then its log removed from outside.
    AccountChainSession chain;
    ASSERT_EQ(chain.Open(d.drive.root / "MAI94.SAL"), 0);
    ASSERT_FALSE(chain.MonthLocked());
    // Writes the lock to the chain alone; the month's log gets no Locked line. The block then ends
    // the session before the chain is opened again below.
    ASSERT_EQ(chain.Record({Record(RecordKind::Locked)}, "", std::string(64, 'b')), 0);
  }
  fs::remove(d.drive.root / "MAI94.LOG");
  EXPECT_TRUE(ChainKnowsLocked(d.drive.root / "MAI94.SAL"));
  // With the log gone, the lock can only come from the chain, so this shows that IsLockedMonth
  // asks the chain as well.
  EXPECT_TRUE(IsLockedMonth(d.drive.root / "MAI94.SAL"));
  EXPECT_FALSE(d.Save(may));
  EXPECT_EQ(d.lastError, ERR_ACCESS);
  // Nothing is recorded (the log the refused save opened stays empty).
  EXPECT_EQ(Read(d.drive.root / "MAI94.LOG"), "");
  // A month with a file but no log must not be taken over as if it were new, which would start a
  // fresh log past the lock.
  EXPECT_EQ(Read(d.drive.root / "KASSE.KETTE").find("uebernommen"), std::string::npos);
}
