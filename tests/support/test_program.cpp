#include "support/test_program.h"

#include <fstream>
#include <random>
#include <sstream>

#include "platform/cp437.h"
#include "shell/main_menu.h"

namespace fs = std::filesystem;

TestProgram::TestProgram() {
  std::random_device rd;
  root =
      fs::temp_directory_path() / ("saldimora-test-" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(root);
  DriveMap drives;
  drives['C'] = root;
  files = std::make_unique<DosFiles>(drives);
  files->StartIn(root);
  files->SetFaultSeam(&faults);
  program = std::make_unique<Program>(Platform{console, *files, printer, clock});
  host = std::make_unique<MonthEditorHost>(*program);
}

TestProgram::~TestProgram() {
  host.reset();
  program.reset();
  files.reset();
  std::error_code ec;
  fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(root, ec);
}

void TestProgram::WriteHostFile(const std::string& relative, std::string_view bytes) {
  fs::path path = root / relative;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TestProgram::ReadHostFile(const std::string& relative) const {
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
  for (int c = fromCol; c <= toCol; ++c)
    out += cp437::GlyphUtf8(program->screen.text.At(row, c).ch);
  return out;
}

void TestProgram::StartLikeConfigured(int isColour, int printerType) {
  // A configuration file answers the first-run questions.
  WriteHostFile("SALDI15.INF", "\r\n " + std::to_string(isColour) + " \r\n " +
                                   std::to_string(printerType) + " \r\n\r\n");
  StartUp(*program);
}
