// The ten function-key texts: shown on the booking screen, appended to booking texts, edited,
// saved to and loaded from ".FTS" files.
#pragma once

#include <array>
#include <string>

struct Program;

constexpr int FUNCTION_KEYS = 10;
inline constexpr const char* DEFAULT_FUNCTION_KEY_FILE = "STANDARD.FTS";

using FunctionKeyTexts = std::array<std::string, FUNCTION_KEYS>;  // text k at index k-1

void LoadDefaultFunctionKeys(Program& p);
void ShowFunctionKeys(Program& p);
void FunctionKeyMenu(Program& p);
void EditFunctionKeys(Program& p);
void SaveFunctionKeys(Program& p, std::string& name);
void LoadFunctionKeys(Program& p, std::string& name);
