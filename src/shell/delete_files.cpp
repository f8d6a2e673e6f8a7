#include "shell/delete_files.h"

#include "program.h"

void DeleteFiles(Program&) {}
