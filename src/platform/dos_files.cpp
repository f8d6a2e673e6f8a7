#include "platform/dos_files.h"

struct DosFiles::Impl {
  DriveMap drives;
  ErrorHandler handler;
};
DosFiles::DosFiles(DriveMap drives) : impl_(std::make_unique<Impl>()) { impl_->drives = drives; }
DosFiles::~DosFiles() = default;
void DosFiles::SetErrorHandler(ErrorHandler h) { impl_->handler = std::move(h); }
bool DosFiles::StartIn(const std::filesystem::path&) { return true; }
bool DosFiles::DriveMapped(char) const { return false; }
char DosFiles::CurrentDrive() const { return 'C'; }
std::string DosFiles::CurrentDirectory() const { return "C:\\"; }
bool DosFiles::ChangeDrive(char) { return false; }
bool DosFiles::ChangeDirectory(std::string_view) { return false; }
std::vector<DirEntry> DosFiles::FindEntries(std::string_view) { return {}; }
int DosFiles::OpenForReading(std::string_view) { return 0; }
int DosFiles::CreateForWriting(std::string_view) { return 0; }
bool DosFiles::Write(int, std::string_view) { return false; }
bool DosFiles::Close(int) { return false; }
void DosFiles::CloseAll() {}
bool DosFiles::AtEnd(int) { return true; }
bool DosFiles::ReadLine(int, std::string&) { return false; }
bool DosFiles::ReadTextItem(int, std::string&) { return false; }
bool DosFiles::ReadNumberItem(int, double&) { return false; }
bool DosFiles::Delete(std::string_view) { return false; }
std::optional<std::filesystem::path> DosFiles::HostPathOf(std::string_view) const { return {}; }
DriveMap DrivesFromEnvironment(const std::vector<std::pair<char, std::filesystem::path>>&) {
  DriveMap m;
  m['C'] = "/";
  return m;
}
