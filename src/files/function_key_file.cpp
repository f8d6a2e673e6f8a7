/*
 * Reads the function-key texts from their file line by line and builds the bytes of such a file.
 */
#include "files/function_key_file.h"

#include <utility>

#include "platform/dos/dos_file.h"

FileResult<FunctionKeyTexts> ReadFunctionKeyFile(DosFiles& files, const std::string& dosPath,
                                                 FunctionKeyTexts texts) {
  FileErrorsKept errors(files);
  DosFile file = DosFile::ForReading(files, dosPath);
  if (errors.first != 0) return FileResult<FunctionKeyTexts>::Failed(errors.first);
  // The file is read from memory: a line that AtEnd says is there cannot fail.
  for (std::string& text : texts) {
    // A file of three lines replaces the first three texts and keeps the rest.
    if (files.AtEnd(file.number())) break;
    std::string line;
    if (files.ReadLine(file.number(), line)) text = line;
  }
  return texts;
}

std::string FunctionKeyFileBytes(const FunctionKeyTexts& texts) {
  std::string bytes;
  // An empty text still gets its line, so the texts after it keep their places.
  for (const std::string& text : texts) bytes += text + "\r\n";
  return bytes;
}
