/*
 * Builds DOS names from typed text, and host paths beside a month file, by editing the strings
 * alone without looking at the disk.
 */
#include "platform/dos/dos_paths.h"

std::string WithExtension(const std::string& name, int cutWithin, const std::string& extension) {
  const size_t dot = name.find('.');
  // A dot at or past cutWithin stays in the name: with 8, "MAI93.X" and ".SAL" give "MAI93.SAL".
  // An empty extension leaves a trailing dot.
  std::string base =
      dot != std::string::npos && dot < static_cast<size_t>(cutWithin) ? name.substr(0, dot) : name;
  if (extension.empty() || extension[0] != '.') base += '.';
  return base + extension;
}

std::string PathInDirectory(const std::string& directory, const std::string& name) {
  if (directory.empty() || directory.back() == '\\' || directory.back() == ':')
    return directory + name;
  return directory + "\\" + name;
}

std::filesystem::path ChangeLogPathOf(const std::filesystem::path& realMonthFile) {
  const std::string extension = realMonthFile.extension().string();
  bool lower = false;
  // One small letter is enough for ".log"; a month file without an extension gets ".LOG".
  for (char c : extension) lower = lower || (c >= 'a' && c <= 'z');
  std::filesystem::path log = realMonthFile;
  log.replace_extension(lower ? ".log" : ".LOG");
  return log;
}

std::filesystem::path AccountChainPathOf(const std::filesystem::path& realMonthFile) {
  return realMonthFile.parent_path() / "KASSE.KETTE";
}

std::filesystem::path ReceiptFolderOf(const std::filesystem::path& realMonthFile) {
  return realMonthFile.parent_path() / "BELEGE";
}
