/*
 * Turns the system clock into local dates, moments and timestamps, all by way of LocalTime, and
 * looks up the user's login name.
 */
#include "platform/clock.h"

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

std::tm LocalTime(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

Date DateOf(const std::tm& local) {
  // tm counts months from 0 and years from 1900, so 4 and 94 become May 1994.
  return Date{local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
}

}  // namespace

Date SystemClock::Today() {
  return DateOf(LocalTime(std::time(nullptr)));
}

Moment SystemClock::Now() {
  const auto now = std::chrono::system_clock::now();
  const std::tm local = LocalTime(std::chrono::system_clock::to_time_t(now));
  // Taken from the same reading as the seconds, so the two belong together; 1234 ms leaves 234.
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return Moment{DateOf(local),
                TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(millis)}};
}

std::string LocalTimestamp() {
  const std::tm local = LocalTime(std::time(nullptr));
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  // Offsets lie within a day: hours and minutes have two digits each.
  const long offset = local.tm_gmtoff / 60;
  // The sign is dropped before dividing and printed separately: -210 minutes gives 3 and 30, hence
  // "-03:30".
  const int hours = static_cast<int>((offset < 0 ? -offset : offset) / 60 % 24);
  const int minutes = static_cast<int>((offset < 0 ? -offset : offset) % 60);
  char zone[16];
  std::snprintf(zone, sizeof zone, "%c%02d:%02d", offset < 0 ? '-' : '+', hours, minutes);
  return std::string(text) + zone;
}

std::string LoginName() {
  // The account of the effective user comes first; the login session is asked only when that gives
  // no name.
  if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name) return entry->pw_name;
  if (const char* name = ::getlogin()) return name;
  return {};
}
