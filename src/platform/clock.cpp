#include "platform/clock.h"

#include <chrono>
#include <ctime>

Date SystemClock::Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Date{local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
}

TimeOfDay SystemClock::Now() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(millis)};
}
