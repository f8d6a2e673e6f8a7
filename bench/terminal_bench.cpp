// The terminal side of one key press: decoding the key, painting the changed cells.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_painter.h"

namespace {

// Neighbouring cells differ both ways: the character alternates between 0xC4 and 0xC5 along a row,
// and the attribute runs through 0x30 to 0x33 from row to row.
TextScreen Busy() {
  TextScreen s;
  for (int r = 1; r <= SCREEN_ROWS; ++r) {
    for (int c = 1; c <= SCREEN_COLS; ++c) {
      s.Put(
          r, c,
          Cell{static_cast<std::uint8_t>(0xC4 + (c & 1)), static_cast<std::uint8_t>(0x30 + r % 4)});
    }
  }
  return s;
}

// Paints after each change(screen, n), n counting the iterations from 0, and reports the bytes
// one paint sends; the first, whole paint is not measured.
template <typename Change>
void PaintAfterEachChange(benchmark::State& state, Change change) {
  TerminalPainter painter({16});
  TextScreen screen = Busy();
  std::string out;
  painter.Paint(screen, out);
  int i = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    // The postfix increment hands the change 0 on the first measured paint, so the change has to
    // differ from Busy() there too.
    change(screen, i++);
    out.clear();
    painter.Paint(screen, out);
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes/paint"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

void BM_PaintOneChangedCell(benchmark::State& state) {
  PaintAfterEachChange(state, [](TextScreen& screen, int i) {
    // The digit moves on with each iteration, 9 being followed by 0, so each paint finds exactly
    // one cell changed.
    screen.Put(12, 40, Cell{static_cast<std::uint8_t>('0' + i % 10), 0x1F});
  });
}
BENCHMARK(BM_PaintOneChangedCell);

void BM_PaintBookingRow(benchmark::State& state) {
  PaintAfterEachChange(state, [](TextScreen& screen, int i) {
    // All 77 cells change each time, since every letter moves one place: column 2 shows "d" at i =
    // 0 and "e" at i = 1.
    for (int c = 2; c <= 78; ++c)
      screen.Put(13, c, Cell{static_cast<std::uint8_t>('a' + (c + i + 1) % 26), 0x1E});
  });
}
BENCHMARK(BM_PaintBookingRow);

void BM_PaintWholeScreen(benchmark::State& state) {
  TerminalPainter painter({16});
  TextScreen screen = Busy();
  std::string out;
  for (auto _ : state) {
    // The screen stays the same throughout, so without this the paints after the first would have
    // no changes to send.
    painter.Invalidate();
    out.clear();
    painter.Paint(screen, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_PaintWholeScreen);

void BM_DecodeKeys(benchmark::State& state) {
  const std::string input = "\x1b[A\x1b[B\x1bOP\x1b[15~K\xc3\xa4se 12,50\r\x7f";
  KeyDecoder decoder;
  for (auto _ : state) {
    // Taking out every finished key before the next Feed keeps keys from piling up across
    // iterations.
    decoder.Feed(input);
    while (decoder.HasKey()) benchmark::DoNotOptimize(decoder.TakeKey());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}
BENCHMARK(BM_DecodeKeys);

}  // namespace

BENCHMARK_MAIN();
