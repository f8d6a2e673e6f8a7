#include "books/file_arguments.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// A rough test whether a host name may be its own DOS name (an 8.3 ASCII name without blanks);
// the lookup that follows decides.
bool MayBeItsOwnDosName(std::string_view name) {
  if (name.empty() || name.front() == '.' || name.size() > 12) return false;
  auto dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (ext.find('.') != std::string_view::npos) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    auto b = static_cast<unsigned char>(c);
    return b <= ' ' || b >= 0x7F;
  });
}

bool SameFile(const std::optional<fs::path>& candidate, const fs::path& file) {
  std::error_code ec;
  return candidate && fs::equivalent(*candidate, file, ec) && !ec;
}

// The visible host names of a folder in the order the drive numbers its aliases.
std::vector<std::string> SortedHostNames(const fs::path& folder, std::error_code& ec) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::string host = entry.path().filename().string();
    if (!host.empty() && host.front() != '.') names.push_back(std::move(host));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The DOS name of a host file in the current directory of the current drive (the folder that
// holds it), or empty when the drive does not show it.
std::string DosNameOfHostFile(DosFiles& files, const fs::path& file) {
  const std::string name = file.filename().string();
  // Most names are their own DOS name: one look at the name (a listing only when it is not
  // written in capitals).
  if (MayBeItsOwnDosName(name)) {
    std::string guess = UpperAscii(name);
    if (SameFile(files.HostPathOf(guess), file)) return guess;
  }
  // An alias: the drive numbers aliases over the host names in sorted order, so the place of
  // the host name among the visible entries is the place of its DOS name in one listing.
  std::error_code ec;
  std::vector<std::string> hostNames = SortedHostNames(file.parent_path(), ec);
  std::vector<DirEntry> entries = files.FindEntries("*.*");
  auto at = std::lower_bound(hostNames.begin(), hostNames.end(), name);
  if (!ec && hostNames.size() == entries.size() && at != hostNames.end() && *at == name) {
    return entries[static_cast<std::size_t>(at - hostNames.begin())].name;
  }
  // The folder changed between the two readings: ask for each entry.
  for (const DirEntry& entry : entries) {
    if (entry.attr & ATTR_DIRECTORY) continue;
    if (SameFile(files.HostPathOf(entry.name), file)) return entry.name;
  }
  return {};
}

// Refuses what is not a plain file; empty when the file may be opened.
std::string KindRefusal(const fs::path& path) {
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  if (ec) return {};  // the open reports it
  if (fs::is_directory(status)) return "ist ein Verzeichnis";
  if (fs::exists(status) && !fs::is_regular_file(status)) return "ist keine gewöhnliche Datei";
  return {};
}

OpenedFile Open(FileAccess io, const std::string& dosPath) {
  io.fileErrorFlag = 0;
  int file = io.files.OpenForReading(dosPath);
  if (file != 0 && io.fileErrorFlag == 0) return {file, {}};
  if (file != 0) io.files.Close(file);
  return {0, FileErrorReason(io.fileErrorFlag)};
}

}  // namespace

OpenedFile OpenFileArgument(FileAccess io, const fs::path& startDirectory,
                            std::string_view argument) {
  if (argument.empty()) return {0, "leerer Dateiname"};
  std::error_code ec;
  const fs::path hostPath{std::string(argument)};
  if (fs::exists(hostPath, ec)) {
    if (std::string refusal = KindRefusal(hostPath); !refusal.empty()) return {0, refusal};
    fs::path absolute = fs::absolute(hostPath, ec);
    if (ec) return {0, "nicht lesbar"};
    if (!io.files.StartIn(absolute.parent_path())) {
      return {0, "liegt auf keinem Laufwerk (siehe --drive)"};
    }
    OpenedFile opened{0, "ist auf dem Laufwerk nicht sichtbar"};
    if (std::string dos = DosNameOfHostFile(io.files, absolute); !dos.empty()) {
      opened = Open(io, dos);
    }
    io.files.StartIn(startDirectory);
    return opened;
  }
  // DOS paths never hold "/": this one names a host file that is not there.
  if (argument.find('/') != std::string_view::npos) return {0, "nicht gefunden"};
  // A DOS path, relative to the current directory of its drive.
  if (auto host = io.files.HostPathOf(argument)) {
    if (std::string refusal = KindRefusal(*host); !refusal.empty()) return {0, refusal};
  }
  return Open(io, std::string(argument));
}

std::string FileErrorReason(int number) {
  switch (number) {
    case 53:
      return "nicht gefunden";
    case 57:
      return "Ein-/Ausgabefehler beim Lesen";
    case 64:
      return "nicht gefunden (kein gültiger DOS-Name)";
    case 67:
      return "zu viele offene Dateien";
    case 68:
      return "Laufwerk nicht zugeordnet (siehe --drive)";
    case 71:
      return "Laufwerk nicht bereit (sein Verzeichnis fehlt)";
    case 75:
      return "Zugriff verweigert";
    case 76:
      return "Pfad nicht gefunden";
    default:
      return "nicht lesbar (Fehler " + std::to_string(number) + ")";
  }
}
