#include "platform/clock.h"

#include <ctime>

Date SystemClock::Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Date{local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
}
