// The change log's cost: a save of a 999-booking month with its log appended against the same
// save without one, a save onto a log of 1 KiB and of 100 MiB (the bytes of the log it reads),
// and --verify over twelve 999-booking months after ten saves each, without and with the account
// chain beside them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "books/verify_command.h"
#include "changelog/append_session.h"
#include "changelog/change_log_records.h"
#include "changelog/log_hash.h"
#include "changelog/save_records.h"
#include "files/change_log_file.h"
#include "ledger/month_format.h"
#include "platform/dos/dos_files.h"
#include "support/months.h"

namespace fs = std::filesystem;

namespace {

// A temporary folder that lives as long as the object and serves as drive C:. The destructor
// deletes the tree, so a copy going out of scope would take the folder from the original too.
struct Folder {
  fs::path root;
  Folder() {
    std::random_device rd;
    root = fs::temp_directory_path() / ("saldimora-log-bench-" + std::to_string(rd()));
    fs::create_directories(root);
  }
  ~Folder() { fs::remove_all(root); }
  DriveMap Drives() const {
    DriveMap d;
    d['C'] = root;
    return d;
  }
};

Ledger FullMonth(int shift = 0) {
  std::vector<EnteredBooking> entries;
  for (int i = 1; i <= MAX_BOOKINGS; ++i) {
    entries.push_back({(i % 7 == 0 ? -1 : 1) * (100 + i + shift),
                       static_cast<int16_t>(i * 31 / (MAX_BOOKINGS + 1) + 1),
                       "Buchung Nummer " + std::to_string(i)});
  }
  return MonthOf({"Kasse", 1, "Mai", "1994", 100000}, std::move(entries));
}

// One save as the program makes it: write, sync, (the log), keep the .BAK, rename. Each
// iteration changes one booking, so that the log gets one change and one save.
void Save(benchmark::State& state, bool withLog) {
  Folder folder;
  DosFiles files(folder.Drives());
  files.StartIn(folder.root);
  Ledger month = FullMonth();
  std::ofstream(folder.root / "VOLL.SAL", std::ios::binary) << MonthFileBytes(month);
  int n = 0;
  for (auto _ : state) {
    month.booking(500).amount += (++n % 2 == 0) ? 1 : -1;
    RecomputeBalances(month, 500);
    const std::string bytes = MonthFileBytes(month);
    const int file = files.CreateForWriting("VOLL.SAL", DosFiles::OldVersion::KeepAsBak);
    files.Write(file, bytes);
    bool closed = false;
    if (withLog) {
      DosFiles::Finished finished = files.Finish(file);
      const std::string hash = Sha256Hex(bytes);
      const fs::path real = finished.RealTarget();
      closed = finished.Ready() && PlaceWithRecords(files, finished, [&](const LogTail& tail) {
                 return RecordsOfSave(tail, real, month, hash, "VOLL.SAL", false);
               });
    } else {
      closed = files.Close(file);
    }
    if (!closed) {
      state.SkipWithError("the month was not saved");
      break;
    }
  }
  if (withLog) {
    state.counters["log bytes/save"] =
        benchmark::Counter(static_cast<double>(fs::file_size(folder.root / "VOLL.LOG")),
                           benchmark::Counter::kAvgIterations);
  }
}

void BM_SaveFullMonthWithoutLog(benchmark::State& state) {
  Save(state, false);
}
void BM_SaveFullMonthWithLog(benchmark::State& state) {
  Save(state, true);
}
BENCHMARK(BM_SaveFullMonthWithoutLog)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveFullMonthWithLog)->Unit(benchmark::kMicrosecond);

// A small month and its log, saved once; then, to reach logSize, the same state saved again
// and again (each a valid line of the chain). Made once per size and kept for the run.
struct LoggedMonth {
  Folder folder;
  Ledger month;
};
Ledger SmallMonth() {
  Ledger l = FullMonth();
  l.bookings.resize(3);
  return l;
}
LoggedMonth& LoggedMonthOf(std::uintmax_t logSize) {
  static std::map<std::uintmax_t, std::unique_ptr<LoggedMonth>> made;
  std::unique_ptr<LoggedMonth>& m = made[logSize];
  if (m) return *m;
  m = std::make_unique<LoggedMonth>();
  m->month = SmallMonth();
  const std::string bytes = MonthFileBytes(m->month);
  std::ofstream(m->folder.root / "KLEIN.SAL", std::ios::binary) << bytes;
  LogTail tail;
  std::ofstream log(m->folder.root / "KLEIN.LOG", std::ios::binary);
  std::uintmax_t written = 0;
  std::vector<ChangeRecord> records =
      SaveRecords(tail, std::nullopt, "", m->month, "KLEIN.SAL", Sha256Hex(bytes));
  const std::vector<ChangeRecord> again = {SavedRecord(m->month, "KLEIN.SAL", Sha256Hex(bytes))};
  do {
    const std::string lines = ChainedLines(tail, records, "1994-05-31T18:00:00+02:00", "anna");
    log << lines;
    written += lines.size();
    records = again;
  } while (written < logSize);
  return *m;
}

