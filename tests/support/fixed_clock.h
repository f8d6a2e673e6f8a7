// A clock for tests that always gives the same date.
#pragma once

#include "platform/clock.h"

class FixedClock : public Clock {
 public:
  explicit FixedClock(Date date) : date_(date) {}
  Date Today() override { return date_; }
  Date date_;
};
