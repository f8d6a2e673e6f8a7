// An open file number of DosFiles that closes itself. A file being read is closed when the
// handle goes; a file being written is abandoned then (its old version stays) unless Commit
// put it in place first, so that leaving early, by a failed step or an exception, never places
// half a file.
#pragma once

#include <filesystem>
#include <string_view>
#include <utility>

#include "platform/dos/dos_files.h"

class DosFile {
 public:
  DosFile() = default;
  // The opens of DosFiles; a failed one gives a handle that holds no file (reported as usual).
  static DosFile ForReading(DosFiles& files, std::string_view dosPath,
                            DosFiles::ReadAs as = DosFiles::ReadAs::Text) {
    return DosFile(files, files.OpenForReading(dosPath, as), false);
  }
  static DosFile ForReadingHost(DosFiles& files, const std::filesystem::path& hostFile,
                                DosFiles::ReadAs as = DosFiles::ReadAs::Text) {
    return DosFile(files, files.OpenHostFileForReading(hostFile, as), false);
  }
  static DosFile ForWriting(DosFiles& files, std::string_view dosPath,
                            DosFiles::OldVersion old = DosFiles::OldVersion::Drop) {
    return DosFile(files, files.CreateForWriting(dosPath, old), true);
  }
  static DosFile NewForWriting(DosFiles& files, std::string_view dosPath) {
    return DosFile(files, files.CreateNewForWriting(dosPath), true);
  }

  DosFile(DosFile&& other) noexcept
      : files_(other.files_), number_(std::exchange(other.number_, 0)), writing_(other.writing_) {}
  DosFile& operator=(DosFile&& other) noexcept {
    if (this != &other) {
      Close();
      files_ = other.files_;
      number_ = std::exchange(other.number_, 0);
      writing_ = other.writing_;
    }
    return *this;
  }
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  ~DosFile() { Close(); }

  // The file number for the reads and writes of DosFiles; 0 when none is held.
  int number() const { return number_; }
  explicit operator bool() const { return number_ != 0; }

  // DosFiles::Close: a file being written takes its name only now. The handle holds no file
  // afterwards, whatever the outcome.
  bool Commit() {
    if (number_ == 0) return false;
    return files_->Close(std::exchange(number_, 0));
  }

  // What the end of the scope does, now: a file being read is closed, one being written is
  // abandoned.
  void Close() {
    if (number_ == 0) return;
    const int number = std::exchange(number_, 0);
    if (writing_) {
      files_->Abandon(number);
    } else {
      files_->Close(number);
    }
  }

 private:
  DosFile(DosFiles& files, int number, bool writing)
      : files_(&files), number_(number), writing_(writing) {}

  DosFiles* files_ = nullptr;
  int number_ = 0;
  bool writing_ = false;
};
