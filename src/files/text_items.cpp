#include "files/text_items.h"

#include <cfenv>
#include <cmath>

std::string NumberItem(int64_t value) {
  // Sign place, digits, one blank. The magnitude is taken unsigned so INT64_MIN writes too.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  return (value < 0 ? "-" : " ") + std::to_string(magnitude) + " ";
}

std::optional<int64_t> RoundToRange(double value, int64_t lo, int64_t hi) {
  if (!std::isfinite(value)) return std::nullopt;
  // nearbyint under the default rounding mode rounds halves to the even neighbour.
  double rounded = std::nearbyint(value);
  if (rounded < static_cast<double>(lo) || rounded > static_cast<double>(hi)) return std::nullopt;
  return static_cast<int64_t>(rounded);
}
