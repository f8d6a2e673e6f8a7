#pragma once

#include <string>

struct Date {
  int day = 1;
  int month = 1;
  int year = 2000;
};

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

struct Moment {
  Date date;
  TimeOfDay time;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Date Today() = 0;
  // The date with the time of day, read at once so that the two agree at midnight; a clock that
  // only knows dates says midnight.
  virtual Moment Now() { return {Today(), {}}; }
};

// Local date of the machine.
class SystemClock : public Clock {
 public:
  Date Today() override;
  Moment Now() override;
};

// The local time now as ISO 8601 with seconds and the offset ("1994-05-04T10:30:00+02:00").
std::string LocalTimestamp();
// The login name of the user running the program ("" when the system names none).
std::string LoginName();
