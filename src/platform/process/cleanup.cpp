#include "platform/process/cleanup.h"

#include "platform/process/print_jobs.h"
#include "platform/process/temporary_files.h"

namespace process {

void CleanUpForExit() {
  print_jobs::EndAll();
  temporary_files::RemoveAll();
}

}  // namespace process
