#include "changelog/append_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "books/lock.h"
#include "changelog/account_chain.h"
#include "changelog/audit.h"
#include "changelog/edit_script.h"
#include "changelog/log_hash.h"
#include "files/change_log_file.h"
#include "ledger/month_format.h"
#include "platform/error_numbers.h"
#include "support/file_faults.h"
#include "support/host_bytes.h"
#include "support/months.h"
#include "support/program_on_drive.h"

namespace fs = std::filesystem;

namespace {

using host_files::LogStep;

Ledger May(int bookings) {
  std::vector<EnteredBooking> entries;
  for (int i = 1; i <= bookings; ++i)
    entries.push_back({100 + i, static_cast<int16_t>(1 + i % 28), "Buchung " + std::to_string(i)});
  return MonthOf({"Kasse", 1, "Mai", "1994", 10000}, std::move(entries));
}

std::string Read(const fs::path& path) {
  return HostBytes(path);
}

// A stop of the program in the middle of a step: nothing after it runs.
struct Crash {};

// Fails or stops at one step, once.
struct StepFault : host_files::LogFaultSeam {
  LogStep step = LogStep::Open;
  int error = 0;  // 0: a crash
  bool armed = false;
  int At(LogStep s) override {
    if (!armed || s != step) return 0;
    armed = false;
    if (error == 0) throw Crash{};
    return error;
  }
};

struct Drive {
  TemporaryDrive drive{"saldimora-append"};
  std::unique_ptr<DosFiles> files;
  int lastError = 0;
  Drive() { Restart(); }
  // A new program on the same drive, as after a crash.
  void Restart() {
    DriveMap d;
    d['C'] = drive.root;
    files = std::make_unique<DosFiles>(d);
    files->StartIn(drive.root);
    files->SetErrorHandler([this](int e) { lastError = e; });
  }
  fs::path Month() const { return drive.root / "MAI94.SAL"; }
  fs::path Log() const { return drive.root / "MAI94.LOG"; }

