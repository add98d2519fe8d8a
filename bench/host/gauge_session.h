// A module loaded into the bench's own process, driven in the order the panel
// system makes its calls (initialize, then per frame update, the value
// callbacks in chain order, draw; kill at the end). Workers run their module
// through one of these; tests and benchmarks use it directly.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "host/module_session.h"
#include "model/gauge_backend.h"

namespace bench::host {

class GaugeSession : public ModuleSession {
 public:
  // Loads the module; instances are created by the caller.
  GaugeSession(const std::filesystem::path& module, model::SoundMode sound_mode = model::SoundMode::present);
  ~GaugeSession() override;  // kills every live instance
  GaugeSession(const GaugeSession&) = delete;
  GaugeSession& operator=(const GaugeSession&) = delete;

  model::PanelServices& services() { return services_; }
  const model::PanelServices& services() const override { return services_; }
  void clear_history() override { services_.clear_history(); }
  model::GaugeBackend& backend() { return *backend_; }
  std::string_view format() const override { return backend_->format(); }
  const model::GaugeDescription& description() const override { return backend_->description(); }
  std::optional<std::vector<uint8_t>> bitmap(int32_t resource) const override { return backend_->bitmap(resource); }

  void set_token(uint32_t token, double value) override { services_.set_token(token, value); }

  void add_instance() override;
  void kill_instance() override;
  void kill_all() override;
  int live_instances() const override { return live_instances_; }

  void run_frames(int count = 1) override;
  const std::vector<ElementValues>& last_frame() const override { return last_frame_; }
  bool click(model::Point point) override;

 private:
  model::PanelServices services_;
  std::unique_ptr<model::GaugeBackend> backend_;
  int live_instances_ = 0;
  std::vector<ElementValues> last_frame_;
};

}  // namespace bench::host
