// The host-file primitives under the DOS file world: reading a plain file without waiting and
// within its bound, following links, keeping a backup, putting a finished file in place, and the
// program's error number for an errno. Every function returns 0 or the error number.
#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/error_numbers.h"

namespace host_files {

// What a folder, pipe, device or socket in place of a file gets: DOS answers an open of a
// device or folder as a file with its access error, and the program must never wait on a pipe or
// device. A file too large to be anything the program wrote gets the same answer: it is no file
// the program can use, and keeping part of it would be worse than keeping none.
constexpr int ERR_NOT_A_PLAIN_FILE = ERR_ACCESS;
// The most a file read by the program may hold.
constexpr std::size_t MAX_READ_BYTES = std::size_t{4} << 20;

// The program's error number for an errno; a missing entry is a missing path (76) when
// missingMeansPath, else a missing file (53).
int ErrorNumberOf(int err, bool missingMeansPath = false);
// Where a file lies: its device and inode, the same under every name it has (a link, a hard
// link, another case of a name).
struct Identity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  auto operator<=>(const Identity&) const = default;
};

// Reads a whole plain file without ever waiting on it, at most MAX_READ_BYTES; data is empty
// on failure. identity, when given, gets that of the file read.
int ReadPlainFile(const std::filesystem::path& path, std::string& data,
                  Identity* identity = nullptr);
// The same for a file open without waiting (O_NONBLOCK), read from where it stands: anything
// but a plain file within the bound gets ERR_NOT_A_PLAIN_FILE.
int ReadPlainFrom(int fd, std::string& data);
// The file a host path finally names, its symbolic links followed; it need not exist. Returns
// the errno of a link that cannot be read or of a loop.
int FollowLinks(std::filesystem::path& path);
// NAME.BAK beside a file: its name without the extension, ".bak" for a name in lower case.
std::filesystem::path BackupPathOf(const std::filesystem::path& file);
// Writes all bytes to a descriptor.
int WriteAll(int fd, const char* bytes, std::size_t size);
// Keeps the content of file as backup: copied into a temporary file beside the backup, synced,
// then renamed over it, so that a failure leaves the previous backup as it was; nothing to keep
// when the file has gone.
int KeepBackup(const std::filesystem::path& file, const std::filesystem::path& backup);
// Puts the finished temporary file under its name.
int Place(const std::filesystem::path& temp, const std::filesystem::path& target);
// The same, but only while nothing has the name: 58 when something does.
int PlaceWithoutReplacing(const std::filesystem::path& temp, const std::filesystem::path& target);

// Completes a file written through fd (synced, then closed; the descriptor is gone either
// way) and keeps the file it replaces as backup (none when backup is empty).
int FinishWritten(int fd, const std::filesystem::path& target, const std::filesystem::path& backup);
// Puts a finished temporary file under its name (only while the name is free when
// keepExisting) and syncs the folder, so that the rename holds.
int PlaceFinished(const std::filesystem::path& temp, const std::filesystem::path& target,
                  bool keepExisting);

}  // namespace host_files
