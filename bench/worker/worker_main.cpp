#include "worker/worker_main.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <memory>
#include <string>

#include "host/gauge_session.h"
#include "worker/protocol.h"

namespace bench::worker {
namespace {

// What the worker has sent of the module's key events and faults, so that
// each reply carries only what is new.
struct Sent {
  size_t key_events = 0;
  size_t faults = 0;
  size_t sound_faults = 0;
};

nlohmann::json report(host::GaugeSession& session, Sent& sent) {
  model::PanelServices& services = session.services();
  nlohmann::json key_events = nlohmann::json::array();
  for (size_t i = sent.key_events; i < services.key_events().size(); ++i) {
    key_events.push_back({services.key_events()[i].event, services.key_events()[i].value});
  }
  nlohmann::json faults = nlohmann::json::array();
  for (size_t i = sent.faults; i < services.faults().size(); ++i) faults.push_back(services.faults()[i]);
  nlohmann::json sound_faults = nlohmann::json::array();
  const model::SoundHost& sound = services.sound();
  for (size_t i = sent.sound_faults; i < sound.faults().size(); ++i) sound_faults.push_back(sound.faults()[i]);
  sent = {services.key_events().size(), services.faults().size(), sound.faults().size()};
  // The tokens looked up since the last reply, in order; sent once, so the worker keeps none.
  nlohmann::json lookups = services.lookups();
  services.clear_lookups();
  return {{"instances", session.live_instances()},
          {"lookups", std::move(lookups)},
          {"key_events", std::move(key_events)},
          {"faults", std::move(faults)},
          {"sound",
           {{"loads", sound.counts().loads},
            {"releases", sound.counts().releases},
            {"terminate_calls", sound.counts().terminate_calls},
            {"faults", std::move(sound_faults)}}}};
}

// Answers one request of an open module.
nlohmann::json answer(host::GaugeSession& session, const nlohmann::json& request, Sent& sent) {
  if (const auto tokens = request.find("tokens"); tokens != request.end()) {
    for (const auto& [token, value] : tokens->items()) session.set_token(std::stoul(token), value.get<double>());
  }
  const std::string call = request.at("call").get<std::string>();
  nlohmann::json result = nlohmann::json::object();
  if (call == "bitmap") {
    const auto bytes = session.bitmap(request.at("resource").get<int32_t>());
    result["bitmap"] = bytes ? nlohmann::json::binary(*bytes) : nlohmann::json(nullptr);
    return result;  // reads nothing of the module's life
  }
  if (call == "add_instance") {
    session.add_instance();
  } else if (call == "kill_instance") {
    session.kill_instance();
  } else if (call == "kill_all") {
    session.kill_all();
  } else if (call == "run_frames") {
    session.run_frames(request.at("count").get<int>());
    result["frame"] = to_message(session.last_frame());
  } else if (call == "click") {
    result["hit"] = session.click({request.at("x").get<int32_t>(), request.at("y").get<int32_t>()});
  } else if (call != "sync") {
    throw ProtocolError("an unknown call " + call);
  }
  result.update(report(session, sent));
  return result;
}

}  // namespace

int run_worker(int fd, uint64_t address_space, uint64_t processor_seconds) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // a worker never outlives its bench
  ::prctl(PR_SET_NAME, "gauge-worker");  // as ps and top name it, forked or started
  // Ctrl-C and Ctrl-\ on a terminal reach every process of the command: they
  // are the bench's to act on, which ends its workers itself. A worker that
  // took them would die mid-frame and be reported as a module's failure.
  ::signal(SIGINT, SIG_IGN);
  ::signal(SIGQUIT, SIG_IGN);
  const rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);  // a crashing module leaves no core file behind
  const rlimit processor{processor_seconds, processor_seconds};
  ::setrlimit(RLIMIT_CPU, &processor);
#if !defined(GAUGE_ADDRESS_SANITIZER)
  const rlimit memory{address_space, address_space};
  ::setrlimit(RLIMIT_AS, &memory);
#else
  (void)address_space;
#endif
  if (!write_message(fd, {{"protocol", protocol_version}})) return 1;

  std::unique_ptr<host::GaugeSession> session;
  Sent sent;
  MessageReader requests(fd);
  try {
    while (auto request = requests.next()) {
      const std::string call = request->value("call", "");
      if (call == "close") break;
      nlohmann::json reply;
      try {
        if (call == "open") {
          session = std::make_unique<host::GaugeSession>(request->at("module").get<std::string>(),
                                                   model::parse_sound_mode(request->at("sound").get<std::string>()));
          reply = {{"format", session->format()}, {"description", to_message(session->description())}};
          reply.update(report(*session, sent));
        } else if (!session) {
          throw ProtocolError("a call before the module was opened");
        } else {
          reply = answer(*session, *request, sent);
        }
      } catch (const ProtocolError&) {
        throw;
      } catch (const nlohmann::json::exception& error) {
        throw ProtocolError(std::string("a malformed request: ") + error.what());
      } catch (const std::exception& error) {
        reply = {{"error", error.what()}};
        if (session) reply.update(report(*session, sent));
      }
      if (!write_message(fd, reply)) return 1;
    }
  } catch (const ProtocolError& error) {
    write_message(fd, {{"broken", error.what()}});
    return 3;
  }
  return 0;  // the session's end kills what lives and unloads the module
}

}  // namespace bench::worker
