#include "files/function_key_file.h"

#include "platform/dos/dos_file.h"

void ReadFunctionKeyLines(DosFiles& files, int file, FunctionKeyTexts& texts) {
  for (std::string& text : texts) {
    if (files.AtEnd(file)) break;
    std::string line;
    if (files.ReadLine(file, line)) text = line;
  }
}

void LoadDefaultFunctionKeys(FileAccess io, const std::string& dataDirectory,
                             FunctionKeyTexts& texts) {
  io.fileErrorFlag = 0;
  DosFile file =
      DosFile::ForReading(io.files, dataDirectory + std::string(DEFAULT_FUNCTION_KEY_FILE));
  if (io.fileErrorFlag != 0) {
    for (std::string& text : texts) text.clear();
    return;
  }
  ReadFunctionKeyLines(io.files, file.number(), texts);
}

std::string FunctionKeyFileBytes(const FunctionKeyTexts& texts) {
  std::string bytes;
  for (const std::string& text : texts) bytes += text + "\r\n";
  return bytes;
}
