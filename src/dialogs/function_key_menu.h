// The ten function-key texts on the screen: the block of the booking screen and the Alt+F menu
// that edits, saves and loads them.
#pragma once

#include <string>
#include <string_view>

#include "dialogs/dialogs_desk.h"
#include "ledger/function_key_texts.h"
#include "screen/screen.h"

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
