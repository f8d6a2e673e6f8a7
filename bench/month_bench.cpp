// Opening a full month and drawing its booking screen, answering one movement key in it, and
// saving it over its old file. The console stands in for the terminal: at every wait it paints
// the changes with the terminal console's painter and counts the bytes and the changed cells.
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "dialogs/save_dialog.h"
#include "editor/editor.h"
#include "minimal_diff.h"
#include "platform/terminal/keys.h"
#include "platform/terminal/terminal_painter.h"
#include "platform/text_items.h"
#include "shell/main_menu.h"
#include "shell/month_flows.h"
#include "shell/program.h"
#include "support/program_on_drive.h"

namespace fs = std::filesystem;

namespace {

// Stands in for the terminal at every wait and show of the test console: paints the changes
// with the terminal console's painter and counts the bytes and the changed cells.
class TerminalMeter {
 public:
  long changedCells = 0;
  long bytesSent = 0;     // what the terminal console would write for the same changes
  long minimalBytes = 0;  // what a good cell-diff renderer would write (bench/minimal_diff.h)

  void Watch(TestConsole& console) {
    console.keepLastShown = false;
    console.onWait = console.onShow = [this](const TextScreen& screen) { Flush(screen); };
  }

 private:
  void Flush(const TextScreen& screen) {
    out_.clear();
    painter_.Paint(screen, out_);
    bytesSent += static_cast<long>(out_.size());
    minimalBytes += static_cast<long>(minimal_.Bytes(shown_, screen));
    for (int row = 1; row <= SCREEN_ROWS; ++row)
      for (int col = 1; col <= SCREEN_COLS; ++col) {
        const Cell now = screen.At(row, col);
        const Cell was = shown_.At(row, col);
        if (now.ch != was.ch || now.attr != was.attr) {
          shown_.Put(row, col, now);
          ++changedCells;
        }
      }
  }
  TextScreen shown_;
  TerminalPainter painter_{TerminalPainter::Capabilities{}};
  bench::MinimalDiff minimal_;
  std::string out_;
};

// A configuration and a full month VOLL.SAL on the drive, the program started up.
const fs::path& Filled(const fs::path& root) {
  std::ofstream(root / "SALDI15.INF", std::ios::binary) << "\r\n 1 \r\n 1 \r\n\r\n";
  std::string month = "Giro\r\n 1 \r\nMai\r\n1994\r\n 0 \r\n";
  // Balances that follow from the amounts: a month as the program saves it, opened without a
  // question.
  int32_t balance = 0;
  for (int i = 1; i <= MAX_BOOKINGS; ++i) {
    const int32_t amount = i % 2 ? 12345 : -2345;
    balance += amount;
    month += NumberItem(amount) + "\r\n" + NumberItem(balance) + "\r\n " +
             std::to_string(i % 31 + 1) + " \r\nBuchung " + std::to_string(i) + "\r\n";
  }
  std::ofstream(root / "VOLL.SAL", std::ios::binary) << month;
  return root;
}

struct BenchProgram : TemporaryDrive, ProgramOnDrive<> {
  BenchProgram() : TemporaryDrive("saldimora-month-bench"), ProgramOnDrive(Filled(root)) {
    meter.Watch(console);
    StartUp(*program);
  }
  // Menu key 2 on the full month, up to the editor's first wait.
  void OpenFullMonth() {
    PrepareMenuPass(*program);
    program->shell.lastFileName = "VOLL.SAL";
    console.script.push_back(keys::kEnter);
    try {
      OpenMonth(*program);
    } catch (const ScriptExhausted&) {
    }
  }

