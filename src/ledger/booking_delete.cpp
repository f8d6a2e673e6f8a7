#include "ledger/editor.h"

#include "program.h"

void DeleteBooking(Program&) {}
