#include "books/file_arguments.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "platform/cp437.h"
#include "platform/error_numbers.h"
#include "platform/locale_text.h"

namespace fs = std::filesystem;

namespace {

// Refuses what is not a plain file, and one larger than any month file the program reads (the
// open would only say that access is refused); empty when the file may be opened.
std::string KindRefusal(const fs::path& path) {
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  if (ec) return {};  // the open reports it
  if (fs::is_directory(status)) return "ist ein Verzeichnis";
  if (fs::exists(status) && !fs::is_regular_file(status)) return "ist keine gewöhnliche Datei";
  const std::uintmax_t size = fs::file_size(path, ec);
  if (!ec && size > DosFiles::MAX_READ_BYTES) {
    return "Datei zu groß (mehr als " + std::to_string(DosFiles::MAX_READ_BYTES >> 20) + " MiB)";
  }
  return {};
}

using Opened = FileResult<OpenedFile, std::string>;

Opened Refused(std::string reason) {
  return Opened::Failed(std::move(reason));
}

Opened Open(DosFiles& files, const std::string& dosPath) {
  FileErrorsKept errors(files);
  DosFile file = DosFile::ForReading(files, dosPath, DosFiles::ReadAs::Bytes);
  if (errors.first != 0) return Refused(FileErrorReason(errors.first));
  return OpenedFile{std::move(file), {}};
}

// A host file is opened by its host path: naming it in DOS terms would read its folder for an
// alias, and a file named twice is told by where it lies, not by its name.
Opened OpenHost(DosFiles& files, const fs::path& hostFile) {
  FileErrorsKept errors(files);
  DosFile file = DosFile::ForReadingHost(files, hostFile, DosFiles::ReadAs::Bytes);
  if (errors.first != 0) return Refused(FileErrorReason(errors.first));
  return OpenedFile{std::move(file), hostFile};
}

// A name typed in UTF-8 in code page 437, or nullopt when it is no UTF-8 or holds a character
// that code page 437 lacks.
std::optional<std::string> Cp437Name(std::string_view utf8) {
  std::string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const std::size_t at = i;
    const char32_t cp = cp437::DecodeUtf8(utf8, i);
    if (cp == 0xFFFD && utf8.substr(at, 3) != "\xEF\xBF\xBD") return std::nullopt;
    const int byte = cp < 0x80 ? static_cast<int>(cp) : cp437::FromUnicode(cp);
    if (byte <= 0) return std::nullopt;
    out += static_cast<char>(byte);
  }
  return out;
}

}  // namespace

Opened OpenFileArgument(DosFiles& files, const fs::path& startDirectory,
                        std::string_view argument) {
  if (argument.empty()) return Refused("leerer Dateiname");
  std::error_code ec;
  const fs::path hostPath{std::string(argument)};
  if (fs::exists(hostPath, ec)) {
    if (std::string refusal = KindRefusal(hostPath); !refusal.empty()) return Refused(refusal);
    fs::path absolute = fs::absolute(hostPath, ec);
    if (ec) return Refused("nicht lesbar");
    const bool onADrive = files.StartIn(absolute.parent_path());
    files.StartIn(startDirectory);
    if (!onADrive) return Refused("liegt auf keinem Laufwerk (siehe --drive)");
    // A dot-file is hidden on its drive.
    const std::string name = absolute.lexically_normal().filename().string();
    if (name.empty() || name.front() == '.') return Refused("ist auf dem Laufwerk nicht sichtbar");
    return OpenHost(files, absolute);
  }
  // DOS paths never hold "/": this one names a host file that is not there.
  if (argument.find('/') != std::string_view::npos) return Refused("nicht gefunden");
  // Typed in the locale's character set (UTF-8 without one), looked up in code page 437.
  const std::optional<std::string> typed = LocaleTextToUtf8(argument);
  const std::optional<std::string> dosPath = typed ? Cp437Name(*typed) : std::nullopt;
  if (!dosPath) {
    return Refused(
        "lässt sich nicht in Codepage 437 umwandeln (Namen gelten als UTF-8 oder im Zeichensatz "
        "der Locale)");
  }
  // A DOS path, relative to the current directory of its drive.
  std::optional<fs::path> host = files.HostPathOf(*dosPath);
  if (host) {
    if (std::string refusal = KindRefusal(*host); !refusal.empty()) return Refused(refusal);
  }
  Opened opened = Open(files, *dosPath);
  if (opened.ok() && host) opened->host = *host;
  return opened;
}

std::string FileErrorReason(int number) {
  switch (number) {
    case ERR_FILE_NOT_FOUND:
      return "nicht gefunden";
    case ERR_DEVICE_IO:
      return "Ein-/Ausgabefehler beim Lesen";
    case ERR_BAD_NAME:
      return "nicht gefunden (kein gültiger DOS-Name)";
    case ERR_TOO_MANY_FILES:
      return "zu viele offene Dateien";
    case ERR_NO_DRIVE:
      return "Laufwerk nicht zugeordnet (siehe --drive)";
    case ERR_NOT_READY:
      return "Laufwerk nicht bereit (sein Verzeichnis fehlt)";
    case ERR_ACCESS:
      return "Zugriff verweigert";
    case ERR_PATH_NOT_FOUND:
      return "Pfad nicht gefunden";
    default:
      return "nicht lesbar (Fehler " + std::to_string(number) + ")";
  }
}
