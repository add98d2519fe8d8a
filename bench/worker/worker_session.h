// A module driven in a worker process of its own: the same calls as a
// session in the bench's process, each sent to the worker and answered
// there. Tokens set here travel with the next request; the key events,
// faults and sound counts the module caused come back with every reply.
//
// When the worker fails (dies, hangs, breaks the protocol), the call throws a
// ModuleError that names the module, the call and the cause, and so does
// every later call: the module is gone, the rest of the bench goes on.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/module_session.h"
#include "worker/worker_process.h"

namespace bench::worker {

class WorkerSession : public host::ModuleSession {
 public:
  // Starts a worker from `executable` (none: forked by the launcher) and loads MODULE there.
  WorkerSession(const std::filesystem::path& module, model::SoundMode sound_mode, const std::filesystem::path& executable,
                const worker::WorkerLimits& limits = {});
  ~WorkerSession() override;

  std::string_view format() const override { return format_; }
  const model::GaugeDescription& description() const override { return description_; }
  std::optional<std::vector<uint8_t>> bitmap(int32_t resource) const override;
  const model::PanelServices& services() const override { return services_; }
  void clear_history() override { services_.clear_history(); }

  void set_token(uint32_t token, double value) override;

  void add_instance() override;
  void kill_instance() override;
  void kill_all() override;
  int live_instances() const override { return live_instances_; }

  void run_frames(int count = 1) override;
  void start_frames(int count) override;
  void finish_frames() override;
  bool frames_finished(std::chrono::milliseconds wait) override;
  const std::vector<host::ElementValues>& last_frame() const override { return last_frame_; }
  bool click(model::Point point) override;
  std::optional<double> processor_seconds() const override;  // the worker's
  void start_closing() override;

  // The reason the worker is gone, or nothing while it runs.
  const std::optional<std::string>& failure() const { return failure_; }

 private:
  // Sends `request` and waits for the reply; `doing` names the call in an error ("a frame").
  nlohmann::json send(std::string_view doing, const nlohmann::json& request) const;
  // Sends `request` with the tokens set since the last one (begin), then
  // waits for the reply, within `limit` or the worker's call limit, and takes
  // in what the module did (complete).
  void begin(std::string_view doing, nlohmann::json request);
  nlohmann::json complete(std::optional<std::chrono::milliseconds> limit = {});
  nlohmann::json perform(std::string_view doing, nlohmann::json request);
  [[noreturn]] void lose_worker(std::string_view cause, std::string_view doing) const;
  void take_report(const nlohmann::json& reply);
  static void throw_if_error(const nlohmann::json& reply);
  [[noreturn]] void broken(std::string_view what);

  std::string module_name_;
  mutable std::optional<worker::WorkerProcess> worker_;
  mutable std::optional<std::string> failure_;
  mutable std::map<int32_t, std::optional<std::vector<uint8_t>>> bitmaps_;
  model::PanelServices services_;
  std::map<uint32_t, double> unsent_tokens_;
  std::string format_;
  model::GaugeDescription description_;
  int live_instances_ = 0;
  std::vector<host::ElementValues> last_frame_;
  std::string pending_;  // the call sent and not yet answered ("a frame"), or empty
};

}  // namespace bench::worker
