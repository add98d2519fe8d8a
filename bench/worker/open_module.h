// Opening a module for the commands: in a worker process of its own, so that
// no module can take the bench down, or in the bench's own process where a
// test or benchmark asks for it.
#pragma once

#include <filesystem>
#include <memory>

#include "host/module_session.h"
#include "worker/worker_process.h"

namespace bench::worker {

enum class Isolation { worker, in_process };

struct OpenOptions {
  model::SoundMode sound = model::SoundMode::present;
  Isolation isolation = Isolation::worker;
  std::filesystem::path executable;  // the bench's executable, for workers; empty: forked by the launcher
  worker::WorkerLimits limits;
};

// Throws ModuleError naming the module and what is wrong.
std::unique_ptr<host::ModuleSession> open_module(const std::filesystem::path& module, const OpenOptions& options = {});

}  // namespace bench::worker
