// Every write the program makes, failing at every stage: the month file from the leaving prompt,
// the function-key file from Alt+F, SALDI15.INF at the end and the statement on the printer.
// Whatever fails, the user sees the red message, the old file stays byte for byte, no temporary
// file is left, the month in memory stays as it was and a later attempt goes through.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "platform/clock.h"
#include "platform/dos/dos_files.h"
#include "platform/printer/printer_port.h"
#include "shell/errors.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "support/capture_printer.h"
#include "support/file_faults.h"
#include "support/fixed_clock.h"
#include "support/log_lock_files.h"
#include "support/program_on_drive.h"
#include "support/test_console.h"

namespace {

namespace fs = std::filesystem;

const std::string kMonth =
    "Haushalt\r\n 3 \r\nMai\r\n1993\r\n 900 \r\n"
    " 1234 \r\n 2134 \r\n 4 \r\nLohn\r\n"
    "-50 \r\n 2084 \r\n 5 \r\nBrot\r\n";
// The two bookings added in every run: one before the failure, one after it.
const std::string kFirstAdded = " 5000 \r\n 7084 \r\n 5 \r\nNeu\r\n";
const std::string kSecondAdded = "-1000 \r\n 6084 \r\n 5 \r\nZwei\r\n";
// Loose forms that the program reads but never writes: a rewrite is visible in the bytes.
const std::string kKeysFile = "Miete*\nLohn\n";
const std::string kKeysWritten = "Miete*\r\nLohn\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n";
const std::string kConfig = "\r\n1\r\n1\r\n\r\n";
const std::string kConfigWritten = "\r\n 1 \r\n 1 \r\n\r\n";
// Opening the month from C:\BUCH makes it the data directory.
const std::string kConfigAfterMonth = "C:\\BUCH\\\r\n 1 \r\n 1 \r\n\r\n";
const std::string kMessage = "Falscher Dateiname oder Laufwerksfehler weiter mit ENTER";

bool Shows(const TextScreen& screen, const std::string& utf8) {
  for (int row = 1; row <= 25; ++row)
    if (screen.RowUtf8(row).find(utf8) != std::string::npos) return true;
  return false;
}

bool SameLedger(const Ledger& a, const Ledger& b) {
  return a.accountName == b.accountName && a.firstPage == b.firstPage &&
         a.monthName == b.monthName && a.year == b.year && a.openingBalance == b.openingBalance &&
         a.bookings == b.bookings;
}

// A whole program started in C:\BUCH, which holds a month, the default function keys and the
// configuration.
class Desk : public TemporaryDrive, public ProgramOnDrive<> {
 public:
  Desk()
      : TemporaryDrive("saldimora-faults"),
        ProgramOnDrive(root, Filled(root / "BUCH")),
        folder(root / "BUCH") {}

  // The folder as the test starts: created again after a real removal.
  void Fill() { Filled(folder); }
  static fs::path Filled(const fs::path& folder) {
    fs::create_directories(folder);
    Write(folder, "MAI93.SAL", kMonth);
    Write(folder, "STANDARD.FTS", kKeysFile);
    Write(folder, "SALDI15.INF", kConfig);
    return folder;
  }
  static void Write(const fs::path& folder, const std::string& name, const std::string& bytes) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(folder / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.path().filename().string().rfind(".", 0) == 0 && !IsLogLockFile(e.path()))
        found.push_back(e.path().string());
    return found;
  }

  void Type(std::string_view bytes) { console.Type(bytes); }
  void Press(std::initializer_list<KeyCode> keys) { console.Press(keys); }

  fs::path folder;
};

// A run that leaves through menu key 5; a failure when the keys run out first (the program
// went another way than the keys expect) or it ends with a fatal error.
template <typename Fn>
bool RunsToTheEnd(Fn&& run) {
  try {
    run();
    return true;
  } catch (const ScriptExhausted&) {
    ADD_FAILURE() << "the keys ran out before the end";
  } catch (const FatalError& e) {
    ADD_FAILURE() << "fatal error " << e.number;
  }
  return false;
}

enum class Target { Month, FunctionKeys, Configuration };

