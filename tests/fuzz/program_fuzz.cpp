// The whole program from start-up under random key scripts, on a temporary drive that holds a
// configuration, month files and function keys; the first byte picks the configuration and may
// make one write fail. After every key: at most two windows, a booking count in range, and
// between commands balances within the limits that follow the amounts. At the end every month
// file the program wrote is whole and follows the same rules, no temporary file is left and
// nothing outside the drive has changed.
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/dos_files.h"
#include "platform/printer/printer_port.h"
#include "shell/errors.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "support/capture_printer.h"
#include "support/file_faults.h"
#include "support/log_lock_files.h"
#include "support/program_on_drive.h"

namespace {

namespace fs = std::filesystem;

const std::array<KeyCode, 64> kKeys = {
    "1",         "2",        "3",        "4",         "5",          "0",         "6",
    "7",         "8",        "9",        "j",         "J",          "n",         "N",
    "s",         "S",        "\r",       "\r",        "\r",         "\r",        "\r",
    "\x1b",      "\x1b",     "\x1b",     "\b",        "A",          "M",         "I",
    "x",         ".",        "\\",       ":",         "*",          " ",         "+",
    "-",         "\x84",     "D",        keys::kUp,   keys::kDown,  keys::kDown, keys::kPgUp,
    keys::kPgDn, keys::kIns, keys::kDel, keys::kLeft, keys::kRight, keys::kHome, keys::kEnd,
    keys::F(1),  keys::F(2), keys::F(5), keys::F(10), keys::kAltF,  keys::kTab,  "\t",
    ",",         "\"",       "0",        "5",         "1",          "2",         "\x1a",
    "\r"};

void Fail(const char* what) {
  std::fprintf(stderr, "program check failed: %s\n", what);
  std::abort();
}

// tmpfs where there is one: every save syncs its file. Kept for the life of the process (never
// destroyed, so the removal at exit can still use it).
const fs::path& Base() {
  static const fs::path* const base = [] {
    const fs::path shm = "/dev/shm";
    std::error_code ec;
    const fs::path parent = fs::is_directory(shm, ec) ? shm : fs::temp_directory_path();
    auto* dir = new fs::path(parent / ("saldimora-program-fuzz-" + std::to_string(getpid())));
    fs::create_directories(*dir / "outside");
    std::ofstream(*dir / "outside" / "KEEP.SAL", std::ios::binary) << "keep\r\n";
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(Base(), ignored);
    });
    return dir;
  }();
  return *base;
}

// What each input starts from, so that the files the program wrote can be told apart.
std::map<fs::path, std::string>& Fixture() {
  static std::map<fs::path, std::string> files;
  return files;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
  Fixture()[path] = bytes;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Line {
  int32_t amount;
  int day;
  const char* text;
};

// A month file whose balances follow its amounts.
std::string Month(const std::string& header, int64_t opening, const std::vector<Line>& lines) {
  auto number = [](int64_t n) { return (n < 0 ? "" : " ") + std::to_string(n) + " \r\n"; };
  std::string out = header + number(opening);
  int64_t balance = opening;
  for (const Line& l : lines) {
    balance += l.amount;
    out += number(l.amount) + number(balance) + number(l.day) + l.text + "\r\n";
  }
  return out;
}

// A fresh drive for each input; the lower half of the first byte chooses the configuration.
void FillDrive(const fs::path& drive, uint8_t choice) {
  std::error_code ec;
  fs::remove_all(drive, ec);
  Fixture().clear();
  fs::create_directories(drive / "DATEN");
  if ((choice & 1) == 0) {
    const std::string dataDirectory = (choice & 4) ? "C:\\DATEN\\" : "";
    WriteFile(drive / "SALDI15.INF", dataDirectory + "\r\n " + ((choice & 2) ? "0" : "1") +
                                         " \r\n " + ((choice & 8) ? "2" : "1") + " \r\n\r\n");
  }
  WriteFile(drive / "STANDARD.FTS",
            "Miete*\r\nLohn\r\n" + std::string(40, 'x') + "\r\n\r\n\r\n\r\n\r\n\r\n\r\n*\r\n");
  WriteFile(drive / "MAI93.SAL", Month("Haushalt\r\n 3 \r\nMai\r\n1993\r\n", 900,
                                       {{1234, 4, "Lohn"}, {-50, 5, "Brot"}, {1, 6, "Null"}}));
  WriteFile(drive / "DEZ93.SAL", Month("Giro\r\n 1 \r\nDezember\r\n1993\r\n", 99999000,
                                       {{900, 1, "Zins"}, {-5000, 2, "Miete"}}));
  std::vector<Line> many(998, Line{100, 3, "Viel"});
  for (std::size_t i = 1; i < many.size(); i += 2) many[i].amount = -100;
  WriteFile(drive / "VOLL.SAL", Month("Kasse\r\n 1 \r\nApril\r\n1994\r\n", 0, many));
  WriteFile(drive / "DATEN" / "APRIL94.SAL",
            Month("Sparen\r\n 2 \r\nApril\r\n1994\r\n", -99999999, {{5, 9, "Rest"}}));
  WriteFile(drive / "langer name.sal", Month("Lang\r\n 1 \r\nJuni\r\n1994\r\n", 0, {}));
  WriteFile(drive / "NOTIZ.TXT", "kein Monat\r\n");
  WriteFile(drive / "ZUKURZ.SAL", "Haushalt\r\n 3 \r\nMai\r\n");  // ends inside the header
}

// The upper half of the first byte may make one write fail, wherever the keys lead first.
void InjectFault(FileFaults& f, CapturePrinter& printer, int choice) {
  switch (choice) {
    case 8:
      f.create = 70;
      break;
    case 9:
      f.create = 76;
      break;
    case 10:
      f.write = 61;
      break;
    case 11:
      f.write = 61, f.writesBeforeFault = 3;
      break;
    case 12:
      f.close = 61;
      break;
    case 13:
      f.remove = 70;
      break;
    case 14:
      printer.writeError = 57;
      break;
    case 15:
      printer.beginError = 57;
      break;
    default:
      break;  // most runs write without a fault
  }
}

// Whether the editor waits for its next command or at the leaving prompt, where no booking is
// half entered or half inserted.
bool BetweenCommands(const TextScreen& screen) {
  const std::string status = screen.RowUtf8(24);
  return status.find("Esc = Ende       F1 = Hilfe") != std::string::npos ||
         status.find("S = Speichern") != std::string::npos;
}

// Inside a command the booking under the cursor may stand open (its amount being typed, an
// inserted line still empty, a refused amount on show); between commands every booking must
// follow the rules.
void CheckProgram(const Program& p, bool betweenCommands) {
  if (p.screen.windowLevel < 0 || p.screen.windowLevel > MAX_WINDOWS) Fail("window count");
  if (p.screen.refusedWindows != 0) Fail("a window beyond the last was opened");
  const Ledger& l = p.ledger;
  if (l.bookingCount() < 0 || l.bookingCount() > MAX_BOOKINGS) Fail("booking count");
  if (!betweenCommands) return;
  for (int i = 1; i <= l.bookingCount(); ++i) {
    const auto s = static_cast<std::size_t>(i);
    if (l.booking(s).balance > BALANCE_LIMIT || l.booking(s).balance < -BALANCE_LIMIT)
      Fail("balance limit");
    if (static_cast<int64_t>(l.booking(s).balance) !=
        static_cast<int64_t>(l.balanceAfter(s - 1)) + l.booking(s).amount)
      Fail("running balance");
  }
}

// A month file the program wrote: whole lines, a full header, whole bookings whose balances
// follow their amounts within the limits.
void CheckWrittenMonth(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) Fail("written month ends inside a line");
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  if (lines.size() < 5 || (lines.size() - 5) % 4 != 0) Fail("written month is cut short");
  if ((lines.size() - 5) / 4 > static_cast<std::size_t>(MAX_BOOKINGS)) Fail("too many bookings");
  int64_t balance = std::strtoll(lines[4].c_str(), nullptr, 10);
  for (std::size_t i = 5; i < lines.size(); i += 4) {
    const int64_t amount = std::strtoll(lines[i].c_str(), nullptr, 10);
    const int64_t written = std::strtoll(lines[i + 1].c_str(), nullptr, 10);
    const int64_t day = std::strtoll(lines[i + 2].c_str(), nullptr, 10);
    if (amount == 0) Fail("written booking without amount");
    if (written != balance + amount) Fail("written balance does not follow");
    if (written > BALANCE_LIMIT || written < -BALANCE_LIMIT) Fail("written balance beyond limit");
    if (day < 1 || day > 31) Fail("written day");
    if (lines[i + 3].size() > static_cast<std::size_t>(TEXT_LENGTH)) Fail("written text length");
    balance = written;
  }
}

