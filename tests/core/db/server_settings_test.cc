#include "core/db/server_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "core/base/store_error.h"
#include "db/db_test_support.h"

namespace quelvo {
namespace {

std::string paramsText(const ServerSettings& settings) {
  std::string text;
  for (const auto& [keyword, value] : settings.params()) text += keyword + "=" + value + " ";
  return text;
}

// A certificate that signed itself, as a practice's server shows one, and its fingerprint as
// `openssl x509 -noout -fingerprint -sha256` prints it.
constexpr char kCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBhTCCASugAwIBAgIUPV/ODseD3jcSdTbspHAjNhIuyCswCgYIKoZIzj0EAwIw
GDEWMBQGA1UEAwwNY29uc3VsdG9yaW8tMTAeFw0yNzAxMDMwMzU0MTNaFw0zNjEy
MzEwMzU0MTNaMBgxFjAUBgNVBAMMDWNvbnN1bHRvcmlvLTEwWTATBgcqhkjOPQIB
BggqhkjOPQMBBwNCAASmWXHPY16/PUTx39ItMwOzF8kGRxH4xucaq/D5tOPCGeS+
c/0ecXSwhKCs63iL0EjF6wtabC1nYmjvng5Z6RQvo1MwUTAdBgNVHQ4EFgQUj070
hKXX9XCNKzmXv4uti5i0fZ4wHwYDVR0jBBgwFoAUj070hKXX9XCNKzmXv4uti5i0
fZ4wDwYDVR0TAQH/BAUwAwEB/zAKBggqhkjOPQQDAgNIADBFAiEA6Y3iuXTQh6+Q
SQ4HHdM3EVe/Q8fvi9cyXn5AknvvWMkCIGOIQRpN6ATE3TBr5ihwS4rq8RF6IcHI
0ViJwVc5tybn
-----END CERTIFICATE-----
)";
constexpr char kFingerprint[] =
    "10:A7:50:97:69:7F:9F:8C:3F:D5:2C:04:01:4B:F7:03:0F:5C:34:F2:D3:93:E3:7B:2C:8C:02:0D:7A:D6:69:"
    "AD";

TEST(ServerSettingsTest, TheFileIsTheOwnersOnlyAndReadsBackTheSame) {
  testing::TempDir dir;
  EXPECT_EQ(readServerSettings(dir.path()), std::nullopt);
  ServerSettings settings;
  settings.host = "consultorio-1";
  settings.port = 5433;
  settings.database = "quelvo";
  settings.user = "recepcion";
  settings.password = "s3cr\"eta'";
  settings.certificate = certificateFromPem(kCertificate);
  EXPECT_EQ(settings.certificate.fingerprint, kFingerprint);
  EXPECT_TRUE(settings.certificate.selfSigned);
  writeServerSettings(dir.path(), settings);

  for (const char* name : {"servidor.json", "servidor.pem"}) {
    struct stat info {};
    ASSERT_EQ(::stat((dir.path() / name).c_str(), &info), 0) << name;
    EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
  }
  EXPECT_EQ(testing::readFile(dir.path() / "servidor.pem"), kCertificate);
  std::optional<ServerSettings> back = readServerSettings(dir.path());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->place(), "consultorio-1:5433/quelvo");
  EXPECT_EQ(back->password, settings.password);
  EXPECT_EQ(back->certificate.fingerprint, kFingerprint);
  // Verified against the accepted certificate before the password is sent, with channel binding.
  const std::string pem = (dir.path() / "servidor.pem").string();
  EXPECT_EQ(paramsText(*back),
            "host=consultorio-1 port=5433 dbname=quelvo user=recepcion password=s3cr\"eta' "
            "sslmode=verify-ca sslrootcert=" +
                pem + " channel_binding=require ");
  // A certificate an authority signed may not be the only one it signed: the name is checked too.
  back->certificate.selfSigned = false;
  writeServerSettings(dir.path(), *back);
  EXPECT_NE(
      paramsText(*readServerSettings(dir.path())).find("sslmode=verify-full sslrootcert=" + pem),
      std::string::npos);
  back->caFile = "/etc/quelvo/ca.pem";
  EXPECT_EQ(paramsText(*back).substr(paramsText(*back).find("sslmode")),
            "sslmode=verify-full sslrootcert=/etc/quelvo/ca.pem channel_binding=require ");

  // servidor.pem lost or changed by hand: written again from servidor.json.
  testing::writeFile(dir.path() / "servidor.pem", "otro");
  readServerSettings(dir.path());
  EXPECT_EQ(testing::readFile(dir.path() / "servidor.pem"), kCertificate);

