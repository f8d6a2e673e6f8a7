// What an operation of the file store gives back: its value, or what stopped it (the error
// number, 52 to 76, unless the operation names its own reasons). The caller tests the result,
// not fileErrorFlag.
#pragma once

#include <optional>
#include <utility>

#include "platform/dos/dos_files.h"
#include "platform/error_numbers.h"

template <typename T, typename Error = int>
class FileResult {
 public:
  FileResult(T value) : value_(std::move(value)) {}  // NOLINT: a value is a success
  static FileResult Failed(Error error) { return FileResult(error); }

  bool ok() const { return value_.has_value(); }
  Error error() const { return error_; }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  explicit FileResult(Error error) : error_(error) {}
  std::optional<T> value_;
  Error error_{};
};

// The outcome of an operation that gives nothing but success: 0 or the error number.
struct FileStatus {
  int error = 0;
  bool ok() const { return error == 0; }
};

// While this lives, the file errors DosFiles reports are kept here (the first one counts)
// instead of reaching the handler; any other number still goes to the handler it replaced,
// so that what is fatal in the program stays fatal.
class FileErrorsKept {
 public:
  explicit FileErrorsKept(DosFiles& files) : files_(files) {
    previous_ = files_.SetErrorHandler([this](int number) {
      if (!IsRecoverableError(number)) {
        if (previous_) previous_(number);
        return;
      }
      if (first == 0) first = number;
    });
  }
  ~FileErrorsKept() { files_.SetErrorHandler(std::move(previous_)); }
  FileErrorsKept(const FileErrorsKept&) = delete;
  FileErrorsKept& operator=(const FileErrorsKept&) = delete;

  int first = 0;  // 0 while nothing failed

 private:
  DosFiles& files_;
  DosFiles::ErrorHandler previous_;
};
