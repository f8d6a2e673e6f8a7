// A printer for tests: keeps every job's bytes, and an operation can be made to fail.
// Header-only, so that benchmarks and fuzz targets can use it.
#pragma once

#include <string>
#include <string_view>

#include "platform/printer/printer_port.h"

class CapturePrinter : public PrinterPort {
 public:
  int BeginJob(std::string_view jobTitle) override {
    if (beginError) return beginError;
    title = jobTitle;
    ++jobs;
    return 0;
  }
  int Write(std::string_view data) override {
    if (writeError) return writeError;
    bytes.append(data);
    return 0;
  }
  int EndJob() override { return endError; }

  std::string bytes;  // everything written, all jobs
  int jobs = 0;
  std::string title;   // of the last job begun
  int beginError = 0;  // returned by BeginJob when set
  int writeError = 0;  // returned by every Write when set (bytes are then not kept)
  int endError = 0;
};
