// The worker's side: a process of its own that loads one module and answers
// the bench's requests over the connection `fd` until told to close or until
// the bench goes away. Module code runs only here, so a module that crashes,
// hangs or runs wild takes only its worker down.
#pragma once

#include <cstdint>

namespace bench::worker {

// Limits the process to `address_space` bytes (not under AddressSanitizer,
// which reserves far more) and `processor_seconds`, then serves. Returns the
// process's exit status.
int run_worker(int fd, uint64_t address_space, uint64_t processor_seconds);

}  // namespace bench::worker
