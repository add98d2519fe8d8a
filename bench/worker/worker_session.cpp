/*
 * Drives a gauge module that lives in a separate worker process by exchanging JSON requests and
 * replies with it. Most calls pass through begin, which sends one request with the tokens set
 * since the last, and complete, which reads the reply and copies its report into the local
 * services_. Frames may be left running between the two, and pending_ marks that state, so the
 * next call through begin first collects their reply. Once the worker is lost or breaks the
 * protocol, worker_ is emptied and failure_ keeps the message that later requests throw again.
 */
#include "worker/worker_session.h"

#include <fmt/format.h>

#include <time.h>

#include <stdexcept>
#include <utility>

#include "worker/protocol.h"

namespace bench::worker {

WorkerSession::WorkerSession(const std::filesystem::path& module, model::SoundMode sound_mode,
                             const std::filesystem::path& executable, const worker::WorkerLimits& limits)
    : module_name_(module.stem().string()), services_(sound_mode) {
  try {
    worker_.emplace(executable, limits);
  } catch (const worker::WorkerFailure& failure) {
    throw model::ModuleError(fmt::format("{}: its worker {}", module_name_, failure.what()));
  }
  begin("load", {{"call", "open"}, {"module", module.string()}, {"sound", model::sound_mode_name(sound_mode)}});
  // Loading gets the start limit; later replies get the worker's call limit.
  const nlohmann::json reply = complete(limits.start_timeout);
  try {
    format_ = reply.at("format").get<std::string>();
    description_ = worker::description_from(reply.at("description"));
  } catch (const std::exception& error) {
    broken(error.what());
  }
}

WorkerSession::~WorkerSession() = default;

void WorkerSession::start_closing() {
  if (worker_) worker_->start_closing();
}

std::optional<double> WorkerSession::processor_seconds() const {
  // The check on the pid matters: -1 would turn into clock 2 below, which is this process's own
  // processor clock. For a live pid of 1000 the result is -8006.
  if (!worker_ || worker_->pid() < 0) return std::nullopt;
  // The worker's processor clock as Linux numbers it (what clock_getcpuclockid
  // gives, without its check, a system call more, every frame of every module).
  const clockid_t clock = static_cast<clockid_t>(~static_cast<unsigned>(worker_->pid()) << 3 | 2);
  timespec used;
  if (::clock_gettime(clock, &used) != 0) return std::nullopt;
  return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
}  // the worker kills what lives, unloads, and exits

// Const, because bitmap() can lose the worker too; hence the mutable worker_ and failure_.
void WorkerSession::lose_worker(std::string_view cause, std::string_view doing) const {
  worker_.reset();
  failure_ = fmt::format("{}: its worker {} during {}", module_name_, cause, doing);
  throw model::ModuleError(*failure_);
}

// Bypasses begin, so it carries no tokens and leaves pending_ alone; bitmap() uses it because it
// is const.
nlohmann::json WorkerSession::send(std::string_view doing, const nlohmann::json& request) const {
  if (failure_) throw model::ModuleError(*failure_);
  try {
    return worker_->exchange(request);
  } catch (const worker::WorkerFailure& failure) {
    lose_worker(failure.what(), doing);
  }
}

void WorkerSession::throw_if_error(const nlohmann::json& reply) {
  if (const auto error = reply.find("error"); error != reply.end()) {
    throw model::ModuleError(error->is_string() ? error->get<std::string>() : error->dump());
  }
}

void WorkerSession::begin(std::string_view doing, nlohmann::json request) {
  // Only one request may be unanswered at a time, so running frames are collected first. That can
  // itself throw, before the new request is sent.
  finish_frames();
  if (failure_) throw model::ModuleError(*failure_);
  nlohmann::json sent = nlohmann::json::object();
  // JSON keys are strings, so token 0x301 travels as "769". A token set twice since the last
  // request goes once, with its latest value.
  for (const auto& [token, value] : unsent_tokens_) sent[std::to_string(token)] = value;
  unsent_tokens_.clear();
  request["tokens"] = std::move(sent);
  try {
    worker_->send(request);
  } catch (const worker::WorkerFailure& failure) {
    lose_worker(failure.what(), doing);
  }
  pending_ = doing;
}

nlohmann::json WorkerSession::complete(std::optional<std::chrono::milliseconds> limit) {
  // Emptied before the wait, so that a failure here does not leave finish_frames waiting for a
  // reply from a worker that is gone.
  const std::string doing = std::exchange(pending_, {});
  nlohmann::json reply;
  try {
    reply = limit ? worker_->receive(*limit) : worker_->receive();
  } catch (const worker::WorkerFailure& failure) {
    lose_worker(failure.what(), doing);
  }
  // A call that failed still reports what the module did before it failed.
  if (reply.contains("instances")) take_report(reply);
  // An error the module reports is thrown without setting failure_: the worker stays usable for
  // the next call.
  throw_if_error(reply);
  return reply;
}

nlohmann::json WorkerSession::perform(std::string_view doing, nlohmann::json request) {
  begin(doing, std::move(request));
  return complete();
}

// Replays on the local services_ what the module did in the worker, so that services() answers
// without a request. A missing or mistyped field ends the session through broken().
void WorkerSession::take_report(const nlohmann::json& reply) {
  try {
    live_instances_ = reply.at("instances").get<int>();
    for (const auto& token : reply.at("lookups")) services_.lookup_var(token.get<uint32_t>());
    for (const auto& event : reply.at("key_events")) {
      services_.trigger_key_event(event.at(0).get<uint32_t>(), event.at(1).get<uint32_t>());
    }
    for (const auto& fault : reply.at("faults")) services_.report_fault(fault.get<std::string>());
    const auto& sound = reply.at("sound");
    services_.sound().restate(
        {sound.at("loads").get<int>(), sound.at("releases").get<int>(), sound.at("terminate_calls").get<int>()},
        sound.at("faults").get<std::vector<std::string>>());
  } catch (const nlohmann::json::exception& error) {
    broken(error.what());
  }
}

void WorkerSession::broken(std::string_view what) {
  worker_.reset();
  failure_ = fmt::format("{}: its worker broke the protocol: {}", module_name_, what);
  throw model::ModuleError(*failure_);
}

std::optional<std::vector<uint8_t>> WorkerSession::bitmap(int32_t resource) const {
  // Also answers for known resources while frames run or after the worker is gone. A resource
  // without a bitmap is remembered as nullopt and not asked for again.
  if (const auto known = bitmaps_.find(resource); known != bitmaps_.end()) return known->second;
  if (!pending_.empty()) throw std::logic_error("a bitmap asked for while frames are running: finish them first");
  const nlohmann::json reply = send("a bitmap's reading", {{"call", "bitmap"}, {"resource", resource}});
  throw_if_error(reply);
  std::optional<std::vector<uint8_t>> bytes;
  if (const auto& bitmap = reply.at("bitmap"); bitmap.is_binary()) bytes = bitmap.get_binary();
  bitmaps_[resource] = bytes;
  return bytes;
}

// Takes effect here at once, but in the worker only with the next request sent by begin; frames
// already running do not see it.
void WorkerSession::set_token(uint32_t token, double value) {
  services_.set_token(token, value);
  unsent_tokens_[token] = value;
}

void WorkerSession::add_instance() {
  perform("initialize", {{"call", "add_instance"}});
}

void WorkerSession::kill_instance() {
  perform("kill", {{"call", "kill_instance"}});
}

void WorkerSession::kill_all() {
  perform("kill", {{"call", "kill_all"}});
}

void WorkerSession::run_frames(int count) {
  start_frames(count);
  finish_frames();
}

void WorkerSession::start_frames(int count) {
  begin("a frame", {{"call", "run_frames"}, {"count", count}});
}

void WorkerSession::finish_frames() {
  // Whatever is pending here is a frame request, since the constructor and perform complete their
  // own requests before returning.
  if (pending_.empty()) return;
  const nlohmann::json reply = complete();
  try {
    last_frame_ = worker::frame_from(reply.at("frame"));
  } catch (const std::exception& error) {
    broken(error.what());
  }
}

// True also when nothing is left to wait for. It does not take the reply in: finish_frames still
// has to be called for last_frame_ to change.
bool WorkerSession::frames_finished(std::chrono::milliseconds wait) {
  return pending_.empty() || !worker_ || worker_->reply_ready(wait);
}

bool WorkerSession::click(model::Point point) {
  return perform("a click", {{"call", "click"}, {"x", point.x}, {"y", point.y}}).value("hit", false);
}

}  // namespace bench::worker
