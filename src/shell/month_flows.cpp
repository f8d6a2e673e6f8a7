#include "shell/month_flows.h"

#include "program.h"

void CreateMonth(Program&) {}
void OpenMonth(Program&) {}
void CarryOverPreviousMonth(Program&) {}
void StartEditing(Program&) {}
void EnterMonthHeader(Program&) {}
void ShowMonthHeader(Program&) {}
