#include "editor/booking_table.h"
#include "editor/editor.h"
#include "platform/cp437.h"

Reaction LeaveEditorPrompt(const EditorDesk& desk) {
  ShowLineNumber(desk);
  for (;;) {
    ShowStatus(desk, "Esc = Zurück zum buchen            S = Speichern"_cp);
    const int key = desk.screen.WaitKey("\x1bsS");
    ClearStatus(desk);
    if (key == 1) return Reaction::ReadKey;
    // A cancelled dialog brings the prompt back; a written file (or a locked month left
    // unchanged) ends the editing.
    if (desk.host.SaveMonth()) return Reaction::Saved;
  }
}
