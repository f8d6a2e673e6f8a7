/*
 * Stands in for a printer by collecting written bytes in memory; a nonzero error field is returned
 * before anything is recorded.
 */
#include "platform/printer_port.h"

int CapturePrinter::BeginJob(std::string_view jobTitle) {
  if (beginError) return beginError;
  title = jobTitle;
  ++jobs;
  return 0;
}

int CapturePrinter::Write(std::string_view data) {
  if (writeError) return writeError;
  bytes.append(data);
  return 0;
}

int CapturePrinter::EndJob() {
  return endError;
}
