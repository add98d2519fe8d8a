/*
 * Resolves the module's path, then opens it in this process or through a worker, behind one
 * session interface. The executable and the limits matter only to the worker.
 */
#include "worker/open_module.h"

#include "host/gauge_session.h"
#include "host/module_loader.h"
#include "worker/worker_session.h"

namespace bench::worker {

std::unique_ptr<host::ModuleSession> open_module(const std::filesystem::path& module, const OpenOptions& options) {
  const std::filesystem::path path = host::resolve_module_path(module);
  if (options.isolation == Isolation::in_process) return std::make_unique<host::GaugeSession>(path, options.sound);
  return std::make_unique<WorkerSession>(path, options.sound, options.executable, options.limits);
}

}  // namespace bench::worker