// One save of a changed booking onto a log of the given size, as the program makes it.
void BM_SaveOntoALogOf(benchmark::State& state) {
  LoggedMonth& m = LoggedMonthOf(static_cast<std::uintmax_t>(state.range(0)));
  DosFiles files(m.folder.Drives());
  files.StartIn(m.folder.root);
  std::uint64_t readTotal = 0;
  int n = 0;
  for (auto _ : state) {
    m.month.booking(2).amount += (++n % 2 == 0) ? 1 : -1;
    RecomputeBalances(m.month, 2);
    const std::string bytes = MonthFileBytes(m.month);
    const int file = files.CreateForWriting("KLEIN.SAL", DosFiles::OldVersion::KeepAsBak);
    files.Write(file, bytes);
    DosFiles::Finished finished = files.Finish(file);
    const std::string hash = Sha256Hex(bytes);
    const fs::path real = finished.RealTarget();
    std::uint64_t read = 0;
    const bool saved = finished.Ready() &&
                       PlaceWithRecords(
                           files, finished,
                           [&](const LogTail& tail) {
                             return RecordsOfSave(tail, real, m.month, hash, "KLEIN.SAL", false);
                           },
                           nullptr, &read);
    if (!saved) {
      state.SkipWithError("the month was not saved");
      break;
    }
    readTotal += read;
  }
  state.counters["log bytes read/save"] =
      benchmark::Counter(static_cast<double>(readTotal), benchmark::Counter::kAvgIterations);
  state.counters["log MiB after"] =
      static_cast<double>(fs::file_size(m.folder.root / "KLEIN.LOG")) / (1 << 20);
}
BENCHMARK(BM_SaveOntoALogOf)->Arg(1 << 10)->Arg(100 << 20)->Unit(benchmark::kMicrosecond);

// Twelve full months, each saved ten times with a few changes between the saves; withChain:
// the account chain beside them knows each month's first record, as the program's saves leave it.
std::vector<std::string> TwelveFullMonths(const Folder& folder, bool withChain) {
  std::vector<std::string> names;
  std::vector<ChangeRecord> chain;
  for (int m = 0; m < 12; ++m) {
    const std::string name = "M" + std::to_string(m + 1) + ".SAL";
    LogTail tail;
    std::string log;
    std::optional<Ledger> disk;
    std::string bytes;
    Ledger month = FullMonth(m);
    for (int save = 0; save < 10; ++save) {
      month.booking(10 + save * 50).amount += 3;
      RecomputeBalances(month, 10 + save * 50);
      const std::string newBytes = MonthFileBytes(month);
      log += ChainedLines(
          tail,
          SaveRecords(tail, disk, disk ? Sha256Hex(bytes) : "", month, name, Sha256Hex(newBytes)),
          "1994-05-31T18:00:00+02:00", "anna");
      disk = month;
      bytes = newBytes;
    }
    std::ofstream(folder.root / name, std::ios::binary) << bytes;
    std::ofstream(folder.root / ChangeLogPathOf(name).filename(), std::ios::binary) << log;
    names.push_back(name);
    ChangeRecord entry;
    entry.kind = RecordKind::MonthEvent;
    entry.fileName = name;
    entry.event = RecordKind::Created;
    entry.monthHead = HashesOfLine(std::string_view(log).substr(0, log.find('\n')))->stated;
    chain.push_back(std::move(entry));
  }
  if (withChain) {
    LogTail tail;
    std::ofstream(folder.root / "KASSE.KETTE", std::ios::binary)
        << ChainedLines(tail, chain, "1994-05-31T18:00:00+02:00", "anna");
  }
  return names;
}

void Verify(benchmark::State& state, bool withChain) {
  Folder folder;
  const std::vector<std::string> names = TwelveFullMonths(folder, withChain);
  DosFiles files(folder.Drives());
  files.StartIn(folder.root);
  for (auto _ : state) {
    std::ostringstream out, err;
    if (RunVerify(files, folder.root, names, {}, out, err) != 0 ||
        (withChain && out.str().find("Kette des Kontos: ") != 0)) {
      state.SkipWithError("the months were not in order");
      break;
    }
    benchmark::DoNotOptimize(out.str());
  }
}

void BM_VerifyTwelveFullMonths(benchmark::State& state) {
  Verify(state, false);
}
void BM_VerifyTwelveFullMonthsWithAccountChain(benchmark::State& state) {
  Verify(state, true);
}
BENCHMARK(BM_VerifyTwelveFullMonths)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerifyTwelveFullMonthsWithAccountChain)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
