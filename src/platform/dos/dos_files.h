// The DOS file world on a Linux machine: drives A: to G: map to host folders, each with its own
// current directory; names are 8.3 and upper case, host names that do not fit appear as stable
// ~N aliases; every DOS path resolves case-insensitively to its host entry.
//
// Every failing operation reports the program's error number to the error handler (52 to 76
// are recoverable file errors) and has no effect: a failed read leaves its target unchanged, a
// failed open leaves no file open.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos/host_files.h"

constexpr int ATTR_DIRECTORY = 16;

struct DirEntry {
  std::string name;       // DOS name, "MAI93.SAL", "DATEN", "LANGER~1.TXT"
  std::uint8_t attr = 0;  // exactly 16 for a directory, 0 for a file
};

// Host folder of each drive letter A..G; unset drives are not mapped.
struct DriveMap {
  std::array<std::optional<std::filesystem::path>, 7> roots;
  std::optional<std::filesystem::path>& operator[](char letter) {
    return roots[static_cast<std::size_t>(letter - 'A')];
  }
  const std::optional<std::filesystem::path>& operator[](char letter) const {
    return roots[static_cast<std::size_t>(letter - 'A')];
  }
  // The drive whose folder holds a canonical host path most closely, with the host names from
  // its folder down to the path; false when no drive holds it.
  bool Locate(const std::filesystem::path& target, char& drive,
              std::vector<std::string>& dirs) const;
};

// Where tests make file operations fail. Each hook is asked as its operation begins (OnClose
// only for a file being written that has not failed yet) and returns 0 to let it run, or the
// error number it fails with: reported like a real failure, and the operation has no effect.
class FileFaultSeam {
 public:
  virtual ~FileFaultSeam() = default;
  virtual int OnCreate() = 0;
  // bytes: what the write is to put out; a failing seam may shorten it to the part that goes
  // out before the failure.
  virtual int OnWrite(std::string_view& bytes) = 0;
  virtual int OnClose() = 0;
  virtual int OnDelete() = 0;
  // Asked as a finished file is to take its name (Place): a failure there is a rename that
  // failed.
  virtual int OnPlace() { return 0; }
};

class DosFiles {
 public:
  using ErrorHandler = std::function<void(int errorNumber)>;

  explicit DosFiles(DriveMap drives);
  ~DosFiles();
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

  // Receives the error number of every failure. Until one is set, errors are ignored. Returns
  // the handler it replaces.
  ErrorHandler SetErrorHandler(ErrorHandler handler);

  // Makes the drive whose folder holds the host directory most closely current, with its
  // current directory set to match. False when no drive holds it.
  bool StartIn(const std::filesystem::path& hostDirectory);

  // --- directories ---
  bool DriveMapped(char letter) const;
  char CurrentDrive() const;
  // Current directory of the current drive: "C:\" at a root, otherwise "C:\DATEN\ALT".
  std::string CurrentDirectory() const;
  bool ChangeDrive(char letter);
  // "\DATEN", "DATEN", "..", "C:\", "C:\DATEN": changes the current directory of the drive named
  // (or of the current drive); does not change the current drive.
  bool ChangeDirectory(std::string_view dosPath);
  // Find first/next over the current directory of the current drive: entries matching the
  // pattern ("*.*", "*.SAL", "*"), directories included, never "." or "..", dot-files hidden,
  // in the order the aliases are numbered (host names sorted). A folder is read afresh each time.
  std::vector<DirEntry> FindEntries(std::string_view pattern);

