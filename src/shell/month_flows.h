// Menu keys 1 and 2: creating a month (from scratch or carried over) and opening one.
#pragma once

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

void CreateMonth(Program& p);
void OpenMonth(Program& p);
void CarryOverPreviousMonth(Program& p);
void StartEditing(Program& p);
void EnterMonthHeader(Program& p);
void ShowMonthHeader(Program& p);
