// Modules in worker processes: whatever a module does to its worker (abort,
// crash, exit, hang), the bench gets one clear ModuleError naming the module,
// the call and the cause, and goes on; so it does when the worker itself
// misbehaves (silent, talking nonsense, speaking another protocol). A worker
// holds nothing of the bench's but its own connection.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "worker/open_module.h"
#include "worker/worker_session.h"

namespace bench::testing {
namespace worker_isolation_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr uint32_t input_token = 0x1;
constexpr uint32_t behaviour_token = 0x10;
enum Behaviour { returns_the_input, aborts, loops_forever, executes_an_invalid_instruction, exits_the_process };

// Limits no worker meets only by being slow, however loaded the machine: a
// test that is not about a time limit never runs into one.
worker::WorkerLimits patient_limits() {
  worker::WorkerLimits limits;
  limits.start_timeout = 300s;
  limits.call_timeout = 300s;
  return limits;
}

// Patient limits, but for a request that never gets an answer: the limit under test.
worker::WorkerLimits limits_with_call_timeout(std::chrono::milliseconds call_timeout) {
  worker::WorkerLimits limits = patient_limits();
  limits.call_timeout = call_timeout;
  return limits;
}

std::unique_ptr<worker::WorkerSession> wild_session(const worker::WorkerLimits& limits = patient_limits()) {
  return std::make_unique<worker::WorkerSession>(GAUGE_WILD_MODULE, model::SoundMode::present, GAUGE_BENCH_EXECUTABLE, limits);
}

std::string failure_of(host::ModuleSession& session, int behaviour) {
  session.set_token(behaviour_token, behaviour);
  try {
    session.run_frames(1);
  } catch (const model::ModuleError& error) {
    return error.what();
  }
  return "no error";
}

TEST(WorkerTest, AHealthyModuleRunsItsInstancesInOneWorker) {
  auto session = wild_session();
  EXPECT_EQ(session->format(), "native");
  EXPECT_EQ(session->description().gauge_name, "Wild");
  session->add_instance();
  session->add_instance();
  session->set_token(input_token, 42.5);
  session->run_frames(2);
  EXPECT_EQ(session->live_instances(), 2);
  EXPECT_EQ(session->value(1), 42.5);
  session->kill_instance();
  EXPECT_EQ(session->live_instances(), 1);
  session->set_token(input_token, -3);  // travels with the next call
  session->run_frames(1);
  EXPECT_EQ(session->value(1), -3);
}

// This process's children that run as workers, by the name they take.
std::vector<pid_t> own_workers() {
  std::vector<pid_t> workers;
  for (const auto& process : fs::directory_iterator("/proc")) {
    std::ifstream stat(process.path() / "stat");
    std::string text;
    if (!std::getline(stat, text)) continue;
    const size_t name_end = text.rfind(')');
    if (name_end == std::string::npos || text.find("(gauge-worker)") == std::string::npos) continue;
    std::istringstream rest(text.substr(name_end + 2));
    char state = 0;
    pid_t parent = 0;
    if (rest >> state >> parent && parent == ::getpid()) workers.push_back(std::stoi(process.path().filename()));
  }
  return workers;
}

// Ctrl-C and Ctrl-\ on a terminal signal every process of the command, its
// workers too: the bench acts on them, and a worker goes on as if none came.
TEST(WorkerTest, TheTerminalsInterruptIsLeftToTheBench) {
  auto session = wild_session();
  session->add_instance();
  const std::vector<pid_t> workers = own_workers();
  ASSERT_EQ(workers.size(), 1u);
  ASSERT_EQ(::kill(workers.front(), SIGINT), 0);
  ASSERT_EQ(::kill(workers.front(), SIGQUIT), 0);
  session->set_token(input_token, 7);
  session->run_frames(1);
  EXPECT_EQ(session->value(1), 7);
}

struct Misdeed {
  const char* name;
  int behaviour;
  std::string message;
};

class ModuleMisdeedTest : public ::testing::TestWithParam<Misdeed> {};

TEST_P(ModuleMisdeedTest, BecomesOneModuleErrorAndStaysOne) {
  // Room for the healthy calls on a loaded machine; the looping one meets it.
  auto session = wild_session(limits_with_call_timeout(2000ms));
  session->add_instance();
  EXPECT_EQ(failure_of(*session, GetParam().behaviour),
            "WildGauge: its worker " + GetParam().message + " during a frame");
  // The module is gone; every later call says so, and nothing waits.
  EXPECT_EQ(failure_of(*session, returns_the_input), "WildGauge: its worker " + GetParam().message + " during a frame");
  EXPECT_THROW(session->kill_all(), model::ModuleError);
  ASSERT_TRUE(session->failure().has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Misdeeds, ModuleMisdeedTest,
    ::testing::Values(Misdeed{"Aborts", aborts, "died of SIGABRT"},
                      Misdeed{"ExecutesAnInvalidInstruction", executes_an_invalid_instruction, "died of SIGILL"},
                      Misdeed{"ExitsTheProcess", exits_the_process, "exited with status 7"},
                      Misdeed{"LoopsForever", loops_forever, "answered nothing within 2000 ms and was ended"}),
    [](const ::testing::TestParamInfo<Misdeed>& info) { return std::string(info.param.name); });

TEST(WorkerTest, OtherModulesGoOnWhenOneWorkerDies) {
  auto doomed = wild_session();
  auto healthy = wild_session();
  doomed->add_instance();
  healthy->add_instance();
  failure_of(*doomed, aborts);
  healthy->set_token(input_token, 7);
  healthy->run_frames(1);
  EXPECT_EQ(healthy->value(1), 7);
}

// A stand-in for the worker executable: a shell script doing `body`, with
// its end of the connection on descriptor 3 as a real worker has it.
class FakeWorker : public ::testing::Test {
 protected:
  fs::path script(const std::string& body) {
    const fs::path path = directory_ / "fake-worker";
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }
  // `start_timeout`: how long the script may take to greet the bench.
  std::string opening_with(const std::string& body, std::chrono::milliseconds start_timeout = 300s) {
    worker::WorkerLimits limits = patient_limits();
    limits.start_timeout = start_timeout;
    try {
      worker::WorkerSession session(GAUGE_WILD_MODULE, model::SoundMode::present, script(body), limits);
    } catch (const model::ModuleError& error) {
      return error.what();
    }
    return "no error";
  }
  void SetUp() override {
    directory_ = fs::temp_directory_path() / ("fake-worker-" + std::to_string(::getpid()));
    fs::create_directories(directory_);
  }
  void TearDown() override { fs::remove_all(directory_); }
  fs::path directory_;
};

TEST_F(FakeWorker, EveryWayAWorkerCanFailIsNamed) {
  EXPECT_EQ(opening_with("exit 3"), "WildGauge: its worker exited with status 3");
  EXPECT_EQ(opening_with("echo 'out of luck' >&2; exit 4"),
            "WildGauge: its worker exited with status 4 (it said: out of luck)");
  EXPECT_EQ(opening_with("exec sleep 30", 500ms), "WildGauge: its worker answered nothing within 500 ms and was ended");
  // "garb" read as a length is far beyond any message.
  EXPECT_EQ(opening_with("printf 'garbage' >&3; exec sleep 30"),
            "WildGauge: its worker broke the protocol: a message of 1651663207 bytes, more than any message");
  // Killed halfway through its greeting (12 bytes said, 3 sent): the signal is the cause.
  EXPECT_EQ(opening_with(R"(printf '\014\000\000\000\241\150p' >&3; kill -KILL $$)"),
            "WildGauge: its worker died of SIGKILL");
  // A well-formed greeting in another protocol version: {"protocol": 99}.
  EXPECT_EQ(opening_with(R"(printf '\014\000\000\000\241\150protocol\030\143' >&3; exec sleep 30)"),
            "WildGauge: its worker speaks protocol 99, the bench 1");
}

TEST_F(FakeWorker, HoldsNoDescriptorOfTheBenchButItsConnectionAndStandardStreams) {
  // A descriptor the bench holds without close-on-exec, as a client's
  // connection or a file opened by a library may be.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  constexpr int held = 100;
  ASSERT_EQ(::dup2(ends[0], held), held);
  EXPECT_EQ(opening_with("for fd in 0 1 2 3; do [ -e /proc/$$/fd/$fd ] || exit 8; done\n"
                         "[ -e /proc/$$/fd/100 ] && exit 9\n"
                         "exit 3"),
            "WildGauge: its worker exited with status 3");
  ::close(held);
  ::close(ends[0]);
  ::close(ends[1]);
}

TEST(WorkerTest, AModuleThatCannotBeFoundIsRefusedBeforeAnyWorkerStarts) {
  try {
    worker::open_module("/nonexistent/Nowhere.gau");
    FAIL() << "opened";
  } catch (const model::ModuleError& error) {
    EXPECT_STREQ(error.what(), "module Nowhere: no such file: /nonexistent/Nowhere.gau");
  }
}

}  // namespace worker_isolation_test
}  // namespace bench::testing
