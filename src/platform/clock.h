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

class FixedClock : public Clock {
 public:
  explicit FixedClock(Date date) : date_(date) {}
  Date Today() override { return date_; }
  Date date_;
};
