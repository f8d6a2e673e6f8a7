#include "ledger/editor.h"

#include "program.h"

EditorExit InsertBooking(Program&) { return EditorExit::Stay; }
