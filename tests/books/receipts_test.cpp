#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "books/receipts_command.h"
#include "changelog/append_session.h"
#include "changelog/log_hash.h"
#include "files/change_log_file.h"
#include "files/receipt_files.h"
#include "ledger/month_format.h"
#include "platform/error_numbers.h"
#include "support/host_bytes.h"
#include "support/months.h"
#include "support/program_on_drive.h"

namespace {

namespace fs = std::filesystem;

Ledger May(const std::vector<EnteredBooking>& bookings) {
  return MonthOf({"Kasse", 1, "Mai", "1994", 10000}, bookings);
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A save as the program makes one: the records from the log's tail and the file on disk, the
// file placed between the changes and their "gespeichert".
void Save(const fs::path& month, const Ledger& now, bool takeOver = false) {
  AppendSession session;
  ASSERT_EQ(session.Open(month), 0);
  const std::string bytes = MonthFileBytes(now);
  std::vector<ChangeRecord> records =
      RecordsOfSave(session.Tail(), month, now, Sha256Hex(bytes), "MAI94.SAL", takeOver);
  const ChangeRecord saved = records.back();
  records.pop_back();
  ASSERT_EQ(session.Append(records), 0);
  Write(month, bytes);
  ASSERT_EQ(session.Append({saved}), 0);
}

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& e : fs::directory_iterator(folder, error))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class Receipts : public ::testing::Test {
 protected:
  void SetUp() override {
    month = drive.root / "MAI94.SAL";
    Save(month, May({{500, 2, "Einlage"}, {-120, 3, "Porto"}}));
    Save(month, May({{100, 1, "Wechselgeld"}, {500, 2, "Einlage"}, {-120, 3, "Porto"}}));
    scan = drive.root / "scan.pdf";
    Write(scan, std::string(3 << 20, 's'));  // more than one piece of the copy
  }
  Ledger Disk() const { return *ParseMonthFile(HostBytes(month)).ledger; }

  TemporaryDrive drive{"saldimora-receipts"};
  fs::path month, scan;
};

// A full disk at each step of the copy: nothing half-copied, no temporary file, no record.
TEST_F(Receipts, AFullDiskLeavesNoReceiptNoTemporaryFileAndNoRecord) {
  struct Seam : receipt_store::ReceiptFaultSeam {
    int failWriteAt = -1, failPlaceAt = -1, writes = 0, places = 0;
    int OnWrite(std::size_t) override { return writes++ == failWriteAt ? ERR_DISK_FULL : 0; }
    int OnPlace() override { return places++ == failPlaceAt ? ERR_DISK_FULL : 0; }
  };
  struct Case {
    const char* name;
    int failWriteAt, failPlaceAt;
  } cases[] = {{"the first piece", 0, -1},
               {"a later piece", 2, -1},
               {"the first file's name", -1, 0},
               {"the second file, after the first was stored", -1, 1}};
  const std::string log = HostBytes(ChangeLogPathOf(month));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seam seam;
    seam.failWriteAt = c.failWriteAt;
    seam.failPlaceAt = c.failPlaceAt;
    const LinkResult linked = LinkReceipts(month, Disk(), "2", {scan, scan}, &seam);
    EXPECT_EQ(linked.refusal,
              "Beleg ließ sich nicht speichern: der Datenträger ist voll (Fehler 61)");
    EXPECT_TRUE(Entries(ReceiptFolderOf(month)).empty());
    EXPECT_EQ(HostBytes(ChangeLogPathOf(month)), log);
  }
  const LinkResult linked = LinkReceipts(month, Disk(), "199405-001", {scan, scan});
  ASSERT_EQ(linked.refusal, "");
  EXPECT_EQ(linked.position, 2);
  EXPECT_EQ(Entries(ReceiptFolderOf(month)),
            (std::vector<std::string>{"199405-001-2.pdf", "199405-001.pdf"}));
}

// Linking adds evidence to a locked month; the month stays locked for the save, the editor's
// question and --lock, which read the log's end.
TEST_F(Receipts, ALockedMonthTakesReceiptsAndStaysLockedAtTheEndOfItsLog) {
  ChangeRecord lock;
  lock.kind = RecordKind::Locked;
  lock.fileName = "MAI94.SAL";
  lock.sha256 = Sha256Hex(HostBytes(month));
  ASSERT_EQ(AppendToLog(month, {lock}), 0);
  ASSERT_EQ(LinkReceipts(month, Disk(), "1", {scan}).refusal, "");
  ASSERT_EQ(LinkReceipts(month, Disk(), "3", {scan}).refusal, "");
  EXPECT_NE(HostBytes(ChangeLogPathOf(month)).rfind("\"art\":\"beleg\""), std::string::npos);
  std::string lockedHash;
  EXPECT_EQ(LockStateOfLog(month, &lockedHash, LockRead::Tail), LockState::Locked);
  EXPECT_EQ(lockedHash, lock.sha256);
  EXPECT_TRUE(IsLockedMonth(month));
  AppendSession session;
  ASSERT_EQ(session.Open(month), 0);
  EXPECT_TRUE(session.Tail().locked);
  LogFileLines lines;
  ASSERT_EQ(lines.Open(ChangeLogPathOf(month)), 0);
  const MonthAudit audit = AuditMonthLines("MAI94.SAL", Disk(), lock.sha256, &lines, {});
  EXPECT_TRUE(audit.locked);
  EXPECT_TRUE(audit.findings.empty());
  EXPECT_EQ(audit.linkedReceipts.size(), 2u);
}

// A file changed outside is taken over by the next save: the bookings it shares with the
// log's last state at either end keep their numbers, and the log still verifies.
TEST_F(Receipts, ASaveOverAFileChangedOutsideKeepsTheNumbersOfWhatStayed) {
  for (const bool takeOver : {false, true}) {
    SCOPED_TRACE(takeOver ? "another copy's save taken over" : "a change from outside");
    const Ledger outside = May({{100, 1, "Wechselgeld"}, {700, 2, "Einlage"}, {-120, 3, "Porto"}});
    Write(month, MonthFileBytes(outside));
    Save(month, outside, takeOver);
    const MonthReceipts receipts = ReceiptsOfMonthFile(month, Disk());
    ASSERT_TRUE(receipts.log);
    const std::vector<std::string>& numbers = receipts.log->book.numbers;
    EXPECT_EQ(numbers[0], "199405-003");
    EXPECT_EQ(numbers[2], "199405-002");
    EXPECT_NE(numbers[1], "199405-001");  // the changed booking is another one now
    LogFileLines lines;
    ASSERT_EQ(lines.Open(ChangeLogPathOf(month)), 0);
    for (const AuditFinding& f :
         AuditMonthLines("MAI94.SAL", Disk(), Sha256Hex(HostBytes(month)), &lines, {}).findings)
      EXPECT_EQ(f.text.find("Beleg"), std::string::npos) << f.text;
    Save(month, May({{100, 1, "Wechselgeld"}, {500, 2, "Einlage"}, {-120, 3, "Porto"}}));
  }
}

}  // namespace
