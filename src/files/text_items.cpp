#include "files/text_items.h"

std::string NumberItem(int64_t) { return {}; }
std::optional<int64_t> RoundToRange(double, int64_t, int64_t) { return {}; }
