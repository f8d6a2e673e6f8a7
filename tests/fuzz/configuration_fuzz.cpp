// Random SALDI15.INF bytes through ReadConfiguration: no crash, no sanitizer report, and
// nothing after the first Ctrl-Z may change what is read.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/printer_port.h"
#include "program.h"
#include "shell/configuration.h"

namespace {

// The file always exists, so nothing may wait for a key.
struct NoKeys : Console {
  KeyCode WaitForKey(const TextScreen&) override { std::abort(); }
  KeyCode PollKey() override { return {}; }
  void Show(const TextScreen&) override {}
  void Beep() override {}
};

struct Harness {
  Harness() {
    std::string dir = (std::filesystem::temp_directory_path() / "saldimora-fuzz-XXXXXX").string();
    if (!mkdtemp(dir.data())) std::abort();
    root = dir;
    DriveMap drives;
    drives['C'] = root;
    files = std::make_unique<DosFiles>(drives);
    files->StartIn(root);
    program = std::make_unique<Program>(Platform{console, *files, printer, clock});
  }
  ~Harness() {
    program.reset();
    files.reset();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  Settings Read(std::string_view bytes) {
    {
      std::ofstream out(root / "SALDI15.INF", std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    program->settings = Settings{};
    program->fileErrorFlag = 0;
    ReadConfiguration(*program);
    files->CloseAll();
    return program->settings;
  }

  std::filesystem::path root;
  NoKeys console;
  CapturePrinter printer;
  FixedClock clock{Date{7, 3, 1994}};
  std::unique_ptr<DosFiles> files;
  std::unique_ptr<Program> program;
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
  for (const std::string* text : {&whole.dataDirectory, &whole.topMarginText}) {
    if (text->find('\x1a') != std::string::npos) std::abort();
  }
  return 0;
}
