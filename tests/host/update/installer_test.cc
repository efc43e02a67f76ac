#include "host/update/installer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/store/store_error.h"

namespace quelvo::host {
namespace {

// As root the package goes straight to dpkg, which refuses a file that is not a package; the
// failure must reach the user as a message, never pass for an installed update. (Without root
// it would go through pkexec, which asks for a password: not something to run in a test.)
TEST(SystemInstallerTest, AFileDpkgRefusesIsAFailedInstall) {
  if (::geteuid() != 0 || !QFile::exists(QStringLiteral("/usr/bin/dpkg"))) {
    GTEST_SKIP() << "hace falta ser root y tener dpkg";
  }
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("quelvo-9.9.9.deb"));
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write("esto no es un paquete\n");
  out.close();

  auto installer = makeSystemInstaller();
  EXPECT_EQ(installer->fileSuffix(), QStringLiteral(".deb"));
  EXPECT_FALSE(installer->startsProgramItself());
  try {
    installer->install(file);
    ADD_FAILURE() << "dpkg aceptó un archivo que no es un paquete";
  } catch (const HostError& e) {
    EXPECT_STREQ(e.what(), "No se pudo instalar la actualización (dpkg terminó con el código 1).");
  }
}

}  // namespace
}  // namespace quelvo::host
