// How quickly the file dialog opens on a crowded folder, and how quickly a PgDn in a full list
// is answered. The console here stands in for the terminal: it works out which cells changed
// since the last wait, as the terminal console does before it writes them out.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench_machine.h"
#include "dialogs/file_dialog.h"
#include "platform/clock.h"
#include "platform/dos/dos_files.h"
#include "platform/terminal/keys.h"
#include "platform/printer/printer_port.h"
#include "shell/program.h"
#include "support/capture_printer.h"
#include "support/fixed_clock.h"

namespace fs = std::filesystem;

namespace {

using Clock_ = std::chrono::steady_clock;

class BenchConsole : public Console {
 public:
  // pageDowns PgDn keys, then Esc. The time from handing out a PgDn to the next wait (with the
  // changed cells found) is added to pageDownTime.
  int pageDowns = 0;
  Clock_::duration pageDownTime{};
  int changedCells = 0;

  KeyCode WaitForKey(const TextScreen& screen) override {
    Flush(screen);
    if (lastWasPageDown_) pageDownTime += Clock_::now() - handedOut_;
    lastWasPageDown_ = pageDowns > 0;
    handedOut_ = Clock_::now();
    if (pageDowns > 0) {
      --pageDowns;
      return keys::kPgDn;
    }
    return keys::kEsc;
  }
  KeyCode PollKey() override { return {}; }
  void Show(const TextScreen& screen) override { Flush(screen); }
  void Beep() override {}

 private:
  void Flush(const TextScreen& screen) {
    for (int r = 1; r <= SCREEN_ROWS; ++r)
      for (int c = 1; c <= SCREEN_COLS; ++c)
        if (!(screen.At(r, c) == shown_.At(r, c))) ++changedCells;
    shown_ = screen;
  }
  TextScreen shown_;
  bool lastWasPageDown_ = false;
  Clock_::time_point handedOut_;
};

struct Folder {
  explicit Folder(int files, int directories) {
    std::random_device rd;
    root = fs::temp_directory_path() / ("saldimora-bench-" + std::to_string(rd()));
    fs::create_directories(root);
    char name[32];
    for (int i = 0; i < directories; ++i) {
      std::snprintf(name, sizeof name, "D%05d", i);
      fs::create_directories(root / name);
    }
    const char* extensions[] = {"SAL", "FTS", "TXT", "INF"};
    for (int i = 0; i < files; ++i) {
      std::snprintf(name, sizeof name, "M%05d.%s", i, extensions[i % 4]);
      std::ofstream(root / name) << "x";
    }
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path root;
};

struct Machine : BenchMachine<BenchConsole> {
  using BenchMachine::BenchMachine;
  void Select(std::string fileName) {
    std::string directory = "C:\\";
    SelectFile(program.filesDesk(), 4, 14, DialogColours{6, 2, 15, 0, 0, 7}, SelectMode::Pick,
               directory, "*", fileName);
  }
};

// Open the dialog on 10,000 host entries, read and sort them, draw the first page, Esc.
void BM_OpenOnTenThousandEntries(benchmark::State& state) {
  Folder folder(9900, 100);
  Machine m(folder.root);
  m.Select("");  // the drives are worked out once per run: not part of what is measured
  for (auto _ : state) {
    m.Select("");
    benchmark::DoNotOptimize(m.console.changedCells);
  }
}
BENCHMARK(BM_OpenOnTenThousandEntries)->Unit(benchmark::kMillisecond);

// One PgDn in a full 512-entry list, scrolling nine entries (the first press moves the bar
// only, the last ones reach the end; 56 presses go from the top to entry 512).
void BM_PageDownInFullList(benchmark::State& state) {
  Folder folder(600, 0);
  Machine m(folder.root);
  m.Select("");
  for (auto _ : state) {
    m.console.pageDowns = 56;
    m.console.pageDownTime = {};
    m.Select("");
    double seconds = std::chrono::duration<double>(m.console.pageDownTime).count();
    state.SetIterationTime(seconds / 56);
  }
}
BENCHMARK(BM_PageDownInFullList)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
