// Runs the built program once per benchmark iteration and measures it as a user meets it: wall
// time from spawn to exit (the median, so that one run disturbed by the rest of the machine does
// not decide), peak RSS from wait4, and the size of the file it wrote.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

inline std::filesystem::path ProgramBinary() {
  if (const char* bin = std::getenv("SALDIMORA_BIN")) return bin;
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "saldimora";
}

struct ProcessRun {
  std::vector<std::string> args;     // args[0] is the program
  std::filesystem::path workingDir;  // where it runs
  std::filesystem::path stdoutFile;  // where its standard output goes; empty: inherited
  std::filesystem::path output;      // the file whose size is reported; removed before each run
};

// Sets the counters median_ms, peak_rss_KiB and bytes; over_budget is 1 when the median or the
// peak lies beyond the budget. Over budget is a finding, not a failed run: the figures stay in
// the report beside it. A run that cannot start or fails ends the benchmark with an error.
inline void MeasureProcess(benchmark::State& state, const ProcessRun& run, double budgetMs,
                           long budgetKiB) {
  namespace fs = std::filesystem;
  std::vector<std::string> args = run.args;
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!run.stdoutFile.empty())
    posix_spawn_file_actions_addopen(&actions, 1, run.stdoutFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const fs::path previous = fs::current_path();
  fs::current_path(run.workingDir);

  long peakKiB = 0;
  std::uintmax_t written = 0;
  std::vector<double> seconds;
  for (auto _ : state) {
    std::error_code ec;
    if (run.output != run.stdoutFile) fs::remove(run.output, ec);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("saldimora could not be started (set SALDIMORA_BIN)");
      break;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the command failed");
      break;
    }
    seconds.push_back(std::chrono::duration<double>(end - start).count());
    state.SetIterationTime(seconds.back());
    peakKiB = std::max(peakKiB, usage.ru_maxrss);
    written = fs::file_size(run.output, ec);
  }
  posix_spawn_file_actions_destroy(&actions);
  fs::current_path(previous);
  if (seconds.empty()) return;
  std::sort(seconds.begin(), seconds.end());
  const double medianMs = seconds[seconds.size() / 2] * 1000;
  state.counters["median_ms"] = medianMs;
  state.counters["peak_rss_KiB"] = static_cast<double>(peakKiB);
  state.counters["bytes"] = static_cast<double>(written);
  state.counters["over_budget"] = medianMs >= budgetMs || peakKiB > budgetKiB ? 1 : 0;
}

}  // namespace bench
