// Commands that take a print job run in a process group of their own, so that a job given up
// takes everything it started with it. This table lets a signal handler end them when the
// program itself is ended during a job.
#pragma once

#include <sys/types.h>

namespace print_jobs {

// Registers a running command's process group; returns its slot, or -1 when the table is full.
// While any group is registered, a termination signal that would end the program without a
// handler of its own (SIGTERM, SIGHUP, SIGINT, SIGQUIT at their default) ends the groups first.
int Register(pid_t group);
// The command has ended (it is not reaped yet, so its group number is not reused meanwhile).
void Unregister(int slot);
// Kills every registered group; async-signal-safe.
void EndAll();

}  // namespace print_jobs
