// File faults for tests: each field set makes the next matching operation of a DosFiles fail
// with that error number, once. Header-only, so that benchmarks and fuzz targets can use it.
#pragma once

#include <utility>

#include "platform/dos/dos_files.h"

struct FileFaults : FileFaultSeam {
  int create = 0;  // CreateForWriting
  int write = 0;   // Write (after writesBeforeFault successful writes)
  int writesBeforeFault = 0;
  int close = 0;   // Close of a file being written
  int remove = 0;  // Delete

  int OnCreate() override { return std::exchange(create, 0); }
  int OnWrite() override {
    if (write == 0) return 0;
    if (writesBeforeFault > 0) {
      --writesBeforeFault;
      return 0;
    }
    return std::exchange(write, 0);
  }
  int OnClose() override { return std::exchange(close, 0); }
  int OnDelete() override { return std::exchange(remove, 0); }
};
