/*
 * Checks that a DosFile owns its file number for as long as it lives. A writing handle puts its
 * file in place at Commit and abandons it when destroyed without one; a reading handle closes its
 * file when destroyed. Moving passes the number on and leaves the source empty. The error numbers
 * the fixture collects show a number closed twice or used after its release.
 */
#include "platform/dos/dos_file.h"

#include <gmock/gmock.h>

#include <stdexcept>

#include "dos_files_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class DosFileTest : public DosFilesTest {
 protected:
  void SetUp() override { Host("c/KASSE.SAL", "alt\r\n"); }
};

TEST_F(DosFileTest, AFileBeingWrittenThatIsNotCommittedLeavesTheOldOne) {
  const bool throws[] = {false, true};
  for (bool thrown : throws) {
    // Kept outside the try block, because the handle is gone by the time the number is tested.
    int number = 0;
    try {
      DosFile w = DosFile::ForWriting(Files(), "KASSE.SAL", DosFiles::OldVersion::KeepAsBak);
      ASSERT_TRUE(w);
      number = w.number();
      Files().Write(w.number(), "halb");
      // Unwinding destroys the handle just as leaving the block does, so both passes must end
      // alike.
      if (thrown) throw std::runtime_error("mitten im Schreiben");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(HostText("c/KASSE.SAL"), "alt\r\n") << thrown;
    EXPECT_THAT(HostNames("c"), ElementsAre("KASSE.SAL")) << thrown;  // no temporary, no .BAK
    EXPECT_FALSE(Files().Close(number)) << thrown;                    // the number is free
    EXPECT_THAT(errors, ElementsAre(52)) << thrown;
    errors.clear();
  }
}

TEST_F(DosFileTest, CommitPlacesTheFileAndTheHandleLetsGoOfItsNumber) {
  DosFile w = DosFile::ForWriting(Files(), "KASSE.SAL");
  ASSERT_TRUE(w);
  Files().Write(w.number(), "neu\r\n");
  EXPECT_TRUE(w.Commit());
  EXPECT_FALSE(w);
  EXPECT_FALSE(w.Commit());
  EXPECT_EQ(HostText("c/KASSE.SAL"), "neu\r\n");
  // The number is free again and taken by the next file; the spent handle must not close it.
  DosFile next = DosFile::ForWriting(Files(), "NEU.SAL");
  ASSERT_TRUE(next);
  { DosFile spent = std::move(w); }
  // Had the spent handle closed the number, this write would report an error and the list at the
  // end would not be empty.
  Files().Write(next.number(), "x");
  EXPECT_TRUE(next.Commit());
  EXPECT_EQ(HostText("c/NEU.SAL"), "x");
  EXPECT_THAT(errors, IsEmpty());
}

TEST_F(DosFileTest, AReadHandleClosesOnceAndAMovedOneNotAtAll) {
  int number = 0;
  {
    DosFile r = DosFile::ForReading(Files(), "KASSE.SAL");
    ASSERT_TRUE(r);
    number = r.number();
    DosFile moved = std::move(r);
    EXPECT_FALSE(r);
    EXPECT_EQ(moved.number(), number);
    std::string line;
    EXPECT_TRUE(Files().ReadLine(moved.number(), line));
    EXPECT_EQ(line, "alt");
  }
  // Both handles are destroyed by now; a second close would have reported 52.
  EXPECT_THAT(errors, IsEmpty());
  std::string line;
  EXPECT_FALSE(Files().ReadLine(number, line));
  EXPECT_THAT(errors, ElementsAre(52));
}

TEST_F(DosFileTest, AFailedOpenHoldsNoFile) {
  DosFile r = DosFile::ForReading(Files(), "FEHLT.SAL");
  EXPECT_FALSE(r);
  EXPECT_EQ(r.number(), 0);
  Host("c/DA.SAL", "");
  // Unlike ForWriting, this refuses a name that already exists, with error 58.
  DosFile w = DosFile::NewForWriting(Files(), "DA.SAL");
  EXPECT_FALSE(w);
  EXPECT_THAT(errors, ElementsAre(53, 58));
}

}  // namespace
