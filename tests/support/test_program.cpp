/*
 * Adds a month editor host to the program set up by the base classes, and reads and writes files
 * in the host folder directly, past the program.
 */
#include "support/test_program.h"

#include <fstream>
#include <sstream>

#include "platform/cp437.h"
#include "shell/main_menu.h"

namespace fs = std::filesystem;

// The drive is the first base, so root already exists when the program is put on it.
TestProgram::TestProgram() : TemporaryDrive("saldimora-test"), ProgramOnDrive<TestConsole>(root) {
  host = std::make_unique<MonthEditorHost>(*program);
}

// The host goes first, then the program and its files, then the folder.
TestProgram::~TestProgram() {
  host.reset();
}

void TestProgram::WriteHostFile(const std::string& relative, std::string_view bytes) {
  fs::path path = root / relative;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TestProgram::ReadHostFile(const std::string& relative) const {
  // A missing file also reads as an empty string; HostFileExists tells the two apart.
  std::ifstream in(root / relative, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TestProgram::HostFileExists(const std::string& relative) const {
  return fs::exists(root / relative);
}

std::string TestProgram::Text(int row, int fromCol, int toCol) const {
  std::string out;
  // Both end columns are included, and one cell can give several UTF-8 bytes.
  for (int c = fromCol; c <= toCol; ++c)
    out += cp437::GlyphUtf8(program->screen.text.At(row, c).ch);
  return out;
}

void TestProgram::StartLikeConfigured(int isColour, int printerType) {
  // A configuration file answers the first-run questions.
  WriteHostFile("SALDI15.INF", "\r\n " + std::to_string(isColour) + " \r\n " +
                                   std::to_string(printerType) + " \r\n\r\n");
  // Must follow the write: with the defaults the file holds an empty line, two lines of " 1 " and
  // an empty line.
  StartUp(*program);
}
