#include "ledger/number_format.h"

std::string FormatMask(std::string_view, int64_t) { return {}; }
std::string FormatMaskTrimmed(std::string_view, int64_t) { return {}; }