  TerminalMeter meter;
};

void BM_OpenFullMonthAndDrawIt(benchmark::State& state) {
  BenchProgram b;
  for (auto _ : state) b.OpenFullMonth();
  if (b.program->editor.currentBooking != MAX_BOOKINGS)
    state.SkipWithError("full month did not open");
}
BENCHMARK(BM_OpenFullMonthAndDrawIt)->Unit(benchmark::kMicrosecond);

// One key per iteration, handled and flushed; the cycle returns the cursor where it started.
void BM_MovementKey(benchmark::State& state) {
  BenchProgram b;
  b.OpenFullMonth();
  const std::array<KeyCode, 8> cycle = {keys::kPgUp, keys::kPgUp, keys::kUp,   keys::kUp,
                                        keys::kDown, keys::kDown, keys::kPgDn, keys::kPgDn};
  size_t next = 0;
  b.meter.changedCells = 0;
  b.meter.bytesSent = 0;
  MonthEditorHost host(*b.program);
  for (auto _ : state) {
    b.console.script.push_back(cycle[next]);
    next = (next + 1) % cycle.size();
    try {
      RunLedgerEditor(b.program->editorDesk(host));
    } catch (const ScriptExhausted&) {
    }
  }
  state.counters["cells/key"] = benchmark::Counter(static_cast<double>(b.meter.changedCells),
                                                   benchmark::Counter::kAvgIterations);
  state.counters["bytes/key"] = benchmark::Counter(static_cast<double>(b.meter.bytesSent),
                                                   benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MovementKey)->Unit(benchmark::kMicrosecond);

// The bytes of the keys that scroll the booking table (Up on its top line, PgUp), beside what
// a good cell-diff renderer would send for the same changes. The month is opened on its last
// booking; Up first climbs to the top line of the table, then each Up scrolls by one line.
void BM_ScrollKeyBytes(benchmark::State& state) {
  const bool pageUp = state.range(0) == 1;
  BenchProgram b;
  MonthEditorHost host(*b.program);
  auto press = [&](const KeyCode& key) {
    b.console.script.push_back(key);
    try {
      RunLedgerEditor(b.program->editorDesk(host));
    } catch (const ScriptExhausted&) {
    }
  };
  long keys = 0;
  for (auto _ : state) {
    state.PauseTiming();
    b.OpenFullMonth();
    if (!pageUp) {
      for (int i = 0; i < SCREEN_ROWS; ++i) press(keys::kUp);
    }
    b.meter.changedCells = b.meter.bytesSent = b.meter.minimalBytes = 0;
    state.ResumeTiming();
    for (int i = 0; i < 20; ++i) press(pageUp ? keys::kPgUp : keys::kUp);
    keys += 20;
  }
  const double n = static_cast<double>(keys) / static_cast<double>(state.iterations());
  state.counters["cells/key"] = static_cast<double>(b.meter.changedCells) / n;
  state.counters["bytes/key"] = static_cast<double>(b.meter.bytesSent) / n;
  state.counters["minimal_bytes/key"] = static_cast<double>(b.meter.minimalBytes) / n;
}
BENCHMARK(BM_ScrollKeyBytes)->ArgName("pgup")->Arg(0)->Arg(1)->Iterations(1);

// Saving the full month over VOLL.SAL: the dialog with the name offered, Enter, "j" to the
// overwrite question, and the whole file written, synced and put in place.
void BM_SaveFullMonth(benchmark::State& state) {
  BenchProgram b;
  b.OpenFullMonth();
  const fs::path file = b.root / "VOLL.SAL";
  const auto before = fs::file_size(file);
  for (auto _ : state) {
    b.program->shell.lastFileName = "VOLL.SAL";
    b.console.script = {keys::kEnter, KeyCode("j")};
    if (SaveLedger(b.program->filesDesk(), b.program->ledger, b.program->shell.lastFileName) !=
            SaveResult::Saved ||
        !b.console.script.empty()) {
      state.SkipWithError("the month was not saved");
      break;
    }
  }
  if (fs::file_size(file) != before) state.SkipWithError("the saved file differs in size");
  state.counters["bytes"] = static_cast<double>(before);
}
BENCHMARK(BM_SaveFullMonth)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
