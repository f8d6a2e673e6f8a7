// Menu key 4: deleting files one after the other.
#pragma once

struct Program;

void DeleteFiles(Program& p);
