#include "platform/printer_device.h"

std::string DefaultPrinterDestination(const std::filesystem::path& startDirectory) {
  return (startDirectory / "LPT1.PRN").string();
}
std::unique_ptr<PrinterPort> MakePrinterPort(const std::string&) {
  return std::make_unique<CapturePrinter>();
}
