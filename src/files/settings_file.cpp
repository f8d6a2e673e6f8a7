/*
 * Reads a whole settings file into memory, first checking by its status and size that it is there,
 * regular and small enough, and gives each failure its own problem value.
 */
#include "files/settings_file.h"

#include "platform/dos/host_files.h"

FileResult<std::string, SettingsFileProblem> ReadSettingsFile(const std::filesystem::path& path,
                                                              std::uintmax_t maxBytes) {
  using Result = FileResult<std::string, SettingsFileProblem>;
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) return Result::Failed(SettingsFileProblem::Missing);
  if (!std::filesystem::is_regular_file(status)) {
    return Result::Failed(SettingsFileProblem::NotAFile);
  }
  // A failed measurement also ends as TooLarge, through ec; a file of exactly maxBytes passes.
  if (std::filesystem::file_size(path, ec) > maxBytes || ec) {
    return Result::Failed(SettingsFileProblem::TooLarge);
  }
  std::string bytes;
  if (host_files::ReadPlainFile(path, bytes) != 0) {
    return Result::Failed(SettingsFileProblem::Unreadable);
  }
  // Grown since it was measured: still no settings file.
  if (bytes.size() > maxBytes) return Result::Failed(SettingsFileProblem::TooLarge);
  return bytes;
}
