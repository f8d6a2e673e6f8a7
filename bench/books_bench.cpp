// The commands over month files on a year of full months (twelve files of 999 bookings): the
// writers in memory at three sizes, to show that they are linear in the bookings, and whole
// `saldimora --summary` / `--export` processes, whose wall time is what a user waits for.
// Goal for each process: at most 20 ms.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "books/csv_export.h"
#include "books/journal_export.h"
#include "books/month_names.h"
#include "books/summary.h"
#include "files/month_file.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

constexpr int MONTHS = 12;

// A year of months carried over from one to the next, each with `bookings` bookings that swing
// around zero, texts of full length.
std::vector<MonthFile> Year(int bookings) {
  std::vector<MonthFile> year;
  int32_t balance = 123456;
  for (int m = 1; m <= MONTHS; ++m) {
    MonthFile month{"M" + std::to_string(m) + ".SAL", Ledger{}};
    Ledger& l = month.ledger;
    l.accountName = "Girokonto Haushalt";
    l.firstPage = static_cast<int16_t>(m);
    l.monthName = std::string(MonthName(m));
    l.year = "1994";
    l.openingBalance() = balance;
    for (int i = 1; i <= bookings; ++i) {
      l.amounts[i] = (i % 3 ? -1 : 2) * (1000 + 37 * i);
      l.balances[i] = l.balances[i - 1] + l.amounts[i];
      l.days[i] = static_cast<int16_t>(i * 28 / bookings + 1);
      l.texts[i] = "Buchung " + std::to_string(i) + "; Text";
      l.texts[i].resize(TEXT_LENGTH, '.');
    }
    l.bookingCount = static_cast<int16_t>(bookings);
    balance = l.balances[bookings];
    year.push_back(std::move(month));
  }
  return year;
}

template <typename Write>
void InMemory(benchmark::State& state, Write write) {
  const int bookings = static_cast<int>(state.range(0));
  std::vector<MonthFile> year = Year(bookings);
  std::size_t size = 0;
  for (auto _ : state) {
    std::ostringstream out;
    write(out, year);
    size = out.str().size();
    benchmark::DoNotOptimize(size);
  }
  state.SetComplexityN(MONTHS * bookings);
  state.counters["bytes"] = static_cast<double>(size);
}

void BM_CsvInMemory(benchmark::State& state) {
  InMemory(state, [](std::ostream& out, const auto& year) { WriteCsv(out, year); });
}
void BM_JournalInMemory(benchmark::State& state) {
  InMemory(state, [](std::ostream& out, const auto& year) { WriteJournal(out, year); });
}
void BM_SummaryInMemory(benchmark::State& state) {
  InMemory(state, [](std::ostream& out, const auto& year) { WriteSummary(out, year); });
}
BENCHMARK(BM_CsvInMemory)->Arg(111)->Arg(333)->Arg(999)->Complexity(benchmark::oN);
BENCHMARK(BM_JournalInMemory)->Arg(111)->Arg(333)->Arg(999)->Complexity(benchmark::oN);
BENCHMARK(BM_SummaryInMemory)->Arg(111)->Arg(333)->Arg(999)->Complexity(benchmark::oN);

fs::path ProgramBinary() {
  if (const char* bin = std::getenv("SALDIMORA_BIN")) return bin;
  return fs::read_symlink("/proc/self/exe").parent_path() / "saldimora";
}

// One process per iteration, standard output to a file: wall time from spawn to exit, peak RSS.
void Process(benchmark::State& state, const std::vector<std::string>& command) {
  std::random_device rd;
  fs::path dir = fs::temp_directory_path() / ("saldimora-bench-" + std::to_string(rd()));
  fs::create_directories(dir);
  std::vector<std::string> args = {ProgramBinary().string(), "--drive", "C=" + dir.string()};
  args.insert(args.end(), command.begin(), command.end());
  for (const MonthFile& month : Year(MAX_BOOKINGS)) {
    std::ofstream(dir / month.name, std::ios::binary) << MonthFileBytes(month.ledger);
    args.push_back(month.name);
  }
  // The shell's *.SAL order, which is not the months' order.
  std::sort(args.end() - MONTHS, args.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const fs::path out = dir / "out.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  fs::path previous = fs::current_path();
  fs::current_path(dir);

  long peakKiB = 0;
  std::uintmax_t written = 0;
  std::vector<double> seconds;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("saldimora could not be started (set SALDIMORA_BIN)");
      break;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the command failed");
      break;
    }
    seconds.push_back(std::chrono::duration<double>(end - start).count());
    state.SetIterationTime(seconds.back());
    peakKiB = std::max(peakKiB, usage.ru_maxrss);
    written = fs::file_size(out);
  }
  posix_spawn_file_actions_destroy(&actions);
  fs::current_path(previous);
  fs::remove_all(dir);
  if (seconds.empty()) return;
  std::sort(seconds.begin(), seconds.end());
  const double medianMs = seconds[seconds.size() / 2] * 1000;
  state.counters["median_ms"] = medianMs;
  state.counters["peak_rss_KiB"] = static_cast<double>(peakKiB);
  state.counters["bytes"] = static_cast<double>(written);
  if (medianMs > 20) state.SkipWithError("median run above 20 ms");
}

void BM_SummaryProcess(benchmark::State& state) {
  Process(state, {"--summary"});
}
void BM_CsvProcess(benchmark::State& state) {
  Process(state, {"--export", "csv"});
}
void BM_JournalProcess(benchmark::State& state) {
  Process(state, {"--export", "journal"});
}
BENCHMARK(BM_SummaryProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_CsvProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_JournalProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
