#include "changelog/append_session.h"

#include <algorithm>

#include "changelog/account_chain.h"
#include "platform/clock.h"
#include "platform/dos/dos_paths.h"
#include "platform/error_numbers.h"

int ReadTail(host_files::LogFile& log, LogTail& tail, std::uint64_t* bytesRead) {
  // Most records are short; a whole month in one line is some 100 KiB.
  constexpr std::size_t FIRST_READ = 4096;
  const std::uint64_t size = log.Size();
  std::size_t want = FIRST_READ;
  std::uint64_t read = 0;
  std::string end;
  for (;;) {
    const std::uint64_t from = size > want ? size - want : 0;
    if (int e = log.ReadAt(from, static_cast<std::size_t>(size - from), end)) return e;
    read += end.size();
    if (end.size() != size - from) return ERR_DEVICE_IO;  // cut back by someone else meanwhile
    if (std::optional<LogTail> found = TailOfLogEnd(end, from == 0)) {
      tail = std::move(*found);
      if (bytesRead) *bytesRead = read;
      return 0;
    }
    want *= 4;
  }
}

int AppendSession::Open(const std::filesystem::path& realMonthFile, host_files::LogFaultSeam* seam,
                        bool create) {
  return OpenLog(ChangeLogPathOf(realMonthFile), seam, create);
}

int AppendSession::ReadAll(std::string& out) {
  if (!file_.IsOpen()) return ERR_BAD_FILE_NUMBER;
  const std::uint64_t size = file_.Size();
  if (int e = file_.ReadAt(0, static_cast<std::size_t>(size), out)) return e;
  return out.size() == size ? 0 : ERR_DEVICE_IO;
}

int AppendSession::OpenLog(const std::filesystem::path& logPath, host_files::LogFaultSeam* seam,
                           bool create) {
  bytesRead_ = 0;
  int failure = file_.OpenLocked(logPath, create, seam);
  if (!failure) failure = ReadTail(file_, tail_, &bytesRead_);
  if (failure) file_.Release();
  sizeBefore_ = file_.Size();
  before_ = tail_;
  return failure;
}

int AppendSession::Append(const std::vector<ChangeRecord>& records) {
  if (!file_.IsOpen()) return ERR_BAD_FILE_NUMBER;
  LogTail after = tail_;
  const std::string lines = ChainedLines(after, records, LocalTimestamp(), LoginName());
  sizeBefore_ = file_.Size();
  before_ = tail_;
  if (int e = file_.Append(lines)) return e;
  tail_ = std::move(after);
  return 0;
}

int AppendSession::TakeBack() {
  if (!file_.IsOpen()) return ERR_BAD_FILE_NUMBER;
  if (int e = file_.CutBack(sizeBefore_)) return e;
  tail_ = before_;
  return 0;
}

int AppendSession::DropCutLine() {
  if (!file_.IsOpen()) return ERR_BAD_FILE_NUMBER;
  if (tail_.endsInLine || tail_.locked || !tail_.readable) return 0;
  if (int e = file_.CutBack(file_.Size() - tail_.cutLength)) return e;
  LogTail tail;
  if (int e = ReadTail(file_, tail)) return e;
  tail_ = std::move(tail);
  tail_.lineDropped = true;
  sizeBefore_ = file_.Size();
  before_ = tail_;
  return 0;
}

bool PlaceWithRecords(DosFiles& files, DosFiles::Finished& finished, const RecordsAfter& records,
                      host_files::LogFaultSeam* seam, std::uint64_t* tailBytes,
                      const AccountPart* account) {
  AppendSession session;
  int failure = session.Open(finished.RealTarget(), seam);
  if (tailBytes) *tailBytes = session.BytesRead();
  if (!failure && (session.Tail().locked || !session.Tail().readable)) failure = ERR_ACCESS;
  if (!failure) failure = session.DropCutLine();
  AccountChainSession chain;
  if (!failure && account) failure = chain.Open(finished.RealTarget(), seam);
  // A month whose lock the chain knows stays locked with its log gone or begun anew.
  if (!failure && chain.MonthLocked()) failure = ERR_ACCESS;
  std::vector<ChangeRecord> all;
  if (!failure) {
    all = records(session.Tail());
    // The caller found under the lock that the save must not go on (the month changed).
    if (all.empty()) failure = ERR_ACCESS;
  }
  std::vector<ChangeRecord> last;
  if (!all.empty() && all.back().kind == RecordKind::Saved) {
    last.push_back(std::move(all.back()));
    all.pop_back();
  }
  const std::string headBefore = session.Tail().lastHash;
  if (!failure && !all.empty()) failure = session.Append(all);
  if (!failure && account) {
    // The month's log first: a crash between the two leaves a log the chain does not know
    // yet, which the next append takes over into the chain; never a chain entry whose head
    // no log holds.
    failure = chain.Record(all, headBefore, session.Tail().lastHash, account->previousMonthHead);
    if (failure && !all.empty()) session.TakeBack();
  }
  if (failure) {
    files.Abandon(finished, failure);
    return false;
  }
  if (!files.Place(finished)) {
    // The file did not take its name: its records go too.
    chain.TakeBack();
    session.TakeBack();
    return false;
  }
  if (last.empty()) return true;
  if (int e = session.Append(last)) {
    files.Abandon(finished, e);
    return false;
  }
  return true;
}
