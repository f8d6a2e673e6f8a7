// How quickly the file dialog opens on a crowded folder, and how quickly a PgDn in a full list
// is answered. The console here stands in for the terminal: it works out which cells changed
// since the last wait, as the terminal console does before it writes them out.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "dialogs/file_dialog.h"
#include "platform/terminal/keys.h"
#include "shell/program.h"
#include "support/program_on_drive.h"

namespace fs = std::filesystem;

namespace {

using Clock_ = std::chrono::steady_clock;

// Stands in for the terminal at every wait and show of the test console: works out which cells
// changed since the last one. The time from handing out a PgDn to the next wait (with the
// changed cells found) is added to pageDownTime.
class TerminalMeter {
 public:
  Clock_::duration pageDownTime{};
  int changedCells = 0;

  void Watch(TestConsole& console) {
    console.keepLastShown = false;
    console.onShow = [this](const TextScreen& screen) { Flush(screen); };
    console.onWait = [this, &console](const TextScreen& screen) {
      Flush(screen);
      if (lastWasPageDown_) pageDownTime += Clock_::now() - handedOut_;
      lastWasPageDown_ = !console.script.empty() && console.script.front() == keys::kPgDn;
      handedOut_ = Clock_::now();
    };
  }

 private:
  void Flush(const TextScreen& screen) {
    for (int r = 1; r <= SCREEN_ROWS; ++r)
      for (int c = 1; c <= SCREEN_COLS; ++c)
        if (!(screen.At(r, c) == shown_->At(r, c))) ++changedCells;
    *shown_ = screen;
  }
  // On the heap, as the program's own screen is: a copy on the stack met it at addresses that
  // made every comparison slower (a tenth of a PgDn) and measured the layout, not the dialog.
  std::unique_ptr<TextScreen> shown_ = std::make_unique<TextScreen>();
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

struct Machine : ProgramOnDrive<> {
  explicit Machine(const fs::path& root) : ProgramOnDrive(root) {
    program->screen.SetPalette(1);
    meter.Watch(console);
  }
  // The dialog on C:\, answered with pageDowns PgDn keys and Esc.
  void Select(std::string fileName, int pageDowns = 0) {
    for (int i = 0; i < pageDowns; ++i) console.script.push_back(keys::kPgDn);
    console.script.push_back(keys::kEsc);
    std::string directory = "C:\\";
    SelectFile(program->filesDesk(), 4, 14, DialogColours{6, 2, 15, 0, 0, 7}, SelectMode::Pick,
               directory, "*", fileName);
  }
  TerminalMeter meter;
};

// Open the dialog on 10,000 host entries, read and sort them, draw the first page, Esc.
void BM_OpenOnTenThousandEntries(benchmark::State& state) {
  Folder folder(9900, 100);
  Machine m(folder.root);
  m.Select("");  // the drives are worked out once per run: not part of what is measured
  for (auto _ : state) {
    m.Select("");
    benchmark::DoNotOptimize(m.meter.changedCells);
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
    m.meter.pageDownTime = {};
    m.Select("", 56);
    double seconds = std::chrono::duration<double>(m.meter.pageDownTime).count();
    state.SetIterationTime(seconds / 56);
  }
}
BENCHMARK(BM_PageDownInFullList)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
