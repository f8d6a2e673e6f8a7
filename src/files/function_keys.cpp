/*
 * These functions do nothing: they leave the texts and any name passed in unchanged.
 */
#include "files/function_keys.h"

#include "program.h"

void LoadDefaultFunctionKeys(Program&) {}
void ShowFunctionKeys(Program&) {}
void FunctionKeyMenu(Program&) {}
void EditFunctionKeys(Program&) {}
void SaveFunctionKeys(Program&, std::string&) {}
void LoadFunctionKeys(Program&, std::string&) {}
