// --verify as a command over month files on a drive: what it prints per month, the summary's
// column of log states, the chain heads and the names a log vouches for.
#include "books/verify_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "books/commands.h"
#include "books/verify_fixture.h"
#include "platform/dos/dos_files.h"
#include "support/drive_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace verify_fixture;
using ::testing::ElementsAre;

class VerifyCommand : public DriveFolderTest {
 protected:
  int Run(const std::vector<std::string>& names, AuditOptions options = {}) {
    out.str("");
    err.str("");
    return RunVerify(*files, root, names, options, out, err);
  }
  std::ostringstream out, err;
};

TEST_F(VerifyCommand, OneLinePerMonthItsFindingsAndItsChainHead) {
  const LoggedMonth m = ThreeSaves();
  Write("MAI94.SAL", m.bytes);
  Write("MAI94.LOG", m.log);
  Ledger june = May();
  june.monthName = "Juni";
  Book(june, -20000, 1, "Miete");
  Write("JUN94.SAL", MonthFileBytes(june));

  EXPECT_EQ(Run({"MAI94.SAL"}), 0);
  EXPECT_EQ(out.str(), "MAI94.SAL: in Ordnung\nKette: " + m.tail.lastHash.substr(0, 16) + "\n");

  EXPECT_EQ(Run({"mai94.sal", (root / "JUN94.SAL").string(), "FEHLT.SAL"}), 1);
  const std::string june94 = (root / "JUN94.SAL").string();
  EXPECT_EQ(out.str(), "mai94.sal: in Ordnung\nKette: " + m.tail.lastHash.substr(0, 16) + "\n" +
                           june94 + ": 2 Befunde\n" + june94 +
                           ": kein Änderungsprotokoll (JUN94.LOG fehlt)\n" + june94 +
                           ": Buchung 1: Bestand -100.00 unter null (Kassenfehlbetrag)\n"
                           "Kette: keine\n");
  EXPECT_EQ(err.str(), "saldimora: FEHLT.SAL: nicht gefunden\n");
}

// What is hashed is the file as it lies on disk: a form the reader takes just as well (LF or CR
// line ends, anything after a 0x1A) is still not the saved file, for --verify and --summary.
TEST_F(VerifyCommand, AFileWhoseBytesAreNotTheSavedOnesIsNamedThoughItsBookingsReadTheSame) {
  const LoggedMonth m = ThreeSaves();
  std::string lfOnly = m.bytes;
  std::erase(lfOnly, '\r');
  std::string crOnly = m.bytes;
  std::erase(crOnly, '\n');
  const std::pair<const char*, std::string> forms[] = {
      {"LF line ends", lfOnly},
      {"CR line ends", crOnly},
      {"text after 0x1A", m.bytes + "\x1A 100 \r\n 9999 \r\n 6 \r\nangehängt\r\n"},
  };
  Write("MAI94.LOG", m.log);
  for (const auto& [what, bytes] : forms) {
    SCOPED_TRACE(what);
    Write("MAI94.SAL", bytes);
    EXPECT_EQ(Run({"MAI94.SAL"}), 1);
    EXPECT_EQ(out.str(),
              "MAI94.SAL: 1 Befund\nMAI94.SAL: außerhalb des Programms verändert: die Bytes der "
              "Datei sind andere als beim Speichern (Eintrag 9), die Buchungen lesen sich aber "
              "gleich\nKette: " +
                  m.tail.lastHash.substr(0, 16) + "\n");
    const MonthAudit audit = AuditMonth(*files, root, "MAI94.SAL", {});
    EXPECT_EQ(audit.fileHash, Sha256Hex(bytes));
    EXPECT_EQ(audit.State(), LogState::Changed);
  }
  Write("MAI94.SAL", m.bytes);
  EXPECT_EQ(Run({"MAI94.SAL"}), 0) << out.str();
}

TEST_F(VerifyCommand, TheLogLiesBesideTheRealFileOfALink) {
  LoggedMonth m = ThreeSaves();
  m.Lock();
  fs::create_directories(root / "ARCHIV");
  Write("ARCHIV/MAI94.SAL", m.bytes);
  Write("ARCHIV/MAI94.LOG", m.log);
  fs::create_symlink(root / "ARCHIV" / "MAI94.SAL", root / "MAI.SAL");
  EXPECT_EQ(Run({"MAI.SAL"}), 0) << out.str();
  EXPECT_EQ(out.str().substr(0, out.str().find('\n')),
            "MAI.SAL: festgeschrieben (Eintrag 10), in Ordnung");
}

}  // namespace

