// The practice's server verified: the certificate "Probar" shows is the server's own, a computer
// that accepted it connects verified against it with channel binding, and a server showing
// another certificate or none (no TLS) is refused with the reason, never taken for it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/base/store_error.h"
#include "core/db/server_backend.h"
#include "core/db/server_certificate.h"
#include "core/db/server_settings.h"
#include "db/db_test_support.h"
#include "server_test_support.h"

namespace quelvo {
namespace {

std::string env(const char* name, const char* otherwise = "") {
  const char* value = std::getenv(name);
  return value != nullptr ? value : otherwise;
}

// What a person types in "Conectar a un servidor…" for the environment's server.
ServerSettings typedSettings(const std::string& database) {
  ServerSettings settings;
  settings.host = env("PGHOST");
  settings.port = std::atoi(env("PGPORT", "5432").c_str());
  settings.database = database;
  settings.user = env("PGUSER");
  settings.password = env("PGPASSWORD");
  return settings;
}

std::string paramOf(const ServerParams& params, std::string_view keyword) {
  for (const auto& [key, value] : params) {
    if (key == keyword) return value;
  }
  return "";
}

class ServerTls : public ::testing::Test {
 protected:
  void SetUp() override {
    QUELVO_NEEDS_SERVER();
    database_ = testing::freshDatabase().front().second;
    fingerprintA_ = testing::makeCertificate(dir_.path(), "servidor-a");
    fingerprintB_ = testing::makeCertificate(dir_.path(), "servidor-b");
    testing::serverTls(dir_.path(), "servidor-a");
  }
  void TearDown() override {
    if (testing::haveServer()) testing::serverTls(dir_.path(), "");
  }

  testing::TempDir dir_;
  std::string database_;
  std::string fingerprintA_;
  std::string fingerprintB_;
};

TEST_F(ServerTls, TheAcceptedCertificateIsKeptAndEveryConnectionIsVerifiedAgainstIt) {
  // "Probar": the fingerprint shown is the server's own, as openssl prints it on the server.
  ServerSettings tried =
      withServerCertificate(typedSettings(database_), "", dir_.path() / "probando.pem");
  EXPECT_EQ(tried.certificate.fingerprint, fingerprintA_);
  EXPECT_TRUE(tried.certificate.selfSigned);

  // Accepted: kept in servidor.json, and from there every connection is verified.
  testing::TempDir data;
  writeServerSettings(data.path(), tried);
  std::optional<ServerSettings> kept = readServerSettings(data.path());
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->certificate.fingerprint, fingerprintA_);
  const ServerParams params = kept->params();
  EXPECT_EQ(paramOf(params, "sslmode"), "verify-ca");
  EXPECT_EQ(paramOf(params, "channel_binding"), "require");
  EXPECT_EQ(paramOf(params, "sslrootcert"), (data.path() / "servidor.pem").string());
  ServerBackend backend(params);
  EXPECT_TRUE(backend.connected()) << backend.lastConnectError();

  // Accepting with the fingerprint seen checks the server still shows it.
  EXPECT_NO_THROW(
      withServerCertificate(typedSettings(database_), fingerprintA_, dir_.path() / "otra-vez.pem"));
}

TEST_F(ServerTls, AnotherCertificateOrNoTlsIsRefusedSayingWhy) {
  testing::TempDir data;
  writeServerSettings(data.path(), withServerCertificate(typedSettings(database_), "",
                                                         dir_.path() / "probando.pem"));
  const ServerParams accepted = readServerSettings(data.path())->params();

  // Another server in its place (here, the same one with another certificate).
  testing::serverTls(dir_.path(), "servidor-b");
  ServerBackend other(accepted);
  EXPECT_FALSE(other.connected());
  EXPECT_TRUE(other.refused());
  EXPECT_EQ(other.lastConnectError().rfind("El servidor no es el que se configuró", 0), 0u)
      << other.lastConnectError();
  try {
    withServerCertificate(typedSettings(database_), fingerprintA_, dir_.path() / "otra.pem");
    ADD_FAILURE() << "aceptó otro certificado";
  } catch (const HostError& e) {
    EXPECT_EQ(std::string(e.what()), notTheConfiguredServer(fingerprintB_));
  }

  // A server with no TLS at all.
  testing::serverTls(dir_.path(), "");
  ServerBackend plain(accepted);
  EXPECT_FALSE(plain.connected());
  EXPECT_TRUE(plain.refused());
  EXPECT_EQ(plain.lastConnectError(), kNoTlsMessage);
  EXPECT_THROW(withServerCertificate(typedSettings(database_), "", dir_.path() / "nada.pem"),
               HostError);
}

}  // namespace
}  // namespace quelvo
