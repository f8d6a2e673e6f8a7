/*
 * Clears the file name, which callers read as a cancelled selection, and leaves the directory list
 * untouched.
 */
#include "files/file_dialog.h"

#include "program.h"

void SelectFile(Program&, int, int, int, int, int, int, int, int, int, std::string&, std::string,
                std::string& fileName) {
  fileName.clear();
}
void ReadDirectoryList(Program&, std::vector<std::string>&, const std::string&,
                       const std::string&) {}
