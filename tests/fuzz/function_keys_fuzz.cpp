// Random STANDARD.FTS bytes through both readers of function-key files (at start-up and from
// the file dialog): no crash, no sanitizer report, the ten texts are the file's first ten lines
// up to the first Ctrl-Z (texts the file has no line for stay as they were), nothing after a
// Ctrl-Z changes what is read, and the block on the booking screen then stays inside its rows
// and ends at column 80.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "dialogs/function_key_menu.h"
#include "files/function_key_file.h"
#include "platform/terminal/keys.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "support/program_on_drive.h"

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "function key check failed: %s\n", what);
  std::abort();
}

// Lines of a text file as the month and key files are read: the first Ctrl-Z ends the file;
// with a CR before it a line ends at CR (an LF right after it skipped) and a lone LF is text;
// without one, LF ends a line. A last line without an ending still counts.
FunctionKeyTexts Expected(std::string_view bytes, const FunctionKeyTexts& before) {
  bytes = bytes.substr(0, bytes.find('\x1a'));
  const bool crLines = bytes.find('\r') != std::string_view::npos;
  const char lineEnd = crLines ? '\r' : '\n';
  FunctionKeyTexts texts = before;
  std::size_t pos = 0;
  for (std::string& text : texts) {
    if (pos >= bytes.size()) break;
    std::size_t stop = bytes.find(lineEnd, pos);
    if (stop == std::string_view::npos) stop = bytes.size();
    text.assign(bytes.substr(pos, stop - pos));
    pos = stop;
    if (pos < bytes.size() && bytes[pos] == lineEnd) ++pos;
    if (crLines && pos < bytes.size() && bytes[pos] == '\n') ++pos;
  }
  return texts;
}

struct Harness {
  void Write(std::string_view bytes) {
    std::ofstream out(drive.root / DEFAULT_FUNCTION_KEY_FILE, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  // The reader at start-up, from empty texts.
  FunctionKeyTexts LoadDefault(std::string_view bytes) {
    Write(bytes);
    program->functionKeyText = {};
    LoadDefaultFunctionKeys(*program);
    run.files->CloseAll();
    return program->functionKeyText;
  }

  // The reader behind the menu: the dialog's list holds the drive entry, then the one file.
  FunctionKeyTexts LoadChosen(std::string_view bytes, const FunctionKeyTexts& before) {
    Write(bytes);
    program->functionKeyText = before;
    program->fileErrorFlag = 0;
    run.console.script = {keys::kDown, "\r"};
    std::string name;
    try {
      LoadFunctionKeys(program->filesDesk(), program->settings.dataDirectory,
                       program->functionKeyText, name);
    } catch (const ScriptExhausted&) {
      Fail("the dialog wanted more keys than the choice of the file");
    }
    run.files->CloseAll();
    while (program->screen.windowLevel > 0) program->screen.CloseWindow();
    if (name != DEFAULT_FUNCTION_KEY_FILE) Fail("the dialog chose another file");
    return program->functionKeyText;
  }

  TemporaryDrive drive{"saldimora-fkeys-fuzz"};
  ProgramOnDrive<> run{drive.root};
  Program* const program = run.program.get();
};

// Draws the block over a screen full of marks: only the ten key lines may change, each as
// "Fk =" and its text, which is cut at column 80. A long text of the left half runs on into the
// right half until that is drawn over it.
void CheckBlock(Program& p) {
  TextScreen& text = p.screen.text;
  const Cell mark{'#', 0x5e};
  for (int r = 1; r <= SCREEN_ROWS; ++r) text.RowCells(r).fill(mark);
  const FunctionKeyTexts texts = p.functionKeyText;
  ShowFunctionKeys(p.screen, p.functionKeyText);
  if (p.functionKeyText != texts) Fail("showing the block changed the texts");
  if (text.cursorCol > SCREEN_COLS + 1) Fail("the cursor left the screen");
  auto expect = [&](int row, int col, char want) {
    if (text.At(row, col).ch != static_cast<unsigned char>(want)) {
      std::fprintf(stderr, "row %d column %d: '%c' instead of '%c'\n", row, col,
                   text.At(row, col).ch, want);
      Fail("the block drew outside its place or not its text");
    }
  };
  for (int r = 1; r <= SCREEN_ROWS; ++r) {
    const bool blockRow = r >= 18 && r <= 22;
    for (int c = 1; c <= (blockRow ? 3 : SCREEN_COLS); ++c) expect(r, c, '#');
    if (!blockRow) continue;
    for (int half = 0; half < 2; ++half) {
      const int key = r - 17 + 5 * half;
      const int col = half == 0 ? 4 : 42;
      std::string label = "F  = ";
      const std::string number = std::to_string(key);
      label.replace(1, number.size(), number);
      for (int i = 0; i < 5; ++i) expect(r, col + i, label[static_cast<std::size_t>(i)]);
      const std::string& t = texts[static_cast<std::size_t>(key - 1)];
      // The left text shows up to column 41; the right one up to 80, blank to 78 after it.
      const int last = half == 0 ? 41 : SCREEN_COLS;
      for (int c = col + 5; c <= last; ++c) {
        const auto i = static_cast<std::size_t>(c - col - 5);
        if (i < t.size()) {
          expect(r, c, t[i]);
        } else if (c <= col + 36) {
          expect(r, c, ' ');
        }
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness h;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const FunctionKeyTexts atStart = h.LoadDefault(bytes);
  if (atStart != Expected(bytes, {})) Fail("the texts at start-up are not the file's lines");
  const FunctionKeyTexts before = {"eins",  "zwei",   "drei", "vier", "fuenf",
                                   "sechs", "sieben", "acht", "neun", "zehn"};
  if (h.LoadChosen(bytes, before) != Expected(bytes, before)) {
    Fail("the texts loaded from the menu are not the file's lines");
  }
  if (auto end = bytes.find('\x1a'); end != std::string_view::npos) {
    if (h.LoadDefault(bytes.substr(0, end)) != atStart)
      Fail("bytes after Ctrl-Z changed the texts");
  }

  h.program->functionKeyText = atStart;
  CheckBlock(*h.program);
  return 0;
}
