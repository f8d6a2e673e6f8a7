// The count screen of a cash count: its first frame, drawn and shown to the test console at
// the first wait for a key, then left with Esc (nothing typed, so nothing is asked).
#include <benchmark/benchmark.h>

#include "platform/terminal/keys.h"
#include "shell/cash_count_screen.h"
#include "support/test_console.h"

namespace {

void BM_CountScreenFirstFrame(benchmark::State& state) {
  TestConsole console;
  Screen screen(console);
  screen.SetPalette(1);
  MonthHeader month;
  month.accountName = "Vereinskasse Sportfreunde";
  month.monthName = "Dezember";
  month.year = "2026";
  const BookBalance soll{998, 123456};
  int waits = 0;
  for (auto _ : state) {
    console.Press(keys::kEsc);
    const auto entry = EnterCashCount(screen, month, soll, 31, "Kassenwartin", Date{31, 12, 2026});
    if (entry || console.waits != ++waits || console.lastShown.At(25, 2).ch != 'P') {
      state.SkipWithError("the count screen was not shown once and left");
      break;
    }
  }
}

}  // namespace

BENCHMARK(BM_CountScreenFirstFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
