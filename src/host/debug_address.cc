#include "host/debug_address.h"

#include <cstdlib>
#include <iostream>

namespace quelvo::host {
namespace {

constexpr char kVariable[] = "QTWEBENGINE_REMOTE_DEBUGGING";

// A decimal port from 1 to 65535, without sign or blanks.
bool isPort(std::string_view text) {
  // Five digits at most keep the sum within int: 99999 is the largest, and the range test below
  // turns it away.
  if (text.empty() || text.size() > 5) return false;
  int port = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    port = port * 10 + (c - '0');
  }
  return port >= 1 && port <= 65535;
}

}  // namespace

std::optional<std::string> loopbackDebugAddress(std::string_view given) {
  std::string_view port = given;
  // The last colon splits off the port, so "::1:9222" gives the address "::1", which is refused.
  const size_t colon = given.rfind(':');
  if (colon != std::string_view::npos) {
    if (given.substr(0, colon) != "127.0.0.1") return std::nullopt;
    port = given.substr(colon + 1);
  }
  if (!isPort(port)) return std::nullopt;
  return "127.0.0.1:" + std::string(port);
}

void keepRemoteDebuggingOnLoopback() {
  const char* given = std::getenv(kVariable);
  if (given == nullptr) return;
  if (const std::optional<std::string> address = loopbackDebugAddress(given)) {
    setenv(kVariable, address->c_str(), 1);
    return;
  }
  // Written before the variable is removed, because `given` points into the environment.
  std::cerr << "quelvo: no abro la depuración remota en «" << given
            << "»: solo se abre en 127.0.0.1." << std::endl;
  unsetenv(kVariable);
}

}  // namespace quelvo::host
