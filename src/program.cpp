/*
 * Connects the file layer's error numbers to HandleRuntimeError for this program.
 */
#include "program.h"

#include "shell/errors.h"

Program::Program(Platform platform) : platform(platform), screen(platform.console) {
  // The lambda captures this, so it is valid only while the Program stays at its address.
  platform.files.SetErrorHandler([this](int number) { HandleRuntimeError(*this, number); });
}
