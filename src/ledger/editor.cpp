#include "ledger/editor.h"

#include "program.h"

void RunLedgerEditor(Program&) {}
int16_t ReadEditorKey(Program&) { return 0; }
void MoveUp(Program&) {}
void MoveDown(Program&) {}
void PageUp(Program&) {}
void PageDown(Program&) {}
