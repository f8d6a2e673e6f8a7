#include "ledger/editor.h"

#include "program.h"

EditorExit LeaveEditorPrompt(Program&) { return EditorExit::Stay; }
