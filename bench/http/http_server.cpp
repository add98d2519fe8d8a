#include "http/connection.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/resource.h>

#include <boost/asio/post.hpp>

#include "http/port_holder.h"

namespace bench::http {
namespace {

constexpr int listen_backlog = 1024;

// Room for as many connections as the limits allow, with the workers' and
// the panel's own files beside them.
void allow_many_files() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
}

}  // namespace

void HttpServer::State::accept() {
  acceptor.async_accept([this](beast::error_code error, tcp::socket socket) {
    if (error == asio::error::operation_aborted) return;
    if (error) {
      // Out of descriptors, most likely: a moment for connections to end.
      accept_pause.expires_after(std::chrono::milliseconds(100));
      accept_pause.async_wait([this](beast::error_code waited) {
        if (!waited) accept();
      });
      return;
    }
    take(std::move(socket));
    accept();
  });
}

void HttpServer::State::take(tcp::socket socket) {
  // The workers are no one's to write to but the server.
  ::fcntl(socket.native_handle(), F_SETFD, FD_CLOEXEC);
  beast::error_code error;
  socket.set_option(tcp::no_delay(true), error);
  const tcp::endpoint peer = socket.remote_endpoint(error);
  if (error) return;
  const asio::ip::address address = peer.address();
  const auto from_there = served_from.find(address);
  const bool room = served < limits.connections &&
                    (from_there == served_from.end() || from_there->second < limits.connections_per_address);
  // Those refused take no more than those served, or are closed unanswered.
  if (!room && open.size() >= 2 * limits.connections) return;
  auto connection = std::make_shared<Connection>(*this, std::move(socket), address, room);
  open.insert(connection);
  if (!room) return connection->refuse_as_busy();
  ++served;
  ++served_from[address];
  connection->start();
}

bool HttpServer::State::pin(const std::string& body) {
  const auto held = pinned.find(&body);
  if (held != pinned.end()) {
    ++held->second;
    return true;
  }
  if (pinned_bytes + body.size() > limits.largest_pinned) return false;
  pinned.emplace(&body, 1);
  pinned_bytes += body.size();
  return true;
}

void HttpServer::State::unpin(const std::string& body) {
  const auto held = pinned.find(&body);
  if (held == pinned.end() || --held->second > 0) return;
  pinned.erase(held);
  pinned_bytes -= body.size();
}

HttpServer::HttpServer(const std::string& host, int port, HttpLimits limits, HttpHandlers handlers)
    : streams_(std::make_shared<std::atomic<size_t>>(0)), state_(std::make_unique<State>()) {
  state_->limits = limits;
  state_->handlers = std::move(handlers);
  state_->streams = streams_;
  allow_many_files();
  const auto cannot = [&](const std::string& why) {
    return std::runtime_error(fmt::format("serve: cannot listen on {} port {}: {}", host, port, why));
  };
  beast::error_code error;
  tcp::resolver resolver(state_->io);
  const auto found = resolver.resolve(host, std::to_string(port), tcp::resolver::passive | tcp::resolver::numeric_service, error);
  if (error || found.empty()) throw cannot(error ? error.message() : "the address cannot be used");
  const tcp::endpoint endpoint = found.begin()->endpoint();
  tcp::acceptor& acceptor = state_->acceptor;
  acceptor.open(endpoint.protocol(), error);
  // Not SO_REUSEPORT, which lets a second server share the port and take
  // half its requests: a port another program holds is refused.
  if (!error) acceptor.set_option(tcp::acceptor::reuse_address(true), error);
  if (!error) acceptor.bind(endpoint, error);
  if (error == asio::error::address_in_use) {
    const std::optional<std::string> holder = port_holder(port);
    throw cannot(fmt::format("the port is taken ({} listens on it); --port 0 takes any free port",
                             holder ? *holder : "another program"));
  }
  if (error == asio::error::access_denied) {
    throw cannot(fmt::format("{}; ports below 1024 need the administrator's rights, --port 0 takes any free port",
                             error.message()));
  }
  if (!error) acceptor.listen(listen_backlog, error);
  if (error) throw cannot(error.message());
  ::fcntl(acceptor.native_handle(), F_SETFD, FD_CLOEXEC);
  state_->accept();
  state_->keep_streams_alive();
}

// The connections go with the state's io_context, whose pending handlers hold
// them; a connection's destructor touches nothing of the state.
HttpServer::~HttpServer() = default;

int HttpServer::port() const {
  beast::error_code error;
  return state_->acceptor.local_endpoint(error).port();
}

void HttpServer::run() {
  state_->io.run();
}

void HttpServer::stop() {
  state_->io.stop();
}

void HttpServer::publish(std::shared_ptr<const StreamNews> news) {
  asio::post(state_->io, [state = state_.get(), news = std::move(news)] {
    state->latest = std::move(news);
    state->tell_streams();
  });
}

}  // namespace bench::http
