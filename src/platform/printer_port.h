// The printer in place of the first parallel port: a byte stream with no line breaks of its
// own. Each operation returns 0 or an error number (24 not responding, 27 out of paper,
// 57 input/output error). A job begins with its title (code page 437), which a destination
// that makes documents puts into them.
#pragma once

#include <string>
#include <string_view>

class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  virtual int BeginJob(std::string_view title) = 0;
  virtual int Write(std::string_view bytes) = 0;
  virtual int EndJob() = 0;
};

// Keeps every job's bytes; a test can make an operation fail.
class CapturePrinter : public PrinterPort {
 public:
  int BeginJob(std::string_view title) override;
  int Write(std::string_view bytes) override;
  int EndJob() override;

  std::string bytes;  // everything written, all jobs
  int jobs = 0;
  std::string title;   // of the last job begun
  int beginError = 0;  // returned by BeginJob when set
  int writeError = 0;  // returned by every Write when set (bytes are then not kept)
  int endError = 0;
};
