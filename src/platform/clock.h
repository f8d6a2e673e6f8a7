#pragma once

#include <string>

struct Date {
  int day = 1;
  int month = 1;
  int year = 2000;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Date Today() = 0;
};

// Local date of the machine.
class SystemClock : public Clock {
 public:
  Date Today() override;
};

// The local time now as ISO 8601 with seconds and the offset ("1994-05-04T10:30:00+02:00").
std::string LocalTimestamp();
// The login name of the user running the program ("" when the system names none).
std::string LoginName();
