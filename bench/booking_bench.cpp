// Entering a booking at position 1 of a month of 998 bookings: every later balance is
// recomputed and checked, and the table redrawn. Reported per key typed.
#include <benchmark/benchmark.h>

#include "editor/booking_table.h"
#include "editor/editor.h"
#include "screen/layouts.h"
#include "shell/month_flows.h"
#include "shell/program.h"
#include "support/months.h"
#include "support/program_on_drive.h"

namespace {

void EnterFirstOf998(benchmark::State& state) {
  TemporaryDrive drive("saldimora-bench");
  ProgramOnDrive<> run(drive.root);
  TestConsole& console = run.console;
  console.keepLastShown = false;
  Program& p = *run.program;
  const Date today = run.clock.Today();
  p.screen.SetPalette(1);
  p.shell.textExitKeys = "\r";
  DrawLedgerScreen(p.screen, "V.1.5s", today);
  MonthEditorHost host(p);
  const EditorDesk desk = p.editorDesk(host);

  Ledger& l = p.ledger;
  std::vector<EnteredBooking> entries;
  for (int i = 1; i <= 998; ++i) entries.push_back({i % 2 ? 12345 : -12000, 1, "Buchung"});
  MonthHeader header = l.header();
  header.openingBalance = 0;
  l = MonthOf(std::move(header), std::move(entries));

  // Amount, Enter, Enter on the day, two letters and Enter: 8 keys.
  const KeyCode keys[] = {"1", "2", "3", "\r", "\r", "a", "b", "\r"};
  int64_t keysTyped = 0;
  for (auto _ : state) {
    p.editor.currentBooking = 1;
    p.editor.cursorRow = 11;
    for (const KeyCode& k : keys) console.script.push_back(k);
    RunEditorCommand(desk, CMD_INCOME);
    if (!console.script.empty() || l.booking(1).amount != 123 ||
        l.booking(998).balance != l.booking(997).balance - 12000) {
      state.SkipWithError("the entry did not go through");
      break;
    }
    keysTyped += static_cast<int64_t>(std::size(keys));
  }
  state.counters["per_key"] = benchmark::Counter(
      static_cast<double>(keysTyped), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(EnterFirstOf998)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