namespace {

// The summary's last column is each month's log state, whichever way the month is named: a DOS
// name in any case, a host path, a link to a month whose log lies beside the real file, a name
// in UTF-8 with a letter from code page 437.
TEST_F(VerifyCommand, TheSummaryShowsTheStateOfEachMonthsLog) {
  const LoggedMonth inOrder = ThreeSaves();
  Write("MAI94.SAL", inOrder.bytes);
  Write("MAI94.LOG", inOrder.log);
  LoggedMonth locked = ThreeSaves();
  locked.Lock();
  fs::create_directories(root / "ARCHIV");
  // Reached through a link of another name: the log names the real file's.
  Write("ARCHIV/MAI94.SAL", locked.bytes);
  Write("ARCHIV/MAI94.LOG", locked.log);
  fs::create_symlink(root / "ARCHIV" / "MAI94.SAL", root / "JUN.SAL");
  LoggedMonth changed = ThreeSaves();
  Ledger outside = *changed.disk;
  Book(outside, 5, 20, "nachgetragen");
  changed.WriteOutside(outside);
  Write("m\xc3\xa4r94.sal", changed.bytes);
  Write("m\xc3\xa4r94.log", changed.log);
  Write("APR94.SAL", MonthFileBytes(May()));

  out.str("");
  err.str("");
  const std::vector<std::string> names = {"mai94.sal", "JUN.SAL", "M\xc3\x84R94.SAL",
                                          (root / "APR94.SAL").string()};
  EXPECT_EQ(RunSummary(*files, root, names, out, err), 1) << err.str();  // four times "Mai"
  std::vector<std::string> states;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) {
    for (const char* state : {"in Ordnung", "festgeschrieben", "verändert", "kein Protokoll"}) {
      const std::string_view s = state;
      if (line.size() >= s.size() && line.compare(line.size() - s.size(), s.size(), s) == 0)
        states.push_back(line.substr(0, line.find(' ')) + " " + state);
    }
  }
  EXPECT_THAT(states, ElementsAre("mai94.sal in Ordnung", "JUN.SAL festgeschrieben",
                                  "M\xc3\x84R94.SAL verändert",
                                  root.string() + "/APR94.SAL kein Protokoll"))
      << out.str();
}

}  // namespace

// The command's word for the chain and the name a log's saves vouch for.
TEST_F(VerifyCommand, ACopyUnderAnotherNameAndABrokenChainAreNamed) {
  const LoggedMonth m = ThreeSaves();
  std::string broken = m.log;
  broken[broken.find("Porto")] = 'p';
  struct Case {
    const char* name;
    std::string log;
    std::string finding;
    std::string chain;
  };
  const std::vector<Case> cases = {
      {"MAI94.SAL", m.log, "", m.tail.lastHash.substr(0, 16)},
      {"mai94.sal", m.log, "", m.tail.lastHash.substr(0, 16)},
      {"JUN94.SAL", m.log,
       "Eintrag 4: gilt der Datei MAI94.SAL, nicht JUN94.SAL (Monat und Protokoll kopiert oder "
       "umbenannt)",
       m.tail.lastHash.substr(0, 16)},
      {"MAI94.SAL", broken,
       "Eintrag 3: Zeile verändert, ihr Hash stimmt nicht (Kette unterbrochen)", "unterbrochen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.chain);
    for (const fs::directory_entry& e : fs::directory_iterator(root)) fs::remove(e.path());
    const std::string stem = std::string(c.name).substr(0, 5);
    Write(c.name, m.bytes);
    Write(stem + (stem == "mai94" ? ".log" : ".LOG"), c.log);
    EXPECT_EQ(Run({c.name}), c.finding.empty() ? 0 : 1);
    const std::string text = out.str();
    if (!c.finding.empty()) {
      EXPECT_NE(text.find(std::string(c.name) + ": " + c.finding + "\n"), std::string::npos)
          << text;
    }
    EXPECT_TRUE(text.ends_with("Kette: " + c.chain + "\n")) << text;
  }
}

// A lock record stays one when the chain around it is broken; text that only holds the word does
// not make one.
TEST(Verify, ALockIsKnownByItsKindAlone) {
  LoggedMonth m = ThreeSaves();
  m.Lock();
  const std::string lock = LinesOf(m.log).back();
  std::string damaged = lock;
  damaged[damaged.find("sha256") + 12] ^= 1;
  ChangeRecord booked;
  booked.kind = RecordKind::Booked;
  booked.position = 1;
  booked.booking = Booking{1, 1, 1, "\"art\":\"festgeschrieben\""};
  LogTail tail;
  const std::string text = ChainedLines(tail, {booked}, TIME, "anna");
  for (const auto& [line, isLock] : std::vector<std::pair<std::string, bool>>{
           {lock, true}, {damaged, true}, {LinesOf(m.log).front(), false}, {text, false}}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(NamesALock(line), isLock);
  }
}
