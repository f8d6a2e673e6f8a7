// --verify over a folder whose month holds cash counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "books/verify_command.h"
#include "platform/cp437.h"
#include "support/counted_log.h"
#include "support/drive_folder.h"

namespace {

namespace fs = std::filesystem;

class VerifyCashCount : public DriveFolderTest {
 protected:
  int Verify(const LogWithCounts& m) {
    Write("MAI94.SAL", m.bytes);
    Write("MAI94.LOG", m.log);
    out.str("");
    err.str("");
    return RunVerify(*files, root, {"MAI94.SAL"}, {}, out, err);
  }
  std::ostringstream out, err;
};

TEST_F(VerifyCashCount, ACountedMonthIsInOrderAndAWrongCountIsNamed) {
  // 137.50 counted on day 3 against 138.00, the shortfall booked: entries 6 to 8.
  const Pieces pieces = PiecesOf({{2, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {9, 1}});
  const std::string text("Kassendifferenz Zählung 1"_cp);
  LogWithCounts m;
  m.Save(CountedMay());
  m.Add(CountOn(*m.disk, 3, pieces, text));
  EXPECT_EQ(Verify(m), 0);
  EXPECT_EQ(out.str(), "MAI94.SAL: in Ordnung\nKette: " + m.tail.lastHash.substr(0, 16) + "\n");

  // The same count with a Soll the month never had, and its booking made to fit it.
  LogWithCounts tampered;
  tampered.Save(CountedMay());
  CountInLog c = CountOn(*tampered.disk, 3, pieces, text);
  c.record.cashCount.bookBalance = 13750;
  c.booking->amount = 0;
  tampered.Add(c);
  EXPECT_EQ(Verify(tampered), 1);
  EXPECT_EQ(out.str(),
            "MAI94.SAL: 1 Befund\n"
            "MAI94.SAL: Eintrag 6: Kassensturz: Soll 137.50 ist nicht der Bestand "
            "nach Buchung 2 (richtig: 138.00)\n"
            "Kette: " +
                tampered.tail.lastHash.substr(0, 16) + "\n");
  EXPECT_EQ(err.str(), "");
}

}  // namespace
