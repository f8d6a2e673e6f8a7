// The ten function-key texts that a booking text can take in with one key.
#pragma once

#include <array>
#include <string>

constexpr int FUNCTION_KEYS = 10;

using FunctionKeyTexts = std::array<std::string, FUNCTION_KEYS>;  // text k at index k-1
