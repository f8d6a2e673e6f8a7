// The commands over month files on a year of full months (twelve files of 999 bookings): the
// writers in memory at three sizes, to show that they are linear in the bookings, and whole
// `saldimora --summary` / `--export` processes, whose wall time is what a user waits for.
// Goal for each process: at most 20 ms. The cash report of the same year as PDF and as text
// (goals 100 ms and 30 ms). And ten thousand empty months, for the memory a command needs per
// file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "books/csv_export.h"
#include "books/datev_export.h"
#include "books/datev_settings.h"
#include "books/journal_export.h"
#include "books/summary.h"
#include "changelog/log_hash.h"
#include "changelog/save_records.h"
#include "files/month_file.h"
#include "ledger/month_format.h"
#include "ledger/month_names.h"
#include "platform/dos/dos_paths.h"
#include "process_runs.h"
#include "support/months.h"

namespace fs = std::filesystem;

namespace {

constexpr int MONTHS = 12;

// A year of months carried over from one to the next, each with `bookings` bookings that swing
// around zero, texts of full length.
std::vector<MonthFile> Year(int bookings) {
  std::vector<MonthFile> year;
  int32_t balance = 123456;
  for (int m = 1; m <= MONTHS; ++m) {
    std::vector<EnteredBooking> entries;
    for (int i = 1; i <= bookings; ++i) {
      std::string text = "Buchung " + std::to_string(i) + "; Text";
      text.resize(TEXT_LENGTH, '.');
      entries.push_back({(i % 3 ? -1 : 2) * (1000 + 37 * i),
                         static_cast<int16_t>(i * 28 / bookings + 1), std::move(text)});
    }
    Ledger l = MonthOf(
        {"Girokonto Haushalt", static_cast<int16_t>(m), std::string(MonthName(m)), "1994", balance},
        std::move(entries));
    balance = l.balanceAfter(l.bookingCount());
    year.push_back(MonthFile{"M" + std::to_string(m) + ".SAL", std::move(l), {}, {}, {}});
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
void BM_DatevInMemory(benchmark::State& state) {
  SettingsReading settings = ParseDatevSettings(
      "Beraternummer = 29098\nMandantennummer = 55003\nKontenrahmen = SKR03\n"
      "Einnahmen = 8400\nAusgaben = 4980\n[Gegenkonten]\nBuchung 1* = 4910 9\n",
      "DATEV.INI");
  InMemory(state, [&](std::ostream& out, const auto& year) {
    const std::vector<MonthLockState> locks(year.size());
    out << MakeDatevBatch(year, locks, *settings.settings, BatchMoment{}).bytes;
  });
}
BENCHMARK(BM_CsvInMemory)->Arg(111)->Arg(333)->Arg(999)->Complexity(benchmark::oN);
BENCHMARK(BM_JournalInMemory)->Arg(111)->Arg(333)->Arg(999)->Complexity(benchmark::oN);
BENCHMARK(BM_SummaryInMemory)->Arg(111)->Arg(333)->Arg(999)->Complexity(benchmark::oN);
BENCHMARK(BM_DatevInMemory)->Arg(111)->Arg(333)->Arg(999)->Complexity(benchmark::oN);

// The log a month's first save leaves: created, every booking, saved, with receipt numbers.
std::string FirstSaveLog(const Ledger& month, const std::string& name) {
  LogTail tail;
  std::vector<ChangeRecord> records =
      SaveRecords(tail, std::nullopt, "", month, name, Sha256Hex(MonthFileBytes(month)));
  NumberSaveRecords(records, nullptr, tail, std::nullopt);
  return ChainedLines(tail, records, "1994-12-31T18:00:00+01:00", "anna");
}

// One process per iteration over the twelve months, standard output to a file; withLogs: each
// month with the log of its first save beside it.
void Process(benchmark::State& state, const std::vector<std::string>& command,
             bool withLogs = false, double budgetMs = 20) {
  std::random_device rd;
  fs::path dir = fs::temp_directory_path() / ("saldimora-bench-" + std::to_string(rd()));
  fs::create_directories(dir);
  bench::ProcessRun run;
  run.args = {bench::ProgramBinary().string(), "--drive", "C=" + dir.string()};
  run.args.insert(run.args.end(), command.begin(), command.end());
  // The booking batch reads its settings from the start directory.
  std::ofstream(dir / "DATEV.INI") << "Beraternummer = 29098\nMandantennummer = 55003\n"
                                      "Kontenrahmen = SKR03\nEinnahmen = 8400\nAusgaben = 4980\n";
  for (const MonthFile& month : Year(MAX_BOOKINGS)) {
    std::ofstream(dir / month.name, std::ios::binary) << MonthFileBytes(month.ledger);
    if (withLogs) {
      std::ofstream(ChangeLogPathOf(dir / month.name), std::ios::binary)
          << FirstSaveLog(month.ledger, month.name);
    }
    run.args.push_back(month.name);
  }
  // The shell's *.SAL order, which is not the months' order.
  std::sort(run.args.end() - MONTHS, run.args.end());
  run.workingDir = dir;
  run.stdoutFile = run.output = dir / "out.txt";
  bench::MeasureProcess(state, run, budgetMs, 25 * 1024);
  fs::remove_all(dir);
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
void BM_DatevProcess(benchmark::State& state) {
  Process(state, {"--export", "datev"});
}
// The PDF to standard output, which is the file here.
void BM_ReportPdfProcess(benchmark::State& state) {
  Process(state, {"--printer", "-", "--bericht"}, false, 100);
}
void BM_ReportTextProcess(benchmark::State& state) {
  Process(state, {"--bericht", "--text"}, false, 30);
}

// Every booking with its receipt number from its month's log, and its receipt files or none.
// Goal: at most 40 ms, as every log is read through once.
void BM_ReceiptListProcess(benchmark::State& state) {
  Process(state, {"--belege"}, true, 40);
}

// Linking one receipt of 10 MiB (a scan) to a booking of a full month with its log: read,
// hashed, copied into BELEGE/ and synced, its record appended. Each run adds one more copy.
void BM_LinkTenMiBReceiptProcess(benchmark::State& state) {
  std::random_device rd;
  fs::path dir = fs::temp_directory_path() / ("saldimora-bench-" + std::to_string(rd()));
  fs::create_directories(dir);
  const MonthFile month = Year(MAX_BOOKINGS).front();
  std::ofstream(dir / month.name, std::ios::binary) << MonthFileBytes(month.ledger);
  std::ofstream(ChangeLogPathOf(dir / month.name), std::ios::binary)
      << FirstSaveLog(month.ledger, month.name);
  std::string scan(10 << 20, '\0');
  std::mt19937 random(7);
  for (char& c : scan) c = static_cast<char>(random());
  std::ofstream(dir / "scan.pdf", std::ios::binary) << scan;
  bench::ProcessRun run;
  run.args = {bench::ProgramBinary().string(),
              "--drive",
              "C=" + dir.string(),
              "--beleg",
              month.name,
              "500",
              "scan.pdf"};
  run.workingDir = dir;
  run.stdoutFile = run.output = dir / "out.txt";
  bench::MeasureProcess(state, run, 200, 64 * 1024);
  fs::remove_all(dir);
}
// Month number i (from January 1500 on) without a booking, written as a month file.
void WriteEmptyMonth(const fs::path& file, int i) {
  Ledger l;
  l.accountName = "Haushalt";
  l.firstPage = 1;
  l.monthName = std::string(MonthName(i % MONTHS + 1));
  l.year = std::to_string(1500 + i / MONTHS);
  std::ofstream(file, std::ios::binary) << MonthFileBytes(l);
}

// Ten thousand months without a booking: what a command keeps per file, apart from the bookings.
// Goal: at most 64 MiB peak; the time has no goal of its own.
void BM_SummaryOfEmptyMonthsProcess(benchmark::State& state) {
  constexpr int FILES = 10000;
  std::random_device rd;
  fs::path dir = fs::temp_directory_path() / ("saldimora-bench-" + std::to_string(rd()));
  fs::create_directories(dir);
  bench::ProcessRun run;
  run.args = {bench::ProgramBinary().string(), "--drive", "C=" + dir.string(), "--summary"};
  for (int i = 0; i < FILES; ++i) {
    const std::string name = "M" + std::to_string(10000 + i) + ".SAL";
    WriteEmptyMonth(dir / name, i);
    run.args.push_back(name);
  }
  run.workingDir = dir;
  run.stdoutFile = run.output = dir / "out.txt";
  bench::MeasureProcess(state, run, std::numeric_limits<double>::infinity(), 64 * 1024);
  fs::remove_all(dir);
}

// Three thousand small months given as host paths below lower-case folders, C: the host root
// (no --drive): every folder on the way needs a listing to name its entries in DOS.
void BM_SummaryOfHostPathsProcess(benchmark::State& state) {
  constexpr int FILES = 3000;
  std::random_device rd;
  fs::path dir = fs::temp_directory_path() / ("saldimora-bench-" + std::to_string(rd())) / "monate";
  fs::create_directories(dir);
  bench::ProcessRun run;
  run.args = {bench::ProgramBinary().string(), "--summary"};
  for (int i = 0; i < FILES; ++i) {
    const fs::path file = dir / ("M" + std::to_string(10000 + i) + ".SAL");
    WriteEmptyMonth(file, i);
    run.args.push_back(file.string());
  }
  run.workingDir = dir;
  run.stdoutFile = run.output = dir / "out.txt";
  bench::MeasureProcess(state, run, std::numeric_limits<double>::infinity(),
                        std::numeric_limits<long>::max());
  fs::remove_all(dir.parent_path());
}

BENCHMARK(BM_SummaryProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_CsvProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_JournalProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_DatevProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_ReportPdfProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_ReportTextProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_ReceiptListProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_LinkTenMiBReceiptProcess)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_SummaryOfEmptyMonthsProcess)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_SummaryOfHostPathsProcess)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
