// The statement of a full month (999 bookings, 36 pages): made in memory, and printed to a file
// by a whole `saldimora --print` process, whose wall time and peak memory are what a user waits
// for. Budget for the process: under 5 ms and at most 6 MiB peak RSS with the printer's own
// bytes (LPT1.PRN), at most 60 ms and 25 MiB rendered as a PDF (LPT1.PDF).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "files/month_file.h"
#include "ledger/month_format.h"
#include "platform/clock.h"
#include "platform/dos/dos_files.h"
#include "platform/printer/printer_port.h"
#include "platform/terminal/console.h"
#include "process_runs.h"
#include "shell/program.h"
#include "shell/statement.h"
#include "support/capture_printer.h"
#include "support/fixed_clock.h"
#include "support/months.h"
#include "support/program_on_drive.h"

namespace fs = std::filesystem;

namespace {

// Bookings that swing around zero within the balance limit, texts of full length.
void FillFullMonth(Ledger& l) {
  std::vector<EnteredBooking> entries;
  for (int i = 1; i <= MAX_BOOKINGS; ++i) {
    std::string text = "Buchungstext Nummer " + std::to_string(i) + "......";
    text.resize(TEXT_LENGTH, '.');
    entries.push_back(
        {(i % 3 ? -1 : 2) * (1000 + 37 * i), static_cast<int16_t>(i % 31 + 1), std::move(text)});
  }
  l = MonthOf({"Girokonto Haushalt", 1, "Dezember", "1993", 123456}, std::move(entries));
}

void BM_StatementBytes(benchmark::State& state) {
  ProgramOnDrive<> run(fs::temp_directory_path());
  Program& p = *run.program;
  FillFullMonth(p.ledger);
  p.settings.printerType = 1;
  p.settings.topMarginText.assign(1, '3');  // GCC 12 sees a false overlap in = "3"
  std::size_t size = 0;
  for (auto _ : state) {
    std::string job = StatementBytes(p);
    size = job.size();
    benchmark::DoNotOptimize(job);
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_StatementBytes)->Unit(benchmark::kMicrosecond);

// One `saldimora --print` run per iteration.
void PrintProcess(benchmark::State& state, const char* printerFile, double budgetMs,
                  long budgetKiB) {
  std::random_device rd;
  fs::path dir = fs::temp_directory_path() / ("saldimora-bench-" + std::to_string(rd()));
  fs::create_directories(dir);
  {
    Ledger month;
    FillFullMonth(month);
    std::ofstream(dir / "DEZ93.SAL", std::ios::binary) << MonthFileBytes(month);
    std::ofstream(dir / "SALDI15.INF", std::ios::binary) << "\r\n 1 \r\n 1 \r\n3\r\n";
  }
  bench::ProcessRun run;
  run.output = dir / printerFile;
  run.args = {bench::ProgramBinary().string(),
              "--drive",
              "C=" + dir.string(),
              "--printer",
              run.output.string(),
              "--print",
              "DEZ93.SAL"};
  run.workingDir = dir;  // SALDI15.INF is read from the working directory
  bench::MeasureProcess(state, run, budgetMs, budgetKiB);
  fs::remove_all(dir);
}

void BM_PrintProcess(benchmark::State& state) {
  PrintProcess(state, "LPT1.PRN", 5, 6 * 1024);
}
BENCHMARK(BM_PrintProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_PrintProcessPdf(benchmark::State& state) {
  PrintProcess(state, "LPT1.PDF", 60, 25 * 1024);
}
BENCHMARK(BM_PrintProcessPdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
