// The ten function-key texts: shown on the booking screen, edited, saved to and loaded from
// ".FTS" files.
#pragma once

#include <string>
#include <string_view>

#include "files/files_desk.h"
#include "ledger/function_key_texts.h"
#include "screen/screen.h"

constexpr std::string_view DEFAULT_FUNCTION_KEY_FILE = "STANDARD.FTS";

// The texts of STANDARD.FTS in the data directory; all empty when it cannot be read.
void LoadDefaultFunctionKeys(FileAccess io, const std::string& dataDirectory,
                             FunctionKeyTexts& texts);
// The block of the ten texts on the booking screen.
void ShowFunctionKeys(Screen& screen, const FunctionKeyTexts& texts);
// The Alt+F menu: edit, save or load the texts.
void FunctionKeyMenu(const FilesDesk& desk, const std::string& dataDirectory,
                     FunctionKeyTexts& texts);
void EditFunctionKeys(Screen& screen, FunctionKeyTexts& texts);
// name in/out: the name offered, and the one used.
void SaveFunctionKeys(const FilesDesk& desk, const std::string& dataDirectory,
                      const FunctionKeyTexts& texts, std::string& name);
void LoadFunctionKeys(const FilesDesk& desk, const std::string& dataDirectory,
                      FunctionKeyTexts& texts, std::string& name);
