/*
 * Reads receipt files whole within a size bound and stores copies in a folder under names that
 * nothing else holds. A copy is first written under a temporary name noted in the folder's
 * journal, and takes its own name once it is complete, synced and read-only. A run killed on the
 * way therefore leaves a listed file, which a later pass over the journal can find and remove.
 */
#include "platform/dos/receipt_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos/host_files.h"
#include "platform/dos/leftover_files.h"
#include "platform/dos/save_journal.h"
#include "platform/process/temporary_files.h"

namespace fs = std::filesystem;

namespace receipt_store {

int ReadReceipt(const fs::path& path, std::string& bytes, Refusal& refusal) {
  bytes.clear();
  refusal = Refusal::None;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // O_NOFOLLOW answers a link at the path with ELOOP.
    if (errno == ELOOP) {
      refusal = Refusal::NotAPlainFile;
      return ERR_ACCESS;
    }
    return host_files::ErrorNumberOf(errno);
  }
  // Type and size are asked of the open descriptor, so they belong to the very file read below,
  // even if the path is renamed meanwhile.
  struct stat st {};
  int failure = 0;
  if (::fstat(fd, &st) != 0) {
    failure = host_files::ErrorNumberOf(errno);
  } else if (!S_ISREG(st.st_mode)) {
    refusal = Refusal::NotAPlainFile;
    failure = ERR_ACCESS;
  } else if (static_cast<std::uint64_t>(st.st_size) > MAX_RECEIPT_BYTES) {
    refusal = Refusal::TooLarge;
    failure = ERR_ACCESS;
  }
  if (!failure) {
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t at = 0;
    while (!failure) {
      // A full buffer does not prove the end of the file, only a read of 0 does: 100 bytes are
      // read, the buffer grows to 65636, the next read gives 0 and the size is cut back to 100.
      if (at == bytes.size()) bytes.resize(at + 65536);  // grown while it is read
      const ssize_t n = ::read(fd, bytes.data() + at, bytes.size() - at);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failure = host_files::ErrorNumberOf(errno);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
      if (at > MAX_RECEIPT_BYTES) {
        refusal = Refusal::TooLarge;
        failure = ERR_ACCESS;
      }
    }
    bytes.resize(failure ? 0 : at);
  }
  ::close(fd);
  return failure;
}

int PrepareFolder(const fs::path& folder, bool& notAFolder) {
  notAFolder = false;
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) {
    if (errno != ENOENT) return host_files::ErrorNumberOf(errno, true);
    // Another process may make the folder between the two calls, so EEXIST is no failure; the
    // second lstat judges what now has the name. Only the last folder is made: a missing parent
    // gives 76.
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
      return host_files::ErrorNumberOf(errno, true);
    if (::lstat(folder.c_str(), &st) != 0) return host_files::ErrorNumberOf(errno, true);
  }
  if (!S_ISDIR(st.st_mode)) {
    notAFolder = true;
    return ERR_ACCESS;
  }
  return 0;
}

int Store(const fs::path& folder, const std::string& name, std::string_view bytes,
          ReceiptFaultSeam* seam) {
  // The template of a copy that stands for nothing to rescue: a leftover is only removed.
  std::string temp = (folder / leftover_files::BACKUP_COPY_TEMPLATE).string();
  int slot = -1;
  const int fd = temporary_files::Create(temp, O_CLOEXEC, slot);
  if (fd < 0) return host_files::ErrorNumberOf(errno, true);
  save_journal::Note(temp, slot);
  constexpr std::size_t PIECE = 1 << 20;
  int failure = 0;
  // With 2.5 MiB the pieces start at 0, 1048576 and 2097152, the last one 524288 bytes long. Empty
  // bytes skip the loop and still give an empty file.
  for (std::size_t at = 0; at < bytes.size() && !failure; at += PIECE) {
    if (seam) failure = seam->OnWrite(at);
    if (!failure) {
      const std::size_t n = std::min(PIECE, bytes.size() - at);
      failure = host_files::WriteAll(fd, bytes.data() + at, n);
    }
  }
  if (!failure && ::fsync(fd) != 0) failure = host_files::ErrorNumberOf(errno);
  if (!failure && ::fchmod(fd, 0444) != 0) failure = host_files::ErrorNumberOf(errno);
  if (::close(fd) != 0 && !failure) failure = host_files::ErrorNumberOf(errno);
  if (!failure && seam) failure = seam->OnPlace();
  if (!failure) failure = host_files::PlaceFinished(temp, folder / name, true);
  if (failure) ::unlink(temp.c_str());
  // Forgotten only after the rename or unlink: a run killed earlier still has the file listed.
  save_journal::Forget(temp);
  temporary_files::Unregister(slot);
  return failure;
}

bool Taken(const fs::path& folder, const std::string& name) {
  struct stat st {};
  // Any error but ENOENT counts as taken, since the name is then not known to be free.
  return ::lstat((folder / name).c_str(), &st) == 0 || errno != ENOENT;
}

int Remove(const fs::path& folder, const std::string& name) {
  return ::unlink((folder / name).c_str()) == 0 ? 0 : host_files::ErrorNumberOf(errno);
}

void RemoveLeftovers(const fs::path& folder) {
  for (const leftover_files::Leftover& left : leftover_files::Find(folder))
    leftover_files::Remove(folder, left.name);
}

int ReadStored(const fs::path& folder, const std::string& name, std::string& bytes,
               Refusal& refusal) {
  return ReadReceipt(folder / name, bytes, refusal);
}

}  // namespace receipt_store
