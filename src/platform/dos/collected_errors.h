// Where an operation needs the error number itself and no number may end the program (the
// rescue file, written while the program ends): the error handler of DosFiles is replaced
// while this lives, and each number reported is kept in last.
#pragma once

#include <utility>

#include "platform/dos/dos_files.h"

class CollectedErrors {
 public:
  explicit CollectedErrors(DosFiles& files) : files_(files) {
    previous_ = files_.SetErrorHandler([this](int number) { last = number; });
  }
  ~CollectedErrors() { files_.SetErrorHandler(std::move(previous_)); }
  CollectedErrors(const CollectedErrors&) = delete;
  CollectedErrors& operator=(const CollectedErrors&) = delete;

  int last = 0;  // 0 while nothing failed

 private:
  DosFiles& files_;
  DosFiles::ErrorHandler previous_;
};
