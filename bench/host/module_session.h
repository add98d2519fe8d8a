// One loaded module and its instances, as the simulator drives them: tokens
// in, instances and frames run, element values, key events and faults out.
// The bench drives a module through this whether the module runs in the
// bench's own process (GaugeSession) or in a worker process of its own.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/gauge_backend.h"
#include "model/gauge_model.h"
#include "model/panel_services.h"

namespace bench::host {

// The values an element's callbacks returned in the last frame.
struct ElementValues {
  std::vector<double> values;
  model::ElementState state;
};

class ModuleSession {
 public:
  virtual ~ModuleSession() = default;

  virtual std::string_view format() const = 0;  // "native" or "pe32"
  virtual const model::GaugeDescription& description() const = 0;
  // The bitmap resource as a device-independent bitmap, or nothing when the module has none.
  virtual std::optional<std::vector<uint8_t>> bitmap(int32_t resource) const = 0;
  // What the module did to the simulator: the tokens it looked up, key
  // events, faults, the sound library's counts; and the tokens as set.
  virtual const model::PanelServices& services() const = 0;

  virtual void set_token(uint32_t token, double value) = 0;

  virtual void add_instance() = 0;   // service 4
  virtual void kill_instance() = 0;  // service 12 for the newest live instance; nothing when none lives
  virtual void kill_all() = 0;
  virtual int live_instances() const = 0;

  // One frame for every live instance: service 6, every value callback in
  // chain order, service 10. With no live instance nothing runs.
  virtual void run_frames(int count = 1) = 0;
  // The values of the last frame's callbacks, per element (empty before any frame).
  virtual const std::vector<ElementValues>& last_frame() const = 0;
  // run_frames in two halves, so that modules in workers of their own run
  // their frames side by side (see run_frames_together). The default runs
  // them at the start. Between the two, only finish_frames may be called.
  virtual void start_frames(int count) { run_frames(count); }
  virtual void finish_frames() {}
  // Whether finish_frames would return at once (the frames' answer has
  // come, or it will fail at once), waiting at most `wait` for it.
  virtual bool frames_finished(std::chrono::milliseconds /*wait*/) { return true; }
  double value(size_t element, size_t axis = 0) const { return last_frame().at(element).values.at(axis); }

  // A left single click at `point`: the first click area holding it gets the
  // call. Returns whether one did.
  virtual bool click(model::Point point) = 0;

  // PanelServices::clear_history on the session's services.
  virtual void clear_history() = 0;

  // The processor time the module's own process has used so far, for the
  // cost of its frames; nothing when it runs in the bench's process, whose
  // time is not its alone.
  virtual std::optional<double> processor_seconds() const { return std::nullopt; }

  // Asks the module's own process, where it has one, to end, ahead of the
  // session's destruction: a panel asks all its modules first, and they end
  // side by side rather than one after another. No call but destruction may
  // follow.
  virtual void start_closing() {}
};

// `count` frames of every session, as one panel: all start, then all finish.
// Returns, per session, the error that stopped its frames, or nothing.
std::vector<std::optional<std::string>> run_frames_together(std::span<ModuleSession* const> sessions, int count = 1);

}  // namespace bench::host
