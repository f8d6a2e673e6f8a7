#include "ledger/ledger.h"

void ClearBookings(Ledger&) {}
void RecomputeBalances(Ledger&, int) {}
int32_t CheckBalanceLimits(const Ledger&, int) { return 0; }
int16_t PageOfBooking(const Ledger&, int) { return 0; }
void RemoveBooking(Ledger&, int) {}
void InsertEmptyBooking(Ledger&, int) {}
