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

TEST(ServerSettingsTest, TheFileIsTheOwnersOnlyAndReadsBackTheSame) {
  testing::TempDir dir;
  EXPECT_EQ(readServerSettings(dir.path()), std::nullopt);
  ServerSettings settings;
  settings.host = "consultorio-1";
  settings.port = 5433;
  settings.database = "quelvo";
  settings.user = "recepcion";
  settings.password = "s3cr\"eta'";
  writeServerSettings(dir.path(), settings);

  struct stat info {};
  ASSERT_EQ(::stat((dir.path() / "servidor.json").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  std::optional<ServerSettings> back = readServerSettings(dir.path());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->place(), "consultorio-1:5433/quelvo");
  EXPECT_EQ(back->password, settings.password);
  EXPECT_EQ(paramsText(*back),
            "host=consultorio-1 port=5433 dbname=quelvo user=recepcion password=s3cr\"eta' "
            "sslmode=prefer ");
  back->caFile = "/etc/quelvo/ca.pem";
  EXPECT_EQ(paramsText(*back).substr(paramsText(*back).find("sslmode")),
            "sslmode=verify-full sslrootcert=/etc/quelvo/ca.pem ");

  testing::writeFile(dir.path() / "servidor.json", "{\"host\":");
  EXPECT_THROW(readServerSettings(dir.path()), HostError);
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
