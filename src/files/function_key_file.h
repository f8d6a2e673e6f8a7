// The ".FTS" files that keep the ten function-key texts: ten lines, CR LF each.
#pragma once

#include <string>
#include <string_view>

#include "files/file_result.h"
#include "ledger/function_key_texts.h"

constexpr std::string_view DEFAULT_FUNCTION_KEY_FILE = "STANDARD.FTS";

// Up to ten lines of the file at dosPath over the texts given: lines the file does not have
// leave their texts as they were. The error number when the file cannot be opened.
FileResult<FunctionKeyTexts> ReadFunctionKeyFile(DosFiles& files, const std::string& dosPath,
                                                 FunctionKeyTexts texts);
// The file's bytes for the texts.
std::string FunctionKeyFileBytes(const FunctionKeyTexts& texts);
