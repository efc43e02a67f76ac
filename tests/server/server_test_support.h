// Helpers for the tests that need a PostgreSQL server: whether one is there (libpq's
// environment names it), a fresh empty database per test, raw SQL for a test to look at or
// break what the backend must not be trusted to report, and stopping and starting the
// temporary cluster pg_virtualenv made.
#ifndef QUELVO_TESTS_SERVER_SERVER_TEST_SUPPORT_H_
#define QUELVO_TESTS_SERVER_SERVER_TEST_SUPPORT_H_

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/db/server_backend.h"

namespace quelvo::testing {

// Rows as one line of "path=data " in their order, so a comparison shows what differs.
inline std::string rowsText(const std::vector<DocRow>& rows) {
  std::string out;
  for (const DocRow& row : rows) out += row.path + "=" + row.data + " ";
  return out;
}

// The names of the files in `folder` (none when it does not exist).
inline std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

inline bool haveServer() { return std::getenv("PGHOST") != nullptr; }

#define QUELVO_NEEDS_SERVER()                                                                 \
  if (!::quelvo::testing::haveServer())                                                       \
  GTEST_SKIP() << "sin servidor PostgreSQL: PGHOST no está definido (scripts/test.sh corre " \
                  "estas pruebas dentro de pg_virtualenv)"

// Runs `sql` on the database `dbname` of the environment's server; fails the test on an error.
inline void runSql(const std::string& dbname, const std::string& sql) {
  const char* keywords[] = {"dbname", nullptr};
  const char* values[] = {dbname.c_str(), nullptr};
  PGconn* conn = PQconnectdbParams(keywords, values, 0);
  ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
  PGresult* result = PQexec(conn, sql.c_str());
  const ExecStatusType status = PQresultStatus(result);
  EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
      << sql << ": " << PQerrorMessage(conn);
  PQclear(result);
  PQfinish(conn);
}

// The first value `sql` answers on `dbname` ("" when it answers no row); fails the test on an
// error.
inline std::string querySql(const std::string& dbname, const std::string& sql) {
  const char* keywords[] = {"dbname", nullptr};
  const char* values[] = {dbname.c_str(), nullptr};
  PGconn* conn = PQconnectdbParams(keywords, values, 0);
  EXPECT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
  PGresult* result = PQexec(conn, sql.c_str());
  EXPECT_EQ(PQresultStatus(result), PGRES_TUPLES_OK) << sql << ": " << PQerrorMessage(conn);
  std::string value = PQntuples(result) > 0 ? PQgetvalue(result, 0, 0) : "";
  PQclear(result);
  PQfinish(conn);
  return value;
}

// A new empty database named after the running test, and the parameters that reach it.
inline ServerParams freshDatabase() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = "qt_" + std::to_string(std::hash<std::string>{}(
                                 std::string(test->test_suite_name()) + "." + test->name()));
  const char* admin = std::getenv("PGDATABASE");
  const std::string adminDb = admin != nullptr ? admin : "postgres";
  runSql(adminDb, "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
  runSql(adminDb, "CREATE DATABASE " + name);
  return {{"dbname", name}};
}

// The first line `command` prints (a shell command); fails the test when it fails.
inline std::string outputOf(const std::string& command) {
  std::string line;
  FILE* out = ::popen(command.c_str(), "r");
  EXPECT_NE(out, nullptr) << command;
  if (out == nullptr) return line;
  for (int c = std::fgetc(out); c != EOF && c != '\n'; c = std::fgetc(out)) {
    line.push_back(static_cast<char>(c));
  }
  while (std::fgetc(out) != EOF) {
  }
  EXPECT_EQ(::pclose(out), 0) << command;
  return line;
}

// A certificate that signed itself and its key, made by openssl as `dir`/`name`.crt and .key;
// answers its SHA-256 fingerprint as openssl prints it ("AB:CD:…").
inline std::string makeCertificate(const std::filesystem::path& dir, const std::string& name) {
  const std::string base = (dir / name).string();
  const std::string made = outputOf(
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
      "-days 30 -subj /CN=" +
      name + " -keyout '" + base + ".key' -out '" + base + ".crt' >/dev/null 2>&1 && echo hecho");
  EXPECT_EQ(made, "hecho") << base;
  const std::string printed =
      outputOf("openssl x509 -noout -fingerprint -sha256 -in '" + base + ".crt'");
  return printed.substr(printed.find('=') + 1);
}

// The environment's cluster with TLS on, showing the certificate `dir`/`name`.crt (copied into
// its data folder for the server's account), or with TLS off when `name` is empty. Waits until
// new connections see it.
inline void serverTls(const std::filesystem::path& dir, const std::string& name) {
  const std::string dataDir = querySql("postgres", "SHOW data_directory");
  if (!name.empty()) {
    for (const char* kind : {"crt", "key"}) {
      const std::filesystem::path to = std::filesystem::path(dataDir) / (std::string("qt.") + kind);
      std::filesystem::copy_file(dir / (name + "." + kind), to,
                                 std::filesystem::copy_options::overwrite_existing);
      const std::string own = "chown --reference='" + dataDir + "' '" + to.string() +
                              "' && chmod 600 '" + to.string() + "'";
      ASSERT_EQ(std::system(own.c_str()), 0) << own;
    }
    runSql("postgres", "ALTER SYSTEM SET ssl_cert_file = 'qt.crt'");
    runSql("postgres", "ALTER SYSTEM SET ssl_key_file = 'qt.key'");
  }
  runSql("postgres", std::string("ALTER SYSTEM SET ssl = ") + (name.empty() ? "off" : "on"));
  runSql("postgres", "SELECT pg_reload_conf()");
  const std::string wanted = name.empty() ? "off" : "on";
  for (int i = 0; i < 100 && querySql("postgres", "SHOW ssl") != wanted; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(querySql("postgres", "SHOW ssl"), wanted);
  // The certificate is read by each new connection's process from the reloaded settings.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

// Stops or starts the cluster pg_virtualenv started ("stop" or "start").
inline void cluster(const std::string& action) {
  const char* version = std::getenv("PGVERSION");
  const std::string command = "pg_ctlcluster " + std::string(version != nullptr ? version : "15") +
                              " regress " + action + (action == "stop" ? " -m fast" : "") +
                              " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace quelvo::testing

#endif  // QUELVO_TESTS_SERVER_SERVER_TEST_SUPPORT_H_
