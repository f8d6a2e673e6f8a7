#include "shell/program.h"

#include "shell/errors.h"

Program::Program(Platform platform) : platform(platform), screen(platform.console) {
  platform.files.SetErrorHandler([this](int number) { HandleRuntimeError(*this, number); });
}

// The handler refers to this program; the files may outlive it (a test, --print).
Program::~Program() {
  platform.files.SetErrorHandler(nullptr);
}
