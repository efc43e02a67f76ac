// LinkProxy: a link between the computers of a test and the test's server that the test can
// break the way a practice's network breaks. It listens on loopback, forwards each connection to
// the server, and, as the test says, holds back what one side or both send (a link that drops
// packets: nothing arrives, nothing is refused, until the link is whole again and what was held
// goes on), loses it for good, or closes a connection the moment the server answers it (the
// answer lost on its way back, after the server did the work). Threads of its own; the test's
// calls are thread-safe.
#ifndef QUELVO_TESTS_SERVER_LINK_PROXY_H_
#define QUELVO_TESTS_SERVER_LINK_PROXY_H_

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/db/server_backend.h"

namespace quelvo::testing {

class LinkProxy {
 public:
  enum class Mode {
    kPass,               // everything goes through
    kHoldAnswers,        // what the server sends waits
    kHoldAll,            // nothing goes either way: a silent link
    kDropAll,            // what either side sends is lost for good
    kCloseOnAnswer,      // a connection closes as soon as the server answers on it
    kCloseOnceOnAnswer,  // the same for one connection; then everything goes through
  };

  // Forwards to 127.0.0.1:`serverPort` (the environment's PGPORT when 0).
  explicit LinkProxy(int serverPort = 0)
      : serverPort_(serverPort != 0 ? serverPort : environmentPort()) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 16);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
  }
  ~LinkProxy() {
    stop_ = true;
    acceptor_.join();
    std::lock_guard lock(mutex_);
    for (std::thread& link : links_) link.join();
    ::close(listener_);
  }
  LinkProxy(const LinkProxy&) = delete;
  LinkProxy& operator=(const LinkProxy&) = delete;

  void setMode(Mode mode) { mode_ = mode; }
  // `base` reaching the server through this link.
  ServerParams params(ServerParams base) const {
    base.emplace_back("host", "127.0.0.1");
    base.emplace_back("port", std::to_string(port_));
    return base;
  }

 private:
  static int environmentPort() {
    const char* port = std::getenv("PGPORT");
    return port != nullptr ? std::atoi(port) : 5432;
  }

  void acceptLoop() {
    while (!stop_) {
      pollfd fd{listener_, POLLIN, 0};
      if (::poll(&fd, 1, 50) <= 0) continue;
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      std::lock_guard lock(mutex_);
      links_.emplace_back([this, client] { serve(client); });
    }
  }

  int connectToServer() const {
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(serverPort_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(server);
      return -1;
    }
    return server;
  }

  // Moves what the link may carry now; false once either side has closed.
  static bool pass(int from, int to, std::string& held, bool hold, bool readable,
                   bool drop = false) {
    if (readable) {
      char buffer[16384];
      const ssize_t got = ::read(from, buffer, sizeof buffer);
      if (got <= 0) return false;
      if (!drop) held.append(buffer, static_cast<size_t>(got));
    }
    while (!hold && !held.empty()) {
      const ssize_t sent = ::write(to, held.data(), held.size());
      if (sent <= 0) return false;
      held.erase(0, static_cast<size_t>(sent));
    }
    return true;
  }

  void serve(int client) {
    const int server = connectToServer();
    std::string toServer;
    std::string toClient;
    while (!stop_ && server >= 0) {
      pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
      ::poll(fds, 2, 20);
      const Mode mode = mode_;
      const bool fromClient = (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
      const bool fromServer = (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
      if ((mode == Mode::kCloseOnAnswer || mode == Mode::kCloseOnceOnAnswer) && fromServer) {
        Mode once = Mode::kCloseOnceOnAnswer;
        mode_.compare_exchange_strong(once, Mode::kPass);
        break;
      }
      const bool drop = mode == Mode::kDropAll;
      if (!pass(client, server, toServer, mode == Mode::kHoldAll, fromClient, drop)) break;
      if (!pass(server, client, toClient, mode == Mode::kHoldAll || mode == Mode::kHoldAnswers,
                fromServer, drop)) {
        break;
      }
    }
    if (server >= 0) ::close(server);
    ::close(client);
  }

  const int serverPort_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<Mode> mode_{Mode::kPass};
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> links_;
};

}  // namespace quelvo::testing

#endif  // QUELVO_TESTS_SERVER_LINK_PROXY_H_
