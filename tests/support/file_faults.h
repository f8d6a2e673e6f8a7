// File faults for tests: each field set makes the next matching operation of a DosFiles fail
// with that error number, once. Header-only, so that benchmarks and fuzz targets can use it.
#pragma once

#include <string_view>
#include <utility>

#include "platform/dos/dos_files.h"

struct FileFaults : FileFaultSeam {
  int create = 0;  // CreateForWriting
  int write = 0;   // Write (after writesBeforeFault successful writes)
  int writesBeforeFault = 0;
  int close = 0;   // Close of a file being written
  int remove = 0;  // Delete
  int place = 0;   // Place of a finished file (its rename)

  int OnCreate() override { return std::exchange(create, 0); }
  // writesBeforeFault counts lines (each up to its CR LF): the fault comes as the next line
  // begins, whether the lines go out one by one or together.
  int OnWrite(std::string_view& bytes) override {
    if (write == 0) return 0;
    std::size_t part = 0;
    while (writesBeforeFault > 0 && part < bytes.size()) {
      const std::size_t crlf = bytes.find("\r\n", part);
      part = crlf == std::string_view::npos ? bytes.size() : crlf + 2;
      --writesBeforeFault;
    }
    if (part == bytes.size() && part > 0) return 0;  // all of it goes out: a later write fails
    bytes = bytes.substr(0, part);
    return std::exchange(write, 0);
  }
  int OnClose() override { return std::exchange(close, 0); }
  int OnDelete() override { return std::exchange(remove, 0); }
  int OnPlace() override { return std::exchange(place, 0); }
};
