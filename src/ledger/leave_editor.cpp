#include "files/month_file.h"
#include "ledger/booking_table.h"
#include "ledger/editor.h"
#include "platform/cp437.h"
#include "program.h"

EditorExit LeaveEditorPrompt(Program& p) {
  ShowLineNumber(p);
  for (;;) {
    ShowStatus(p, "Esc = Zurück zum buchen            S = Speichern"_cp);
    const int key = p.screen.WaitKey("\x1bsS");
    ClearStatus(p);
    if (key == 1) return EditorExit::Stay;
    // A cancelled dialog brings the prompt back; only a written file ends the editing.
    if (SaveLedger(p) == EditorExit::Saved) return EditorExit::Saved;
  }
}
