#include "ledger/editor.h"

#include "program.h"

EditorExit EnterBooking(Program&) { return EditorExit::Stay; }
