// The handle of a written file waiting to take its name (DosFiles::Finish).
#include <unistd.h>

#include <utility>

#include "platform/dos/dos_files.h"
#include "platform/dos/save_journal.h"
#include "platform/process/temporary_files.h"

DosFiles::Finished::Finished(std::filesystem::path temp, int slot, std::filesystem::path target,
                             bool keepExisting)
    : temp_(std::move(temp)),
      target_(std::move(target)),
      slot_(slot),
      keepExisting_(keepExisting) {}

DosFiles::Finished& DosFiles::Finished::operator=(Finished&& other) noexcept {
  if (this == &other) return *this;
  Drop();
  temp_ = std::exchange(other.temp_, {});
  target_ = std::move(other.target_);
  slot_ = std::exchange(other.slot_, -1);
  keepExisting_ = other.keepExisting_;
  return *this;
}

void DosFiles::Finished::Drop() {
  // Until it is placed the temporary file is the only copy of the new content: gone with it.
  if (!temp_.empty() && ::unlink(temp_.c_str()) == 0) save_journal::Forget(temp_);
  temp_.clear();
  temporary_files::Unregister(std::exchange(slot_, -1));
}
