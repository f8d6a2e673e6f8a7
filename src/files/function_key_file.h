// The ".FTS" files that keep the ten function-key texts: ten lines, CR LF each.
#pragma once

#include <string>
#include <string_view>

#include "files/files_desk.h"
#include "ledger/function_key_texts.h"

constexpr std::string_view DEFAULT_FUNCTION_KEY_FILE = "STANDARD.FTS";

// The texts of STANDARD.FTS in the data directory; all empty when it cannot be read.
void LoadDefaultFunctionKeys(FileAccess io, const std::string& dataDirectory,
                             FunctionKeyTexts& texts);
// Up to ten lines of the open file into the texts; lines the file does not have leave their
// texts as they were.
void ReadFunctionKeyLines(DosFiles& files, int file, FunctionKeyTexts& texts);
// The file's bytes for the texts.
std::string FunctionKeyFileBytes(const FunctionKeyTexts& texts);
