#include "shell/errors.h"

#include <new>

#include "platform/cp437.h"
#include "platform/text_items.h"
#include "shell/program.h"

void HandleRuntimeError(Program& p, int number) {
  if (IsRecoverableError(number)) {
    p.fileErrorFlag = 1;
    return;
  }
  // Fatal: files being written are abandoned (their old versions stay), the number goes to the
  // bottom of the screen in the current colours, and the program ends without another word.
  p.files().CloseAll();
  TextScreen& text = p.screen.text;
  text.cursorRow = 24;
  text.cursorCol = 4;
  text.cursorVisible = false;
  std::string message = "System Fehler ";
  message += NumberItem(number);
  text.Write(message);
  p.platform.console.Show(text);
  throw FatalError(number);
}

void RunGuarded(Program& p, const std::function<void()>& body, std::string& detail) {
  try {
    body();
  } catch (const FatalError&) {
    throw;
  } catch (const std::bad_alloc&) {
    HandleRuntimeError(p, ERR_OUT_OF_MEMORY);
  } catch (const std::exception& error) {
    detail = error.what();
    HandleRuntimeError(p, ERR_INTERNAL);
  }
}