  // The save keeps the account chain beside the month, as the program's saves do.
  bool withChain = false;
  // A save as the program makes it, with a seam on its log. true when it was placed.
  bool Save(const Ledger& month, host_files::LogFaultSeam* seam = nullptr,
            std::uint64_t* tailBytes = nullptr) {
    lastError = 0;
    const std::string bytes = MonthFileBytes(month);
    const std::string hash = Sha256Hex(bytes);
    const int file = files->CreateForWriting("MAI94.SAL", DosFiles::OldVersion::KeepAsBak);
    files->Write(file, bytes);
    DosFiles::Finished finished = files->Finish(file);
    if (!finished.Ready()) return false;
    const fs::path real = finished.RealTarget();
    return PlaceWithRecords(
        *files, finished,
        [&](const LogTail& tail) {
          return RecordsOfSave(tail, real, month, hash, "MAI94.SAL", false);
        },
        seam, tailBytes, withChain ? &account : nullptr);
  }
  AccountPart account;
  // What --verify says of the account chain for this month: the chain's own findings and the
  // month's log against the heads it names.
  std::string ChainFindings() const {
    const std::string bytes = Read(Month());
    const AccountChain chain = ReadAccountChainBytes(Read(drive.root / "KASSE.KETTE"));
    LogFileLines lines;
    EXPECT_EQ(lines.Open(Log()), 0);
    HeadsInLog heads(&lines, chain, ChainNameOf(Month()));
    AuditMonthLines("MAI94.SAL", *ParseMonthFile(bytes).ledger, Sha256Hex(bytes), &heads,
                    AuditOptions{true});
    std::vector<AuditFinding> findings = chain.findings;
    std::vector<std::string> notes;
    heads.Judge(findings, notes);
    std::string out;
    for (const AuditFinding& f : findings) out += f.text + "\n";
    return out;
  }
  MonthAudit Audit() const {
    const std::string bytes = Read(Month());
    LogFileLines lines;
    EXPECT_EQ(lines.Open(Log()), 0);
    return AuditMonthLines("MAI94.SAL", *ParseMonthFile(bytes).ledger, Sha256Hex(bytes), &lines,
                           AuditOptions{true});
  }
};

std::string Findings(const MonthAudit& audit) {
  std::string out;
  for (const AuditFinding& f : audit.findings) out += f.text + "\n";
  return out;
}

// Every step of the second save failing, or the program stopping there: the file is the old
// one with the log as it was (or with the save's records, named as an interrupted save), or the
// new one with its records.
TEST(AppendSession, AFailedOrStoppedSaveLeavesFileAndLogConsistent) {
  const LogStep steps[] = {LogStep::Open, LogStep::Lock,  LogStep::Size,
                           LogStep::Read, LogStep::Write, LogStep::Sync};
  for (LogStep step : steps) {
    for (int error : {ERR_DISK_FULL, 0}) {
      SCOPED_TRACE("step " + std::to_string(static_cast<int>(step)) +
                   (error ? " fails" : " crashes"));
      Drive d;
      const Ledger first = May(3);
      ASSERT_TRUE(d.Save(first));
      const std::string oldFile = Read(d.Month());
      const std::string oldLog = Read(d.Log());
      Ledger second = first;
      TryChangeAmount(second, 2, -40);
      StepFault fault;
      fault.step = step;
      fault.error = error;
      fault.armed = true;
      bool crashed = false;
      try {
        EXPECT_FALSE(d.Save(second, &fault));
      } catch (const Crash&) {
        crashed = true;
      }
      EXPECT_EQ(crashed, error == 0);
      EXPECT_FALSE(fault.armed) << "the step was never reached";
      EXPECT_EQ(Read(d.Month()), oldFile);
      const MonthAudit audit = d.Audit();
      if (!crashed) {
        EXPECT_EQ(d.lastError, ERR_DISK_FULL);
        EXPECT_EQ(Read(d.Log()), oldLog);  // what the failed append added is taken back
        EXPECT_EQ(Findings(audit), "");
      } else if (step == LogStep::Write || step == LogStep::Sync) {
        // Stopped inside the append: the records (or part of them) are in, the file is not.
        EXPECT_NE(Findings(audit).find("Speichern unterbrochen: die Datei hat den Stand von "
                                       "Eintrag 5"),
                  std::string::npos)
            << Findings(audit);
      } else {
        EXPECT_EQ(Read(d.Log()), oldLog);
        EXPECT_EQ(Findings(audit), "");
      }
      // The next save goes on from whatever the stop left.
      ASSERT_TRUE(d.Save(second)) << d.lastError;
      EXPECT_EQ(Read(d.Month()), MonthFileBytes(second));
    }
  }
}

// Every file call of a save in order, the month file's and its log's: the save stops (a crash)
// or fails at one of them; with takeBackFails the log cannot take back what it added either.
struct CallFault : FileFaultSeam, host_files::LogFaultSeam {
  std::size_t at = SIZE_MAX;
  int error = 0;  // 0: a crash
  bool takeBackFails = false;
  std::vector<std::string> calls;
  int Call(std::string what) {
    if (what == "log cut back" && takeBackFails) return ERR_DEVICE_IO;
    calls.push_back(std::move(what));
    if (calls.size() - 1 != at) return 0;
    if (error == 0) throw Crash{};
    return error;
  }
  int OnCreate() override { return Call("create"); }
  int OnWrite(std::string_view&) override { return Call("write"); }
  int OnClose() override { return Call("finish"); }
  int OnDelete() override { return Call("delete"); }
  int OnPlace() override { return Call("rename"); }
  int At(LogStep step) override {
    static const char* const NAMES[] = {"log open",  "log lock", "log size",    "log read",
                                        "log write", "log sync", "log cut back"};
    return Call(NAMES[static_cast<int>(step)]);
  }
};

// A save stopped or failing at each of its file calls, the month's first save and a later one,
// with the account chain and without: the file is the old month or the new one, and the next
// save goes on from it, so that the audit finds the log in order with nothing taken over and
// the chain agreeing with the log.
TEST(AppendSession, TheNextSaveAfterASaveStoppedAtAnyCallLeavesTheLogInOrder) {
  CallFault whole;
  {
    Drive d;
    d.files->SetFaultSeam(&whole);
    ASSERT_TRUE(d.Save(May(2), &whole));
  }
  // The month file, its log's tail, its changes, the rename, then the save's last record.
  const std::vector<std::string> expected = {"create",   "write",    "finish",    "log open",
                                             "log lock", "log size", "log read",  "log write",
                                             "log sync", "rename",   "log write", "log sync"};
  ASSERT_EQ(whole.calls, expected);
  // Every call of a whole save, the first or a later one, with the chain or without: with the
  // chain its own calls come between the month's log and the rename.
  auto callsOf = [](bool chained, bool first) {
    Drive d;
    d.withChain = chained;
    if (!first) d.Save(May(3));
    CallFault all;
    d.files->SetFaultSeam(&all);
    Ledger changed = May(3);
    TryChangeAmount(changed, 2, -40);
    EXPECT_TRUE(d.Save(changed, &all));
    return all.calls;
  };
  ASSERT_EQ(callsOf(false, true), expected);
  ASSERT_GT(callsOf(true, true).size(), expected.size());
  struct Mode {
    const char* what;
    int error;
    bool takeBackFails;
  } modes[] = {{"crash", 0, false},
               {"EIO", ERR_DEVICE_IO, false},
               {"EIO, no take-back", ERR_DEVICE_IO, true}};
  for (bool chained : {false, true}) {
    for (bool first : {true, false}) {
      const std::vector<std::string> calls = callsOf(chained, first);
      for (const Mode& mode : modes) {
        for (std::size_t at = 0; at < calls.size(); ++at) {
          SCOPED_TRACE(std::string(chained ? "with the chain, " : "") +
                       (first ? "first save, " : "later save, ") + mode.what + " at call " +
                       std::to_string(at) + " (" + calls[at] + ")");
          Drive d;
          d.withChain = chained;
          const Ledger before = May(3);
          if (!first) {
            ASSERT_TRUE(d.Save(before));
          }
          Ledger during = before;
          TryChangeAmount(during, 2, -40);
          CallFault fault;
          fault.at = at;
          fault.error = mode.error;
          fault.takeBackFails = mode.takeBackFails;
          d.files->SetFaultSeam(&fault);
          try {
            d.Save(during, &fault);
          } catch (const Crash&) {
          }
          ASSERT_GT(fault.calls.size(), at);
          // The program ends; a new one starts on the same files.
          d.Restart();
          if (fs::exists(d.Month())) {
            const std::string file = Read(d.Month());
            EXPECT_TRUE(file == MonthFileBytes(during) ||
                        (!first && file == MonthFileBytes(before)));
            // What the stop left is at most an interrupted save, never a change from outside.
            EXPECT_EQ(Findings(d.Audit()).find("außerhalb"), std::string::npos)
                << Findings(d.Audit());
          } else {
            EXPECT_TRUE(first);
          }
          Ledger after = during;
          TryChangeAmount(after, 1, -5);
          ASSERT_TRUE(d.Save(after)) << d.lastError;
          EXPECT_EQ(Read(d.Month()), MonthFileBytes(after));
          EXPECT_EQ(Findings(d.Audit()), "");
          EXPECT_EQ(Read(d.Log()).find("uebernommen"), std::string::npos) << Read(d.Log());
          if (chained) {
            EXPECT_TRUE(
                ReadAccountChainBytes(Read(d.drive.root / "KASSE.KETTE")).Knows("MAI94.SAL"));
            EXPECT_EQ(d.ChainFindings(), "");
          }
        }
      }
    }
  }
}

// The file failing to take its name after its records went in: they are taken back.
TEST(AppendSession, APlacingThatFailsTakesTheRecordsBack) {
  Drive d;
  const Ledger month = May(2);
  const std::string bytes = MonthFileBytes(month);
  const int file = d.files->CreateNewForWriting("MAI94.SAL");
  d.files->Write(file, bytes);
  DosFiles::Finished finished = d.files->Finish(file);
  ASSERT_TRUE(finished.Ready());
  std::ofstream(d.Month()) << "schneller";  // the name is taken meanwhile
  std::ofstream(d.Log()) << "";
  const bool placed = PlaceWithRecords(*d.files, finished, [&](const LogTail&) {
    return std::vector<ChangeRecord>{WholeMonthRecord(RecordKind::Created, month),
                                     SavedRecord(month, "MAI94.SAL", Sha256Hex(bytes))};
  });
  EXPECT_FALSE(placed);
  EXPECT_EQ(d.lastError, ERR_FILE_EXISTS);
  EXPECT_EQ(Read(d.Month()), "schneller");
  EXPECT_EQ(Read(d.Log()), "");
}

// A caller that finds under the lock that the save must not go on gives no records: nothing
// goes into the log and the old file stays.
TEST(AppendSession, NoRecordsRefuseTheSave) {
  Drive d;
  ASSERT_TRUE(d.Save(May(2)));
  const std::string log = Read(d.Log());
  const std::string month = Read(d.Month());
  const int file = d.files->CreateForWriting("MAI94.SAL");
  d.files->Write(file, MonthFileBytes(May(3)));
  DosFiles::Finished finished = d.files->Finish(file);
  ASSERT_TRUE(finished.Ready());
  d.lastError = 0;
  EXPECT_FALSE(PlaceWithRecords(*d.files, finished,
                                [](const LogTail&) { return std::vector<ChangeRecord>{}; }));
  EXPECT_EQ(d.lastError, ERR_ACCESS);
  EXPECT_EQ(Read(d.Log()), log);
  EXPECT_EQ(Read(d.Month()), month);
}

// A month locked in its log takes no save, and neither does a log whose end is no record.
TEST(AppendSession, ALockedOrUnreadableTailRefusesTheSave) {
  for (const char* what : {"locked", "garbage"}) {
    SCOPED_TRACE(what);
    Drive d;
    ASSERT_TRUE(d.Save(May(2)));
    if (std::string(what) == "locked") {
      ChangeRecord lock;
      lock.kind = RecordKind::Locked;
      lock.fileName = "MAI94.SAL";
      lock.sha256 = Sha256Hex(Read(d.Month()));
      ASSERT_EQ(AppendToLog(d.Month(), {lock}), 0);
    } else {
      std::ofstream(d.Log(), std::ios::app) << "kein Eintrag\n";
    }
    const std::string log = Read(d.Log());
    EXPECT_TRUE(IsLockedMonth(d.Month()));
    EXPECT_FALSE(d.Save(May(3)));
    EXPECT_EQ(d.lastError, ERR_ACCESS);
    EXPECT_EQ(Read(d.Month()), MonthFileBytes(May(2)));
    EXPECT_EQ(Read(d.Log()), log);
  }
}

// A log of several MiB of valid chained lines, then saves: each reads only the tail, and a log
// past 4 MiB takes saves like any other.
TEST(AppendSession, ASaveOntoALargeLogReadsOnlyItsTail) {
  Drive d;
  const Ledger month = May(5);
  ASSERT_TRUE(d.Save(month));
  {
    LogTail tail = TailOfLog(Read(d.Log()));
    const std::vector<ChangeRecord> again = {
        SavedRecord(month, "MAI94.SAL", Sha256Hex(MonthFileBytes(month)))};
    std::ofstream log(d.Log(), std::ios::app | std::ios::binary);
    std::uintmax_t size = fs::file_size(d.Log());
    while (size < (std::uintmax_t{6} << 20)) {
      const std::string lines = ChainedLines(tail, again, "1994-05-31T18:00:00+02:00", "anna");
      log << lines;
      size += lines.size();
    }
  }
  const std::uintmax_t before = fs::file_size(d.Log());
  ASSERT_GT(before, host_files::MAX_READ_BYTES);
  EXPECT_FALSE(IsLockedMonth(d.Month()));
  Ledger changed = month;
  TryChangeAmount(changed, 3, -7);
  std::uint64_t read = 0;
  ASSERT_TRUE(d.Save(changed, nullptr, &read)) << d.lastError;
  EXPECT_LE(read, 4096u);
  EXPECT_EQ(Read(d.Month()), MonthFileBytes(changed));
  // A change and a save, nothing taken over: the log went on from its tail.
  const std::string log = Read(d.Log());
  const std::string added = log.substr(before);
  EXPECT_EQ(added.find("uebernommen"), std::string::npos) << added;
  EXPECT_NE(added.find("\"art\":\"geaendert\""), std::string::npos) << added;
  // The audit streams the whole log and finds it in order.
  EXPECT_EQ(Findings(d.Audit()), "");
}

// The tail from the log's end in pieces gives what the whole log gives, for endings that need
// more than the first piece and for lines cut short.
TEST(AppendSession, TheTailFromTheEndIsTheTailOfTheWholeLog) {
  LogTail t;
  const Ledger big = May(999);
  // A whole month of 999 bookings in one line of some 60 KiB, then its save and a lock.
  std::string log = ChainedLines(t, {WholeMonthRecord(RecordKind::TakenOver, big)}, "z", "anna");
  const std::size_t longLineEnd = log.size();
  log += ChainedLines(t, {SavedRecord(big, "MAI94.SAL", "ab")}, "z", "anna");
  ChangeRecord lock;
  lock.kind = RecordKind::Locked;
  lock.sha256 = "ab";
  const std::string locked = log + ChainedLines(t, {lock}, "z", "anna");
  struct Case {
    const char* what;
    std::string log;
    int lastNumber;
    bool locked;
    bool readable;
    std::string savedHash;
  } cases[] = {
      {"saved after a long line", log, 2, false, true, "ab"},
      {"locked", locked, 3, true, true, "ab"},
      {"a lock cut short", locked.substr(0, locked.size() - 20), 3, true, true, "ab"},
      {"a save cut short after a long line", log.substr(0, log.size() - 20), 2, false, true, ""},
      {"a long line cut short", log.substr(0, longLineEnd - 5), 1, false, true, ""},
      {"garbage at the end", log + "{}\n", 0, true, false, ""},
      {"empty", "", 0, false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TemporaryDrive drive("saldimora-tail");
    std::ofstream(drive.root / "MAI94.LOG", std::ios::binary) << c.log;
    host_files::LogFile file;
    ASSERT_EQ(file.OpenForReading(drive.root / "MAI94.LOG"), 0);
    LogTail tail;
    ASSERT_EQ(ReadTail(file, tail), 0);
    EXPECT_EQ(tail.lastNumber, c.lastNumber);
    EXPECT_EQ(tail.locked, c.locked);
    EXPECT_EQ(tail.readable, c.readable);
    EXPECT_EQ(tail.savedHash, c.savedHash);
    // The same as from the whole log in memory.
    const LogTail whole = TailOfLog(c.log);
    EXPECT_EQ(tail.lastNumber, whole.lastNumber);
    EXPECT_EQ(tail.lastHash, whole.lastHash);
    EXPECT_EQ(tail.endsInLine, whole.endsInLine);
  }
}

// --lock and a save at the same time, again and again: whatever order they take, the lock names
// the state the file has, and the audit finds file and log in order.
TEST(AppendSession, LockRacingASaveNeverLocksAStateItDidNotAudit) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    Drive d;
    Ledger month = May(3);
    ASSERT_TRUE(d.Save(month));
    Ledger changed = month;
    TryChangeAmount(changed, 1, -(round + 1));
    std::ostringstream out, err;
    int lockResult = -1;
    std::thread locker([&] {
      DriveMap drives;
      drives['C'] = d.drive.root;
      DosFiles own(drives);
      own.StartIn(d.drive.root);
      lockResult = RunLock(own, d.drive.root, {"MAI94.SAL"}, out, err);
    });
    const bool saved = d.Save(changed);
    locker.join();
    const MonthAudit audit = d.Audit();
    EXPECT_EQ(Findings(audit), "") << out.str() << err.str();
    if (lockResult == 0) {
      EXPECT_TRUE(audit.locked);
      // Locked first: the save was refused; locked after: the save is what is locked.
      EXPECT_EQ(Read(d.Month()), MonthFileBytes(saved ? changed : month));
    } else {
      EXPECT_NE(err.str().find("nicht festgeschrieben"), std::string::npos) << err.str();
    }
  }
}

}  // namespace
