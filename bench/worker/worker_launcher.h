// Workers forked from a launcher rather than started afresh. The bench forks
// the launcher first thing, while it has one thread, and asks it for each
// worker: a fork of it is a worker with the program already loaded and
// linked, which saves most of what starting one costs (the dynamic linking of
// some fifty libraries, and under the sanitizers their start as well). The
// launcher forks twice and the bench takes in orphaned descendants, so each
// worker is the bench's own child all the same: the bench waits for it, times
// it and kills it as before.
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace bench::worker {

// Forks the launcher. Call at the start of main, before any thread starts.
// When it cannot be forked, workers are started from the executable instead.
void start_launcher();

// A worker forked by the launcher, holding `connection` as descriptor 3 and
// `errors` as its standard error and nothing else of the bench's, its
// resource limits set from the two given; its pid, or -1 when there is no
// launcher (not started, or gone), and the caller starts the worker another way.
pid_t launch_worker(int connection, int errors, uint64_t address_space, uint64_t processor_seconds);

}  // namespace bench::worker