  testing::writeFile(dir.path() / "servidor.json", "{\"host\":");
  EXPECT_THROW(readServerSettings(dir.path()), HostError);
}

TEST(ServerSettingsTest, AConnectionKeptBeforeCertificatesMustBeAcceptedFirst) {
  testing::TempDir dir;
  // What an earlier version wrote: no certificate, and it connected to whatever answered.
  testing::writeFile(dir.path() / "servidor.json",
                     R"({"host":"consultorio-1","port":5432,"database":"quelvo","user":"quelvo",)"
                     R"("password":"clave"})");
  std::optional<ServerSettings> old = readServerSettings(dir.path());
  ASSERT_TRUE(old);
  EXPECT_FALSE(old->accepted());
  try {
    old->params();
    ADD_FAILURE() << "se conectaría sin verificar";
  } catch (const HostError& e) {
    EXPECT_STREQ(e.what(), kNotAcceptedMessage);
  }
  // Accepted from the file an administrator copied from the server.
  testing::writeFile(dir.path() / "copiado.pem", kCertificate);
  const ServerSettings accepted = withCertificateFile(*old, dir.path() / "copiado.pem");
  EXPECT_EQ(accepted.certificate.fingerprint, kFingerprint);
  EXPECT_NE(paramsText(accepted).find("sslrootcert=" + (dir.path() / "copiado.pem").string()),
            std::string::npos);
  testing::writeFile(dir.path() / "nada.pem", "no es un certificado");
  EXPECT_THROW(withCertificateFile(*old, dir.path() / "nada.pem"), HostError);
}

TEST(ServerSettingsTest, AddressesAndWhatIsMissingFromThem) {
  ServerSettings read =
      serverSettingsFromUrl("postgresql://recepcion@192.168.0.10:5440/consultorio");
  EXPECT_EQ(read.place(), "192.168.0.10:5440/consultorio");
  EXPECT_EQ(read.user, "recepcion");
  EXPECT_EQ(read.password, "");
  EXPECT_EQ(serverSettingsFromUrl("host=srv dbname=q").place(), "srv:5432/q");
  // A name that reads as settings stays the database's name, one setting of its own.
  read = serverSettingsFromUrl("postgresql://srv/q%20host%3Dotro%20options%3D-cx%3Dy");
  EXPECT_EQ(read.database, "q host=otro options=-cx=y");
  read.caFile = "/etc/quelvo/ca.pem";
  EXPECT_EQ(paramsText(read).rfind("host=srv port=5432 dbname=q host=otro options=-cx=y ", 0), 0u)
      << paramsText(read);

  struct Case {
    const char* url;
    const char* refusal;
  };
  const Case cases[] = {
      {"postgresql://srv", "Indicá el nombre de la base de datos."},
      {"postgresql://srv:99999/q", "El puerto debe ser un número entre 1 y 65535."},
      {"no es = una dirección", "No entiendo la dirección del servidor"},
      // A password on a command line is there for every account of the computer to read.
      {"postgresql://recepcion:clave@srv/q", "La dirección del servidor no lleva la contraseña"},
      {"host=srv dbname=q password=clave", "La dirección del servidor no lleva la contraseña"},
      {"postgresql://srv/q?password=clave", "La dirección del servidor no lleva la contraseña"},
  };
  for (const Case& c : cases) {
    try {
      serverSettingsFromUrl(c.url);
      ADD_FAILURE() << c.url;
    } catch (const HostError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.refusal, 0), 0u) << e.what();
    }
  }
}

TEST(ServerSettingsTest, APasswordFileGivesItsFirstLine) {
  testing::TempDir dir;
  const auto file = dir.path() / "clave";
  struct Case {
    const char* text;
    const char* password;  // null: refused
  };
  const Case cases[] = {
      {"s3creta\n", "s3creta"}, {"s3creta", "s3creta"}, {"con espacio \r\notra\n", "con espacio "},
      {"\nclave\n", nullptr},   {"", nullptr},
  };
  for (const Case& c : cases) {
    testing::writeFile(file, c.text);
    if (c.password != nullptr) {
      EXPECT_EQ(readPasswordFile(file), c.password) << c.text;
    } else {
      EXPECT_THROW(readPasswordFile(file), HostError) << c.text;
    }
  }
  EXPECT_THROW(readPasswordFile(dir.path() / "no-esta"), HostError);
}

}  // namespace
}  // namespace quelvo
