#include "files/configuration_file.h"

#include "platform/dos/dos_file.h"
#include "platform/text_items.h"

namespace {

void ReadSetting(DosFiles& files, int file, int16_t& setting) {
  double value = 0;
  if (!files.ReadNumberItem(file, value)) return;
  if (auto rounded = RoundToRange(value, INT16_MIN, INT16_MAX)) {
    setting = static_cast<int16_t>(*rounded);
  }
}

}  // namespace

FileResult<ConfigurationRead> ReadConfigurationFile(DosFiles& files, Settings settings) {
  FileErrorsKept errors(files);
  DosFile file = DosFile::ForReading(files, CONFIGURATION_FILE);
  if (errors.first != 0) return FileResult<ConfigurationRead>::Failed(errors.first);
  // Items the file does not have keep the settings given; their failure is only noted.
  files.ReadTextItem(file.number(), settings.dataDirectory);
  ReadSetting(files, file.number(), settings.isColour);
  ReadSetting(files, file.number(), settings.printerType);
  files.ReadTextItem(file.number(), settings.topMarginText);
  return ConfigurationRead{std::move(settings), errors.first};
}

FileStatus WriteConfigurationFile(DosFiles& files, const Settings& s) {
  FileErrorsKept errors(files);
  DosFile file = DosFile::ForWriting(files, CONFIGURATION_FILE);
  if (errors.first != 0) return {errors.first};
  const std::string bytes = s.dataDirectory + "\r\n" + NumberItem(s.isColour) + "\r\n" +
                            NumberItem(s.printerType) + "\r\n" + s.topMarginText + "\r\n";
  // A failed write leaves the file to be abandoned as the handle goes.
  if (files.Write(file.number(), bytes)) file.Commit();
  return {errors.first};
}
