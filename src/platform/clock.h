#pragma once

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
