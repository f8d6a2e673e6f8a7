// A cash count whose difference is booked into a month of 998 bookings (the 999th): the count
// planned, the log read for the counts before it, the month saved with its .BAK, the log and
// the account chain appended and synced.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "changelog/log_hash.h"
#include "ledger/month_format.h"
#include "platform/dos/dos_files.h"
#include "support/fixed_clock.h"
#include "support/months.h"
#include "till/till_count.h"

namespace fs = std::filesystem;

namespace {

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void BM_CountBookedIntoAFullMonth(benchmark::State& state) {
  std::random_device rd;
  const fs::path root =
      fs::temp_directory_path() / ("saldimora-count-bench-" + std::to_string(rd()));
  fs::create_directories(root);
  DriveMap drives;
  drives['C'] = root;
  DosFiles files(drives);
  files.StartIn(root);
  FixedClock clock{Date{4, 1, 2027}};

  std::vector<EnteredBooking> entries;
  for (int i = 1; i < MAX_BOOKINGS; ++i) {
    entries.push_back({(i % 7 == 0 ? -1 : 1) * (100 + i),
                       static_cast<int16_t>(i * 31 / MAX_BOOKINGS + 1),
                       "Buchung Nummer " + std::to_string(i)});
  }
  const Ledger month = MonthOf({"Kasse", 1, "Mai", "1994", 100000}, std::move(entries));
  const std::string monthBytes = MonthFileBytes(month);
  const fs::path file = root / "MAI94.SAL";
  Put(file, monthBytes);
  const MonthOrigin origin{file, Sha256Hex(monthBytes), {}};
  TillDesk desk{files, clock, "kasse", nullptr, ProtocolForm{}};
  CashCountEntry entry;
  entry.pieces[0] = 2;
  entry.countedBy = "Anna";
  // A count first, so that the month has its log and is in the account chain.
  if (!CountTill(desk, month, origin, entry, CountBooking::None, {}, false).Counted()) {
    state.SkipWithError("the first count failed");
    return;
  }
  const std::string log = Bytes(root / "MAI94.LOG");
  const std::string chain = Bytes(root / "KASSE.KETTE");

  for (auto _ : state) {
    state.PauseTiming();
    Put(file, monthBytes);
    Put(root / "MAI94.LOG", log);
    Put(root / "KASSE.KETTE", chain);
    state.ResumeTiming();
    const CountResult r =
        CountTill(desk, month, origin, entry, CountBooking::Difference, {}, false);
    if (!r.Counted() || r.month.bookingCount() != MAX_BOOKINGS) {
      state.SkipWithError(r.reason.c_str());
      break;
    }
  }
  fs::remove_all(root);
}
BENCHMARK(BM_CountBookedIntoAFullMonth)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