  // --- files ---
  // Paths are DOS paths, absolute ("C:\DATEN\MAI93.SAL") or relative to the current directory
  // of their drive. File numbers are 1 and up; 0 means the operation failed.
  //
  // Only plain files are opened. A folder, pipe, device or socket in place of a file is error
  // 75 at once, never a wait; so is a file larger than MAX_READ_BYTES, which is refused before
  // any of it is kept.
  static constexpr std::size_t MAX_READ_BYTES = host_files::MAX_READ_BYTES;
  // How the readers see an opened file. Text: nothing after a 0x1A byte, and a file with no CR
  // at all with LF as its line end. Bytes: every byte as it is on disk, for a reader that parses
  // the file whole (ReadRest) and must hash what the disk holds, as the month files do.
  enum class ReadAs { Text, Bytes };
  int OpenForReading(std::string_view dosPath, ReadAs as = ReadAs::Text);
  // A host file on one of the drives, opened as OpenForReading opens its DOS path, but found by
  // its host path alone: no folder is read to name it (for a host path given to a command). 76
  // when no drive holds it.
  int OpenHostFileForReading(const std::filesystem::path& hostFile, ReadAs as = ReadAs::Text);
  // Where a file open for reading lies, as it was opened: the same for every name of it (a link,
  // another case, an alias, a host path), so that a file named twice can be told. nullopt for a
  // number not open for reading.
  std::optional<host_files::Identity> IdentityOf(int file) const;
  // What a path names, found without opening anything: Missing also when the path does not
  // resolve (an operation on it then reports why). Reports nothing.
  enum class PathKind { Missing, PlainFile, NotPlainFile };
  PathKind KindOf(std::string_view dosPath) const;
  // What happens to the file a new version replaces.
  enum class OldVersion {
    Drop,
    // Kept as NAME.BAK beside it (NAME its name without the extension), one generation,
    // replaced with the same care as the file itself.
    KeepAsBak,
  };
  // Creates a file for writing. Its content replaces an existing file only when Close succeeds
  // (written to a temporary file in the folder of the real target, links followed, flushed,
  // synced and renamed; a link stays a link). A pipe, device or folder as target is error 75.
  // A failed Write is reported once; the file is then lost: later writes do nothing and Close
  // removes it and returns false without a second report. A failure to keep the old version
  // fails the Close likewise: the old file then stays as it was.
  int CreateForWriting(std::string_view dosPath, OldVersion old = OldVersion::Drop);
  // Like CreateForWriting, for a file that must not exist yet: 58 when it does, and Close puts
  // the file in place only while the name is still free (58 again, nothing replaced).
  int CreateNewForWriting(std::string_view dosPath);
  bool Write(int file, std::string_view bytes);
  bool Close(int file);  // Finish, then Place
  // A file written to its end, synced and its old version kept, that has not taken its name
  // yet: Place puts it there; Abandon, or the end of the handle, leaves the old file in place.
  class Finished {
   public:
    Finished() = default;
    Finished(Finished&& other) noexcept { *this = std::move(other); }
    Finished& operator=(Finished&& other) noexcept;
    ~Finished() { Drop(); }
    bool Ready() const { return !temp_.empty(); }
    // The real target's host path (links followed).
    const std::filesystem::path& RealTarget() const { return target_; }

   private:
    friend class DosFiles;
    Finished(std::filesystem::path temp, int slot, std::filesystem::path target, bool keepExisting);
    void Drop();
    std::filesystem::path temp_, target_;
    int slot_ = -1;
    bool keepExisting_ = false;
  };
  // The first step of closing a file being written; not Ready when it failed (reported, and
  // the file abandoned, as Close does).
  Finished Finish(int file);
  // Puts a finished file under its name; false when it failed (reported; old file in place).
  bool Place(Finished& finished);
  // Leaves the old file in place and reports errorNumber (none for 0).
  void Abandon(Finished& finished, int errorNumber);
  // Closes a file without placing it: a file being written is dropped and its old version
  // stays; reports nothing, also for a number that is not open.
  void Abandon(int file);
  void CloseAll();       // abandons files being written: their old versions stay
  bool AtEnd(int file);  // true at the end of what the readers see (see ReadAs)
  // A whole line: everything up to CR (the LF after it skipped) or the end; a lone LF is part
  // of the line.
  bool ReadLine(int file, std::string& line);
  // One item of a list (configuration and month header): a text item skips leading blanks,
  // is enclosed in double quotes or ends at a comma or the line end.
  bool ReadTextItem(int file, std::string& text);
  // A number item: blanks skipped, ends at a blank, comma or the line end. The value of its
  // leading decimal number (0 when it has none), not yet rounded.
  bool ReadNumberItem(int file, double& value);
  // Everything left to read of the file, as the line and item readers see it (opened as Bytes:
  // the bytes on disk); the file is then at its end.
  bool ReadRest(int file, std::string& text);
  bool Delete(std::string_view dosPath);

  // Host path a DOS path resolves to (for tools and tests); nullopt when it does not resolve.
  // Opening the path right after takes the host entries its lookup read a folder for.
  std::optional<std::filesystem::path> HostPathOf(std::string_view dosPath) const;
  // The DOS path an existing host entry is listed under ("C:\DATEN\KASSEM~1.SAL"), from the
  // drive that holds it most closely; nullopt when it does not exist or no drive holds it.
  // Lists each folder on the way at most once, and none whose entry is written in capitals
  // and fits 8.3. Opening the path it gave right after takes the host entries it found,
  // without listing their folders again.
  std::optional<std::string> DosPathOf(const std::filesystem::path& hostFile) const;
  // For a command over many files: the DOS names of a folder's entries, once listed, serve the
  // lookups that follow in that folder while it is unchanged (its device, inode, modification
  // and change times as they were), for the last few folders. Off by default: the program's
  // dialogs show a folder as it is each time.
  void ReuseListings(bool reuse);
  // Passes over host folders made so far (listings and searches for a name), for the tests
  // that keep crowded folders fast.
  int FolderReads() const;

  // Lets tests make operations fail (nullptr: none; the seam must outlive its use here).
  void SetFaultSeam(FileFaultSeam* seam);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A drive letter and the host folder it stands for.
using DriveSetting = std::pair<char, std::filesystem::path>;
// The drives of the program: those of the environment, then the --drive options over them
// (letters in either case, outside A to G ignored); C: is the host root when neither names one.
DriveMap BuildDriveMap(const std::vector<DriveSetting>& environment,
                       const std::vector<DriveSetting>& options);
