// Receipt files kept in BELEGE/ beside the months: a file the user names read whole (the file
// at that path itself, never through a link), and a copy of it written in full, synced and
// given its name only while the name is free, read-only. Every function returns 0 or the
// program's error number.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace receipt_store {

// The most a receipt file may hold: a scan or a photo of a receipt, not an archive.
inline constexpr std::uint64_t MAX_RECEIPT_BYTES = std::uint64_t{64} << 20;

// Why a file is refused as a receipt, beyond an error number.
enum class Refusal { None, NotAPlainFile, TooLarge };

// Reads the receipt file at path whole, without waiting and without following a link at path
// (a link, folder, pipe, device or socket is NotAPlainFile), at most MAX_RECEIPT_BYTES
// (TooLarge). 0 or the error number (53 when it is not there); refusal says which refusal it was.
int ReadReceipt(const std::filesystem::path& path, std::string& bytes, Refusal& refusal);

// Where a test makes the writing of a receipt fail: before each piece is written (the bytes so
// far given), and before the finished file takes its name. 0 lets it go on.
class ReceiptFaultSeam {
 public:
  virtual ~ReceiptFaultSeam() = default;
  virtual int OnWrite(std::size_t /*writtenSoFar*/) { return 0; }
  virtual int OnPlace() { return 0; }
};

// The folder for receipts, made (0755) when it is not there. notAFolder: something else has
// the name (a link is never followed: a link to a folder is refused too). 0 or the error number.
int PrepareFolder(const std::filesystem::path& folder, bool& notAFolder);

// Writes bytes as folder/name: a temporary file in the folder (registered with the temporary
// files and the folder's journal of saves in progress, so that a signal or the next call
// removes it), synced, made read-only (0444), then given the name only while it is free (58
// when something has it) and the folder synced. On any failure nothing of it is left.
int Store(const std::filesystem::path& folder, const std::string& name, std::string_view bytes,
          ReceiptFaultSeam* seam = nullptr);

// Whether something (anything, a link too) has the name in the folder: a taken name is passed
// over before a copy is written for it.
bool Taken(const std::filesystem::path& folder, const std::string& name);

// Removes a receipt this run stored (its records could not be written). 0 or the error number.
int Remove(const std::filesystem::path& folder, const std::string& name);

// Removes the temporary files a run killed while storing left in the folder (its journal).
void RemoveLeftovers(const std::filesystem::path& folder);

// The size of a stored receipt and its bytes, read as ReadReceipt reads; 0 or the error number.
int ReadStored(const std::filesystem::path& folder, const std::string& name, std::string& bytes,
               Refusal& refusal);

}  // namespace receipt_store
