// The audit of a log's cash counts: each `kassensturz` record against the month the records
// before it leave, and the booking of its difference that follows it.
#pragma once

#include <optional>
#include <vector>

#include "changelog/audit.h"
#include "changelog/change_log_records.h"
#include "changelog/replay.h"

class CashCountAudit {
 public:
  // Record `number`, seen before the replay applies it (replay holds the month before it).
  // A count is held against that month: its pieces add up to Ist, its position is the last
  // booking on or before its day, Soll is the balance there, the month is neither locked nor
  // gone. The next record that changes the month after a count, when it books a text that
  // begins with "Kassendifferenz" or "Tageseinnahme", is the count's difference: Ist - Soll
  // right after the counted bookings, and daily takings only for a surplus. Each mismatch is
  // a finding of the log with the record's number.
  void Check(int number, const ChangeRecord& record, const LogReplay& replay,
             std::vector<AuditFinding>& findings);

 private:
  struct Count {
    int number = 0;
    CashCountRecord record;
    int position = 0;
  };
  void CheckCount(int number, const ChangeRecord& record, const LogReplay& replay,
                  std::vector<AuditFinding>& findings);
  // The count the next change of the month may book the difference of.
  std::optional<Count> last_;
};