// Keys up to the failing write, and from the message to a later write that succeeds and the end.
void KeysToTheWrite(Desk& d, Target target) {
  if (target == Target::Configuration) {
    d.Type("5");
    return;
  }
  d.program->shell.lastFileName = "MAI93.SAL";
  d.Type("2\r");  // open the month
  d.Type("+5000\r\rNeu");
  if (target == Target::FunctionKeys) {
    d.Press({keys::kAltF});
    d.Type("2STANDARD\rJ");
    return;
  }
  d.Type("\r\x1bS\rJ");  // leaving prompt, save, the offered name, overwrite
}

void KeysAfterTheMessage(Desk& d, Target target) {
  d.Type("\r");                                 // the message
  if (target == Target::Configuration) return;  // written at the next attempt
  d.Type("\x1b\x1b");  // the dialog is back: from the name to the list, then away
  if (target == Target::FunctionKeys) {
    d.Type("\r-1000\r\rZwei");
    d.Press({keys::kAltF});
    d.Type("2STANDARD\rJ\r");
  } else {
    d.Type("\x1b-1000\r\rZwei\r");  // back from the prompt to the month
  }
  d.Type("\x1bS\rJ5");  // save the month and end
}

std::string FileOf(Target target) {
  switch (target) {
    case Target::Month:
      return "MAI93.SAL";
    case Target::FunctionKeys:
      return "STANDARD.FTS";
    case Target::Configuration:
      return "SALDI15.INF";
  }
  return "";
}

struct Fault {
  const char* what;
  FileFaults faults;
  bool removeFolder = false;  // the host folder really goes away before the write
};

FileFaults Injected(int create, int write, int writesBefore, int close) {
  FileFaults f;
  f.create = create;
  f.write = write;
  f.writesBeforeFault = writesBefore;
  f.close = close;
  return f;
}

const Fault kFaults[] = {
    {"disk full on the first line", Injected(0, 61, 0, 0)},
    {"disk full part-way", Injected(0, 61, 2, 0)},
    {"write-protected", Injected(70, 0, 0, 0)},
    {"folder removed", Injected(76, 0, 0, 0)},
    {"failure on close", Injected(0, 0, 0, 61)},
    {"folder really removed", {}, true},
};

TEST(WriteFaults, EveryWriteReportsItsFailureKeepsTheOldFileAndSucceedsLater) {
  for (Target target : {Target::Month, Target::FunctionKeys, Target::Configuration}) {
    for (const Fault& fault : kFaults) {
      // The configuration goes out in one write.
      if (target == Target::Configuration && fault.faults.writesBeforeFault > 0) continue;
      SCOPED_TRACE(FileOf(target) + ": " + fault.what);
      Desk d;
      KeysToTheWrite(d, target);
      const std::size_t keysBeforeTheMessage = d.console.script.size();
      KeysAfterTheMessage(d, target);
      const std::size_t allKeys = d.console.script.size();

      Program& p = *d.program;
      Ledger before;
      int messages = 0;
      d.console.onWait = [&](const TextScreen& screen) {
        const std::size_t used = allKeys - d.console.script.size();
        if (used + 1 == keysBeforeTheMessage) {
          // Waiting for the last key before the write: arm the fault.
          before = p.ledger;
          d.faults = fault.faults;
          if (fault.removeFolder) fs::remove_all(d.folder);
          return;
        }
        if (!Shows(screen, kMessage)) return;
        ++messages;
        EXPECT_EQ(used, keysBeforeTheMessage) << "the message came at the wrong moment";
        EXPECT_NE(screen.RowUtf8(23).find(kMessage), std::string::npos);
        EXPECT_EQ(screen.At(23, 2).attr, MakeAttribute(16 + 15, 4));  // blinking white on red
        EXPECT_TRUE(d.Leftovers().empty()) << d.Leftovers().front();
        EXPECT_TRUE(SameLedger(p.ledger, before));
        if (fault.removeFolder) {
          EXPECT_FALSE(fs::exists(d.folder)) << "the write made the folder again";
          d.Fill();  // the user puts the folder back
        } else {
          EXPECT_EQ(d.Read("MAI93.SAL"), kMonth);
          EXPECT_EQ(d.Read("STANDARD.FTS"), kKeysFile);
          EXPECT_EQ(d.Read("SALDI15.INF"), kConfig);
        }
      };

      // Returns only through menu key 5 with the configuration written.
      if (!RunsToTheEnd([&] { StartProgram(p); })) continue;
      EXPECT_TRUE(d.console.script.empty());
      EXPECT_EQ(messages, 1);
      EXPECT_TRUE(d.Leftovers().empty());
      EXPECT_EQ(d.Read("SALDI15.INF"),
                target == Target::Configuration ? kConfigWritten : kConfigAfterMonth);
      if (target != Target::Configuration) {
        EXPECT_EQ(d.Read("MAI93.SAL"), kMonth + kFirstAdded + kSecondAdded);
        EXPECT_EQ(d.Read("STANDARD.FTS"),
                  target == Target::FunctionKeys ? kKeysWritten : kKeysFile);
      }
    }
  }
}

}  // namespace

