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
  // Gives the job up: nothing of it is to be printed (a file destination keeps its old
  // version, a command is ended).
  virtual void CancelJob() { EndJob(); }
  // What went wrong with the last job, in words, where its error number alone does not say it;
  // empty otherwise (UTF-8, for a message on standard error).
  virtual std::string Problem() const { return {}; }
  // Whether the job becomes a document (a PDF) rather than bytes for a printer: only a document
  // gets lines that the printer types' byte streams never had.
  virtual bool MakesDocuments() const { return false; }
};