// Every month file the program wrote, and no temporary file left beside them.
void CheckWrittenMonths(const fs::path& drive) {
  for (const auto& entry : fs::recursive_directory_iterator(drive)) {
    if (entry.path().filename().string().front() == '.' && !IsLogLockFile(entry.path()))
      Fail("a temporary file was left");
    if (!entry.is_regular_file()) continue;
    std::string extension = entry.path().extension().string();
    for (char& ch : extension) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (extension != ".SAL") continue;
    const std::string bytes = ReadFile(entry.path());
    auto known = Fixture().find(entry.path());
    if (known != Fixture().end() && known->second == bytes) continue;
    CheckWrittenMonth(bytes);
  }
}

// Nothing beside the drive may appear or change.
void CheckOutside() {
  for (const auto& entry : fs::directory_iterator(Base())) {
    const std::string name = entry.path().filename().string();
    if (name != "drive" && name != "outside") Fail("a file appeared beside the drive");
  }
  int count = 0;
  for (const auto& entry : fs::directory_iterator(Base() / "outside")) {
    (void)entry;
    ++count;
  }
  if (count != 1 || ReadFile(Base() / "outside" / "KEEP.SAL") != "keep\r\n")
    Fail("a file outside the drive changed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  const fs::path drive = Base() / "drive";
  FillDrive(drive, data[0]);

  ProgramOnDrive<> run(drive);
  TestConsole& console = run.console;
  for (size_t i = 1; i < size; ++i) console.script.push_back(kKeys[data[i] % kKeys.size()]);
  Program& p = *run.program;
  InjectFault(run.faults, run.printer, data[0] >> 4);
  // SALDIMORA_FUZZ_TRACE=1 shows every screen the program waits on, to follow an input.
  static const bool trace = std::getenv("SALDIMORA_FUZZ_TRACE") != nullptr;
  console.onWait = [&p, &console](const TextScreen& screen) {
    if (trace) {
      std::fprintf(stderr, "%s\n-- next key:", screen.Utf8().c_str());
      if (!console.script.empty())
        for (char ch : console.script.front()) std::fprintf(stderr, " %02X", ch & 0xFF);
      std::fprintf(stderr, "\n");
    }
    CheckProgram(p, BetweenCommands(screen));
  };

  try {
    StartProgram(p);
    CheckProgram(p, true);
  } catch (const ScriptExhausted&) {
  } catch (const FatalError& e) {
    std::fprintf(stderr, "fatal error %d\n", e.number);
    Fail("the run ended with a fatal error");
  }
  CheckWrittenMonths(drive);
  CheckOutside();
  return 0;
}
