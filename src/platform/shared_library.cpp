#include "platform/shared_library.h"

#include <dlfcn.h>

void* LibrarySymbol(const char* library, const char* name) {
  // dlopen hands out the library already loaded, so a second function costs no new load.
  void* handle = ::dlopen(library, RTLD_LAZY | RTLD_LOCAL);
  return handle ? ::dlsym(handle, name) : nullptr;
}