namespace {

struct PrinterFault {
  const char* what;
  int begin, write, end;
  int fatal;  // 0: the message, then the menu
};

const PrinterFault kPrinterFaults[] = {
    {"input/output error at the start", 57, 0, 0, 0},
    {"input/output error while printing", 0, 57, 0, 0},
    {"input/output error at the end", 0, 0, 57, 0},
    {"not responding", 24, 0, 0, 24},
    {"not responding while printing", 0, 24, 0, 24},
    {"out of paper", 27, 0, 0, 27},
    {"out of paper while printing", 0, 27, 0, 27},
};

void PrintKeys(Desk& d) {
  d.program->shell.lastFileName = "MAI93.SAL";
  d.Type("3\r\r");  // print, the offered month, the margin as it is
}

TEST(WriteFaults, PrinterErrorsShowTheMessageOrEndTheRunAndTouchNoFile) {
  std::string statement;
  {
    Desk d;
    PrintKeys(d);
    d.Type("5");
    StartProgram(*d.program);
    ASSERT_EQ(d.printer.jobs, 1);
    statement = d.printer.bytes;
  }
  ASSERT_FALSE(statement.empty());

  for (const PrinterFault& fault : kPrinterFaults) {
    SCOPED_TRACE(fault.what);
    Desk d;
    d.printer.beginError = fault.begin;
    d.printer.writeError = fault.write;
    d.printer.endError = fault.end;
    PrintKeys(d);
    int messages = 0;
    d.console.onWait = [&](const TextScreen& screen) {
      if (!Shows(screen, kMessage)) return;
      ++messages;
      EXPECT_EQ(d.Read("MAI93.SAL"), kMonth);
      EXPECT_EQ(d.Read("SALDI15.INF"), kConfig);
      d.printer.beginError = d.printer.writeError = d.printer.endError = 0;  // paper jam cleared
    };

    if (fault.fatal) {
      d.Type("5");  // would write the configuration, were the run still going
      try {
        StartProgram(*d.program);
        ADD_FAILURE() << "the run went on";
      } catch (const FatalError& e) {
        EXPECT_EQ(e.number, fault.fatal);
      }
      EXPECT_TRUE(Shows(d.program->screen.text, "System Fehler"));
      EXPECT_EQ(messages, 0);
      EXPECT_EQ(d.Read("SALDI15.INF"), kConfig);
    } else {
      d.Type("\r");  // the message
      PrintKeys(d);  // again, now that the printer works
      d.Type("5");
      if (!RunsToTheEnd([&] { StartProgram(*d.program); })) continue;
      EXPECT_TRUE(d.console.script.empty());
      EXPECT_EQ(messages, 1);
      ASSERT_GE(d.printer.bytes.size(), statement.size());
      EXPECT_EQ(d.printer.bytes.substr(d.printer.bytes.size() - statement.size()), statement);
    }
    EXPECT_EQ(d.Read("MAI93.SAL"), kMonth);
    EXPECT_TRUE(d.Leftovers().empty());
  }
}

}  // namespace
