// Random SALDI15.INF bytes through ReadConfiguration: no crash, no sanitizer report, and
// nothing after the first Ctrl-Z may change what is read, and a file without CR reads like the
// same file with CR LF line ends.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/terminal/console.h"
#include "shell/configuration.h"
#include "shell/program.h"
#include "support/program_on_drive.h"

namespace {

struct Harness {
  // The file always exists, so nothing may wait for a key.
  Harness() {
    run.console.onWait = [](const TextScreen&) { std::abort(); };
  }

  Settings Read(std::string_view bytes) {
    {
      std::ofstream out(drive.root / "SALDI15.INF", std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    Program& program = *run.program;
    program.settings = Settings{};
    program.fileErrorFlag = 0;
    ReadConfiguration(program);
    run.files->CloseAll();
    return program.settings;
  }

  TemporaryDrive drive{"saldimora-fuzz"};
  ProgramOnDrive<> run{drive.root};
};

bool Same(const Settings& a, const Settings& b) {
  return a.dataDirectory == b.dataDirectory && a.isColour == b.isColour &&
         a.printerType == b.printerType && a.topMarginText == b.topMarginText;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness h;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Settings whole = h.Read(bytes);
  if (auto end = bytes.find('\x1a'); end != std::string_view::npos) {
    if (!Same(whole, h.Read(bytes.substr(0, end)))) std::abort();
  }
  // Without any CR, LF is the line end: the same settings as with CR LF.
  if (bytes.find('\r') == std::string_view::npos && bytes.find('\n') != std::string_view::npos) {
    std::string crlf;
    for (char c : bytes) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    if (!Same(whole, h.Read(crlf))) std::abort();
  }
  for (const std::string* text : {&whole.dataDirectory, &whole.topMarginText}) {
    if (text->find('\x1a') != std::string::npos) std::abort();
  }
  return 0;
}
