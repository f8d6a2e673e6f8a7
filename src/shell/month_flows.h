// Menu keys 1 and 2: creating a month (from scratch or carried over) and opening one.
#pragma once

struct Program;

void CreateMonth(Program& p);
void OpenMonth(Program& p);
void CarryOverPreviousMonth(Program& p);
void StartEditing(Program& p);
void EnterMonthHeader(Program& p);
void ShowMonthHeader(Program& p);
