// Menu keys 1 and 2: creating a month (from scratch or carried over) and opening one.
#pragma once

#include <string>

#include "editor/editor_desk.h"

struct Program;

// The editor's way up to the program: saving the month and the function-key menu.
class MonthEditorHost : public EditorHost {
 public:
  explicit MonthEditorHost(Program& p) : p_(p) {}
  bool SaveMonth() override;
  void FunctionKeyMenu() override;

 private:
  Program& p_;
};

// The month open as file number `file` (read as bytes) into p.ledger; false when it cannot be
// read (fileErrorFlag set) or is no month the ledger can keep, with the ledger then cleared.
// bytesRead as for LoadLedger.
bool LoadMonthInto(Program& p, int file, std::string* bytesRead = nullptr);

void CreateMonth(Program& p);
void OpenMonth(Program& p);
void CarryOverPreviousMonth(Program& p);
void StartEditing(Program& p);
void EnterMonthHeader(Program& p);
void ShowMonthHeader(Program& p);
