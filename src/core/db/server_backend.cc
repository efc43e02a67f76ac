// ServerBackend's connection: making it without blocking a caller that polls, setting up a
// server that has nothing of ours, the heartbeat that notices a silent link, and the waits on the
// socket that bound every answer. The other parts: server_statements.cc, server_commits.cc,
// server_changes.cc and server_bulk.cc.
#include "core/db/server_backend.h"

//
// Single-threaded, as the whole backend: one thread uses it.
#include <libpq-fe.h>

#include <chrono>
#include <string>

#include "core/base/store_error.h"
#include "core/db/server_backend_parts.h"
#include "core/db/server_certificate.h"
#include "core/db/server_schema.h"

namespace quelvo {

using namespace server_backend_parts;  // NOLINT(google-build-using-namespace)
                                       // parts

ServerBackend::ServerBackend(ServerParams params, ServerConnecting connecting)
    : params_(std::move(params)), connectWait_(connecting.wait) {
  if (connecting.atOnce) connectWithin(connectWait_);
}

ServerBackend::~ServerBackend() {
  kept_.reset();
  disconnect();
  if (pending_ != nullptr) PQfinish(pending_);
}

// ---- the connection ----

bool ServerBackend::connected() const {
  return conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK;
}

void ServerBackend::disconnect() {
  if (conn_ != nullptr) PQfinish(conn_);
  conn_ = nullptr;
  heartbeatSent_.reset();
  inTransaction_ = false;
}

pg_conn* ServerBackend::startConnection() {
  // The person's own settings come first; a link that stops answering is given up within a few
  // seconds either way (keepalives on an idle connection, the user timeout on one that sends),
  // and the session's own waits are ours whatever the person added.
  std::vector<std::pair<std::string, std::string>> settings;
  std::string options = server_schema::sessionOptions();
  for (const auto& [keyword, value] : params_) {
    if (keyword == "options") {
      options.insert(0, " ").insert(0, value);
    } else {
      settings.emplace_back(keyword, value);
    }
  }
  const std::pair<const char*, const char*> defaults[] = {
      {"connect_timeout", "3"},     {"keepalives", "1"},       {"keepalives_idle", "2"},
      {"keepalives_interval", "1"}, {"keepalives_count", "2"}, {"tcp_user_timeout", "3000"},
  };
  for (const auto& setting : defaults) {
    const std::string_view keyword = setting.first;
    const bool given = std::any_of(settings.begin(), settings.end(),
                                   [&](const auto& made) { return made.first == keyword; });
    if (!given) settings.emplace_back(setting.first, setting.second);
  }
  settings.emplace_back("options", options);
  settings.emplace_back("client_encoding", "UTF8");
  settings.emplace_back("application_name", "quelvo");
  std::vector<const char*> keywords;
  std::vector<const char*> values;
  for (const auto& [keyword, value] : settings) {
    keywords.push_back(keyword.c_str());
    values.push_back(value.c_str());
  }
  keywords.push_back(nullptr);
  values.push_back(nullptr);
  // expand_dbname off: a database name is only a name, never read as more settings (one typed
  // as "host=… options=…" would otherwise connect elsewhere, with what it adds).
  return PQconnectStartParams(keywords.data(), values.data(), 0);
}

void ServerBackend::noteConnectFailure(pg_conn* conn) {
  // libpq's text, on one line.
  lastConnectError_.clear();
  bool space = false;
  for (char c : std::string(conn != nullptr ? PQerrorMessage(conn) : "sin memoria")) {
    const bool blank = c == '\n' || c == '\t' || c == ' ';
    if (blank && !space && !lastConnectError_.empty()) lastConnectError_ += ' ';
    if (!blank) lastConnectError_ += c;
    space = blank;
  }
  while (!lastConnectError_.empty() && lastConnectError_.back() == ' ') {
    lastConnectError_.pop_back();
  }
  refused_ = false;
  if (std::string words = connectionRefusal(lastConnectError_); !words.empty()) {
    lastConnectError_ = std::move(words);
    refused_ = true;
  }
  if (conn != nullptr) PQfinish(conn);
}

bool ServerBackend::advanceAttempt() {
  if (connected()) return true;
  if (pending_ == nullptr) {
    pending_ = startConnection();
    pendingSince_ = SteadyClock::now();
    pendingWantsWrite_ = true;  // libpq first waits for the socket to connect
    if (pending_ == nullptr || PQstatus(pending_) == CONNECTION_BAD) {
      noteConnectFailure(std::exchange(pending_, nullptr));
      return false;
    }
  }
  // libpq is advanced only when its socket is ready, as far as it goes without waiting.
  while (waitOn(PQsocket(pending_), pendingWantsWrite_, SteadyClock::now())) {
    switch (PQconnectPoll(pending_)) {
      case PGRES_POLLING_OK:
        disconnect();
        conn_ = std::exchange(pending_, nullptr);
        return setUp();
      case PGRES_POLLING_FAILED:
        noteConnectFailure(std::exchange(pending_, nullptr));
        return false;
      case PGRES_POLLING_READING:
        pendingWantsWrite_ = false;
        break;
      default:
        pendingWantsWrite_ = true;
        break;
    }
  }
  if (SteadyClock::now() - pendingSince_ > kAttemptWithin) {
    lastConnectError_ = "el servidor no respondió";
    refused_ = false;
    PQfinish(std::exchange(pending_, nullptr));
  }
  return false;
}

bool ServerBackend::connectWithin(milliseconds wait) {
  const TimePoint deadline = SteadyClock::now() + wait;
  for (;;) {
    if (advanceAttempt()) return true;
    if (pending_ == nullptr || SteadyClock::now() >= deadline) {
      if (pending_ != nullptr) lastConnectError_ = "el servidor no respondió";
      return false;
    }
    waitOn(PQsocket(pending_), pendingWantsWrite_,
           std::min(deadline, pendingSince_ + kAttemptWithin));
  }
}

bool ServerBackend::setUp() {
  prepared_.clear();
  lastConnectError_.clear();
  refused_ = false;
  heartbeatSent_.reset();
  // The server's notices ("already exists, skipping") are nobody's business here.
  PQsetNoticeProcessor(
      conn_, [](void*, const char*) {}, nullptr);
  settingUp_ = true;
  try {
    if (PQsetnonblocking(conn_, 1) != 0) throw LinkLost{false};
    Result horizon = runScriptOnce(
        server_schema::setUpScript() + "LISTEN quelvo_changes; " + server_schema::kHorizonSql,
        kLockingAnswerWithin);
    if (lastApplied_ < 0) {
      identity_ = std::string(horizon.text(0, 0));
      lastApplied_ = horizon.number(0, 1);
      anchor_ = std::string(horizon.text(0, 2));
    }
  } catch (const LinkLost&) {
    settingUp_ = false;
    lastConnectError_ = "se cortó la conexión al prepararla";
    disconnect();
    return false;
  } catch (const std::exception& e) {
    settingUp_ = false;
    lastConnectError_ = e.what();
    disconnect();
    return false;
  }
  settingUp_ = false;
  lastHeard_ = SteadyClock::now();
  // What others wrote while this one was away is pulled next.
  news_ = true;
  return true;
}

bool ServerBackend::reconnect() { return connected() || connectWithin(connectWait_); }

bool ServerBackend::reconnectWithoutWaiting() { return advanceAttempt(); }

void ServerBackend::heartbeat() {
  if (!connected()) return;
  const TimePoint now = SteadyClock::now();
  if (heartbeatSent_) {
    if (PQflush(conn_) < 0 || PQconsumeInput(conn_) == 0) {
      disconnect();
      return;
    }
    while (PQisBusy(conn_) == 0) {
      PGresult* result = PQgetResult(conn_);
      if (result == nullptr) {
        heartbeatSent_.reset();
        lastHeard_ = now;
        return;
      }
      PQclear(result);
    }
    if (now - *heartbeatSent_ > kHeartbeatWithin) disconnect();
    return;
  }
  if (now - lastHeard_ < kHeartbeatEvery) return;
  if (PQsendQuery(conn_, "SELECT 1") != 1 || PQflush(conn_) < 0) {
    disconnect();
    return;
  }
  heartbeatSent_ = now;
}

// ---- waiting for the server, never long ----

bool ServerBackend::waitSocket(bool write, TimePoint deadline) const {
  return waitOn(PQsocket(conn_), write, deadline);
}

void ServerBackend::flushOut(TimePoint deadline) {
  for (;;) {
    const int state = PQflush(conn_);
    if (state == 0) return;
    if (state < 0) throw LinkLost{false};
    if (!waitSocket(true, deadline)) throw LinkLost{true};
    // The server may be answering what it already has: reading keeps both sides moving.
    if (PQconsumeInput(conn_) == 0) throw LinkLost{false};
  }
}

pg_result* ServerBackend::nextResult(TimePoint deadline) {
  while (PQisBusy(conn_) != 0) {
    if (!waitSocket(false, deadline)) throw LinkLost{true};
    if (PQconsumeInput(conn_) == 0) throw LinkLost{false};
  }
  if (PQstatus(conn_) != CONNECTION_OK) throw LinkLost{false};
  return PQgetResult(conn_);
}

void ServerBackend::settleHeartbeat(TimePoint deadline) {
  if (!heartbeatSent_) return;
  const TimePoint due = std::min(deadline, *heartbeatSent_ + kHeartbeatWithin);
  flushOut(due);
  while (PGresult* result = nextResult(due)) PQclear(result);
  heartbeatSent_.reset();
  lastHeard_ = SteadyClock::now();
}

std::string ServerBackend::place(std::string_view keyword) const {
  if (keyword == "password") return std::string();
  for (const auto& [key, value] : params_) {
    if (key == keyword) return value;
  }
  return std::string();
}

}  // namespace quelvo
