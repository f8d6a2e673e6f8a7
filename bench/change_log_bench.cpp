// The change log's cost: a save of a 999-booking month with its log appended against the same
// save without one, and --verify over twelve 999-booking months after ten saves each.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "books/verify.h"
#include "files/change_log_file.h"
#include "ledger/month_format.h"
#include "ledger/save_records.h"
#include "platform/dos/dos_files.h"
#include "support/months.h"

namespace fs = std::filesystem;

namespace {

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
    const bool closed =
        withLog ? files.Close(file,
                              [&](const fs::path& real) {
                                return AppendSaveToLog(real, month, bytes, "VOLL.SAL", false);
                              })
                : files.Close(file);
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

// Twelve full months, each saved ten times with a few changes between the saves.
void BM_VerifyTwelveFullMonths(benchmark::State& state) {
  Folder folder;
  std::vector<std::string> names;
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
          tail, SaveRecords(tail, disk, disk ? Sha256Hex(bytes) : "", month, name, newBytes),
          "1994-05-31T18:00:00+02:00", "anna");
      disk = month;
      bytes = newBytes;
    }
    std::ofstream(folder.root / name, std::ios::binary) << bytes;
    std::ofstream(folder.root / ChangeLogPathOf(name).filename(), std::ios::binary) << log;
    names.push_back(name);
  }
  DosFiles files(folder.Drives());
  files.StartIn(folder.root);
  for (auto _ : state) {
    std::ostringstream out, err;
    if (RunVerify(files, folder.root, names, {}, out, err) != 0) {
      state.SkipWithError("the months were not in order");
      break;
    }
    benchmark::DoNotOptimize(out.str());
  }
}
BENCHMARK(BM_VerifyTwelveFullMonths)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
