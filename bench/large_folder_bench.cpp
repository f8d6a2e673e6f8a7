// Crowded folders: what the program costs beside one plain readdir pass over the same folder:
// the file dialog on 100,000 entries, the start-up in a 100,000-entry folder with and without
// STANDARD.FTS (and in an empty one), and `saldimora --print` of a month whose host name needs
// an alias in a folder of 10,000 long names.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "dialogs/file_dialog.h"
#include "files/month_file.h"
#include "ledger/month_format.h"
#include "platform/cp437.h"
#include "platform/dos/dos_files.h"
#include "platform/terminal/keys.h"
#include "process_runs.h"
#include "shell/leftover_months.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "support/capture_printer.h"
#include "support/fixed_clock.h"
#include "support/program_on_drive.h"

namespace fs = std::filesystem;

namespace {

constexpr int CROWDED = 100000;

// A temporary host folder, removed with everything in it.
struct Folder {
  Folder() {
    std::random_device rd;
    root = fs::temp_directory_path() / ("saldimora-bench-" + std::to_string(rd()));
    fs::create_directories(root);
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void File(const std::string& name, std::string_view bytes = {}) const {
    int fd = ::open((root / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    if (!bytes.empty() && ::write(fd, bytes.data(), bytes.size()) < 0) std::perror("write");
    ::close(fd);
  }
  // As in the file dialog benchmark: a hundredth directories, the rest files of four kinds.
  void FillWithMonths(int entries) const {
    char name[32];
    for (int i = 0; i < entries / 100; ++i) {
      std::snprintf(name, sizeof name, "D%05d", i);
      fs::create_directory(root / name);
    }
    const char* extensions[] = {"SAL", "FTS", "TXT", "INF"};
    for (int i = 0; i < entries - entries / 100; ++i) {
      std::snprintf(name, sizeof name, "M%05d.%s", i, extensions[i % 4]);
      File(name);
    }
  }
  fs::path root;
};

// Folders are made once per run: making 100,000 files takes longer than all measurements.
const Folder& Crowded() {
  static const Folder folder = [] {
    Folder f;
    f.FillWithMonths(CROWDED);
    f.File("SALDI15.INF", "\r\n 1 \r\n 1 \r\n3\r\n");
    return f;
  }();
  return folder;
}

const Folder& Empty() {
  static const Folder folder = [] {
    Folder f;
    f.File("SALDI15.INF", "\r\n 1 \r\n 1 \r\n3\r\n");
    return f;
  }();
  return folder;
}

// The program on the folder as drive C:, with the colour palette; the test console keeps no
// copy of the screens it is shown.
struct Machine : ProgramOnDrive<> {
  explicit Machine(const fs::path& root) : ProgramOnDrive(root) {
    program->screen.SetPalette(1);
    console.keepLastShown = false;
  }
};

// One plain pass over a folder: opendir, readdir to the end, closedir.
std::size_t ReaddirPass(const fs::path& folder) {
  std::size_t n = 0;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return 0;
  while (dirent* e = ::readdir(d)) {
    benchmark::DoNotOptimize(e->d_name[0]);
    ++n;
  }
  ::closedir(d);
  return n;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Measures fn against a plain readdir pass over the same folder made just before it in each
// iteration, so that both meet the machine in the same state: the iteration time is fn's, and
// the medians of both go into the counters median_ms and pass_ms.
template <typename Fn>
void AgainstReaddirPass(benchmark::State& state, const fs::path& folder, Fn fn) {
  using Clock = std::chrono::steady_clock;
  auto seconds = [](Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
  };
  std::vector<double> passes, runs;
  bool passFirst = true;  // taking turns, so that neither always meets the folder warmer
  for (auto _ : state) {
    auto start = Clock::now();
    if (passFirst) benchmark::DoNotOptimize(ReaddirPass(folder));
    auto between = Clock::now();
    fn();
    auto end = Clock::now();
    if (!passFirst) benchmark::DoNotOptimize(ReaddirPass(folder));
    auto after = Clock::now();
    passes.push_back(passFirst ? seconds(start, between) : seconds(end, after));
    runs.push_back(seconds(between, end));
    state.SetIterationTime(runs.back());
    passFirst = !passFirst;
  }
  state.counters["pass_ms"] = Median(passes) * 1000;
  state.counters["median_ms"] = Median(runs) * 1000;
}

// The dialog opened on the folder, its list read and sorted and the first page drawn, then Esc.
void BM_DialogOnCrowdedFolder(benchmark::State& state) {
  Machine m(Crowded().root);
  // Esc closes the dialog at once.
  auto select = [&] {
    m.console.script.push_back(keys::kEsc);
    std::string directory = "C:\\", fileName;
    SelectFile(m.program->filesDesk(), 4, 14, FileDialogColours(m.program->screen.palette),
               SelectMode::Pick, directory, "*", fileName);
  };
  select();  // the drives are worked out once per run: not part of what is measured
  AgainstReaddirPass(state, Crowded().root, select);
}
BENCHMARK(BM_DialogOnCrowdedFolder)->UseManualTime()->Unit(benchmark::kMillisecond);

// Start-up as the program makes it: the leftovers of a killed save looked for in the data
// directory, then up to the main menu (configuration read, STANDARD.FTS looked for). Arguments:
// the entries of the folder, and whether STANDARD.FTS is there (a missing one takes the one
// pass that tells no other case of its name is there).
void BM_StartUp(benchmark::State& state) {
  const Folder& folder = state.range(0) == 0 ? Empty() : Crowded();
  const bool keys = state.range(1) != 0;
  if (keys) folder.File("STANDARD.FTS", "Miete\r\n");
  AgainstReaddirPass(state, folder.root, [&] {
    Machine m(folder.root);
    StartUp(*m.program);
    benchmark::DoNotOptimize(OfferLeftoverMonths(*m.files, m.program->settings.dataDirectory));
    benchmark::DoNotOptimize(m.program->settings.printerType);
  });
  if (keys) fs::remove(folder.root / "STANDARD.FTS");
}
BENCHMARK(BM_StartUp)
    ->Args({0, 0})
    ->Args({CROWDED, 0})
    ->Args({0, 1})
    ->Args({CROWDED, 1})
    // A fixed count: the passes beside a start that costs almost nothing are not counted, so
    // that a time goal would call for thousands of them.
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// `saldimora --print` of "Kasse März 1994.sal" among 10,000 long host names, all of them
// aliased: wall time from spawn to exit, the median of the runs.
void BM_PrintAliasedMonth(benchmark::State& state) {
  Folder folder;
  char name[64];
  for (int i = 0; i < 10000; ++i) {
    std::snprintf(name, sizeof name, "Beleg %05d vom Januar.txt", i);
    folder.File(name);
  }
  folder.File("SALDI15.INF", "\r\n 1 \r\n 1 \r\n3\r\n");
  {
    Ledger month;
    month.accountName = "Girokonto";
    month.monthName = "März"_cp;
    month.year = "1994";
    folder.File("Kasse März 1994.sal", MonthFileBytes(month));
  }
  bench::ProcessRun run;
  run.output = folder.root / "LPT1.PRN";
  run.args = {bench::ProgramBinary().string(),
              "--drive",
              "C=" + folder.root.string(),
              "--printer",
              run.output.string(),
              "--print",
              "Kasse März 1994.sal"};
  run.workingDir = folder.root;  // SALDI15.INF is read from the working directory
  // No memory goal is set for it; the peak is reported as it is.
  bench::MeasureProcess(state, run, 30, std::numeric_limits<long>::max());
}
BENCHMARK(BM_PrintAliasedMonth)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

BENCHMARK_MAIN();
