#include "platform/printer_port.h"

int CapturePrinter::BeginJob() {
  if (beginError) return beginError;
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
