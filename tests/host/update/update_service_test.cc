/*
 * Runs UpdateService against a loopback server: a check fetches the manifest and may give an
 * offer, and an install downloads the offered file, verifies its signature and passes it to the
 * installer. A test first sets the server's answers, then calls the service, then looks at what
 * FakeInstaller recorded and at which requests or connections arrived. The certificates and the
 * signing key are shared by the suite, while the server and the records are new for each test.
 * Client and server share one event loop, so the progress callback is where a test can act in the
 * middle of a download.
 */
#include "host/update/update_service.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <vector>

#include "core/base/store_error.h"
#include "update_test_support.h"

namespace quelvo::host {
namespace {

using quelvo::testing::Delivery;
using quelvo::testing::LoopbackServer;
using quelvo::testing::MinisignKeyPair;
using quelvo::testing::Response;
using quelvo::testing::TestPki;

const QString kManifestPath = QStringLiteral("/updater/latest.json");
const QString kInstallerPath = QStringLiteral("/descargas/quelvo_1.0.2_amd64.deb");

// Records what it was asked to install (the file is gone once the install returns) and the
// version and signature handed along for the installer's own check.
class FakeInstaller final : public Installer {
 public:
  // The records belong to the fixture because the service owns the installer and destroys it with
  // itself. The vectors have to outlive the service.
  FakeInstaller(std::vector<QByteArray>* installed, std::vector<UpdatePackage>* packages)
      : installed_(installed), packages_(packages) {}
  QString fileSuffix() const override { return QStringLiteral(".deb"); }
  void install(const UpdatePackage& package) override {
    QFile in(package.file);
    // If the file cannot be opened this returns before either push, so the two records keep the
    // same length and matching positions.
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    installed_->push_back(in.readAll());
    packages_->push_back(package);
  }

 private:
  std::vector<QByteArray>* installed_;
  std::vector<UpdatePackage>* packages_;
};

// An installer of some size, so the download arrives in several pieces.
QByteArray installerBytes() {
  // Gives the same bytes on each call, starting with "paquete de Quelvo 0", so a test can sign one
  // result and serve another. The loop stops at the first line that reaches 600,000 bytes.
  QByteArray bytes;
  for (int i = 0; bytes.size() < 600'000; ++i)
    bytes += "paquete de Quelvo " + QByteArray::number(i) + '\n';
  return bytes;
}

// Gives the message of a HostError, or "(no falló)", which no test expects, when nothing was
// thrown. Other exceptions pass through and fail the test.
std::string hostErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const HostError& e) {
    return e.what();
  }
  return "(no falló)";
}

class UpdateServiceTest : public ::testing::Test {
 protected:
  // Each fixture's server is built over pki_, so both objects have to exist before the first
  // fixture and last until the final one is gone.
  static void SetUpTestSuite() {
    pki_ = new TestPki();
    key_ = new MinisignKeyPair();
  }
  static void TearDownTestSuite() {
    delete pki_;
    delete key_;
  }

  UpdateServiceTest() : server_(pki_) {}

  // Without an argument the service looks at this fixture's own server. It runs as version 1.0.1,
  // so 1.0.2 counts as newer.
  std::unique_ptr<UpdateService> service(const QString& manifestUrl = {}) {
    UpdateSettings settings;
    settings.manifestUrl = QUrl(manifestUrl.isEmpty() ? server_.url(kManifestPath) : manifestUrl);
    settings.publicKeyText = key_->publicKeyText();
    // The test authority is known to no system, so without this line the TLS handshake with the
    // loopback server would be refused.
    settings.extraCertificateAuthorities = pki_->authority();
    // Bounds how long the silent server case has to wait.
    settings.checkTimeout = std::chrono::milliseconds(1500);
    return std::make_unique<UpdateService>(
        settings, QStringLiteral("1.0.1"),
        std::make_unique<FakeInstaller>(&installed_, &packages_));
  }

  // Builds the manifest without judging it: the version may be old, the signature wrong and the
  // address plain http, which is how the refusal cases are made. The single installer is listed
  // under the key of the platform running the tests, so the service finds it there.
  QByteArray manifest(const QString& version, const QByteArray& signature,
                      const QString& installerUrl = {}) {
    QJsonObject linux{{QStringLiteral("url"),
                       installerUrl.isEmpty() ? server_.url(kInstallerPath) : installerUrl},
                      {QStringLiteral("signature"), QString::fromLatin1(signature.toBase64())}};
    QJsonObject root{{QStringLiteral("version"), version},
                     {QStringLiteral("notes"), QStringLiteral("Agenda más rápida")},
                     {QStringLiteral("pubDate"), QStringLiteral("2026-03-07T12:00:00Z")},
                     {QStringLiteral("platforms"), QJsonObject{{currentPlatformKey(), linux}}}};
    return QJsonDocument(root).toJson();
  }

  // Publishes version 1.0.2 whose installer is served as `served` and signed as `signature`.
  void publish(const QByteArray& served, const QByteArray& signature,
               Delivery delivery = Delivery::kWithLength) {
    // The signature is published as given, whether or not it belongs to `served`; the refusal
    // tests pass pairs that do not match.
    server_.answer(kManifestPath, Response{200, manifest(QStringLiteral("1.0.2"), signature)});
    server_.answer(kInstallerPath, Response{200, served, delivery});
  }

  // Checks, then installs what the check offered; gives the pushed percentages.
  std::vector<int> checkAndInstall(UpdateService& updates) {
    // Exceptions from either step go through to the caller, which may wrap this in hostErrorOf. An
    // empty result can mean that no percentage was pushed or that there was no offer, so the
    // callers that expect it also check what was installed.
    std::optional<UpdateOffer> offer = updates.check();
    EXPECT_TRUE(offer.has_value());
    std::vector<int> percents;
    if (offer) updates.install(*offer, [&percents](int percent) { percents.push_back(percent); });
    return percents;
  }

  static TestPki* pki_;
  static MinisignKeyPair* key_;
  LoopbackServer server_;
  std::vector<QByteArray> installed_;
  std::vector<UpdatePackage> packages_;
};

TestPki* UpdateServiceTest::pki_ = nullptr;
MinisignKeyPair* UpdateServiceTest::key_ = nullptr;

TEST_F(UpdateServiceTest, OffersNothingForTheSameOrAnOlderVersion) {
  // The signature is a real one, which leaves the version as the only reason for not making an
  // offer.
  const QByteArray signature = key_->sign(installerBytes());
  for (const char* version : {"1.0.1", "1.0.0", "0.9.9"}) {
    server_.answer(kManifestPath, Response{200, manifest(QString::fromLatin1(version), signature)});
    EXPECT_FALSE(service()->check().has_value()) << version;
  }
  EXPECT_TRUE(installed_.empty());
}

TEST_F(UpdateServiceTest, InstallsANewerVersionWithProgressEndingAt100) {
  const QByteArray bytes = installerBytes();
  // The server keeps back the second part until sendRest(), so a percentage below 100 has to be
  // pushed while the download is still open.
  publish(bytes, key_->sign(bytes), Delivery::kHeldHalfway);
  auto updates = service();

  std::optional<UpdateOffer> offer = updates->check();
  ASSERT_TRUE(offer.has_value());
  EXPECT_EQ(offer->version, QStringLiteral("1.0.2"));
  EXPECT_EQ(offer->notes, QStringLiteral("Agenda más rápida"));

  std::vector<int> percents;
  // The callback releases the rest of the file. If progress were reported only at the end, the
  // download would never get there.
  updates->install(*offer, [this, &percents](int percent) {
    percents.push_back(percent);
    server_.sendRest();
  });
  ASSERT_GE(percents.size(), 2u);
  EXPECT_EQ(percents.back(), 100);
  // Strictly rising: the same percentage is not pushed twice, however many pieces arrive.
  for (size_t i = 1; i < percents.size(); ++i) EXPECT_GT(percents[i], percents[i - 1]);
  ASSERT_EQ(installed_.size(), 1u);
  EXPECT_EQ(installed_[0], bytes);
}

TEST_F(UpdateServiceTest, HandsTheInstallerTheOfferedVersionAndSignature) {
  const QByteArray bytes = installerBytes();
  const QByteArray signature = key_->sign(bytes);
  publish(bytes, signature);
  auto updates = service();
  checkAndInstall(*updates);
  ASSERT_EQ(packages_.size(), 1u);
  EXPECT_EQ(packages_[0].version, QStringLiteral("1.0.2"));
  // Compares with the signature as the key made it, so the installer gets the decoded bytes and
  // not the manifest's base64 text.
  EXPECT_EQ(packages_[0].signature, signature);
}

TEST_F(UpdateServiceTest, InstallsTheOfferedVersionWhateverALaterCheckFound) {
  const QByteArray older = installerBytes();
  // The extra line makes the two files differ, so the bytes that were installed tell which version
  // was fetched.
  const QByteArray newer = older + "1.0.3\n";
  const QString newerPath = QStringLiteral("/descargas/quelvo_1.0.3_amd64.deb");
  server_.answer(kInstallerPath, Response{200, older});
  server_.answer(newerPath, Response{200, newer});
  auto updates = service();

  server_.answer(kManifestPath,
                 Response{200, manifest(QStringLiteral("1.0.2"), key_->sign(older))});
  ASSERT_TRUE(updates->check().has_value());
  server_.answer(kManifestPath, Response{200, manifest(QStringLiteral("1.0.3"), key_->sign(newer),
                                                       server_.url(newerPath))});
  ASSERT_EQ(updates->check()->version, QStringLiteral("1.0.3"));

  // The second check must not replace the first offer: a user who accepted 1.0.2 gets its address
  // and its signature, although 1.0.3 is known by now.
  updates->installOffered(QStringLiteral("1.0.2"), {});
  ASSERT_EQ(installed_.size(), 1u);
  EXPECT_EQ(installed_[0], older);
  EXPECT_EQ(packages_[0].version, QStringLiteral("1.0.2"));
  EXPECT_EQ(server_.requests().last(), kInstallerPath);

  // No check ever offered 1.0.4, so it is refused and the count of installs stays at one.
  EXPECT_EQ(hostErrorOf([&] { updates->installOffered(QStringLiteral("1.0.4"), {}); }),
            "No hay una versión nueva para instalar.");
  EXPECT_EQ(installed_.size(), 1u);
}

TEST_F(UpdateServiceTest, ASecondInstallWhileOneRunsIsRefusedWithItsOwnCode) {
  const QByteArray bytes = installerBytes();
  publish(bytes, key_->sign(bytes), Delivery::kHeldHalfway);
  auto updates = service();
  const std::optional<UpdateOffer> offer = updates->check();
  ASSERT_TRUE(offer.has_value());

  std::optional<StoreError> refusal;
  // The second attempt is made from inside the first one's progress callback, while the held
  // download is certainly still running. It is tried only on the first percentage; sendRest() then
  // lets the outer install finish.
  updates->install(*offer, [&](int) {
    if (!refusal) {
      try {
        updates->installOffered(QStringLiteral("1.0.2"), {});
      } catch (const StoreError& e) {
        refusal = e;
      }
    }
    server_.sendRest();
  });
  ASSERT_TRUE(refusal.has_value());
  // The code can hold more than one type, and std::get throws if it is not a string, which would
  // fail the test as well.
  EXPECT_EQ(std::get<std::string>(refusal->code()), "failed-precondition");
  EXPECT_STREQ(refusal->what(), "La versión nueva ya se está descargando.");
  // The refused attempt installed nothing and did not disturb the one already running.
  EXPECT_EQ(installed_.size(), 1u);

  // Once it has ended, installing is possible again.
  server_.answer(kInstallerPath, Response{200, bytes});
  // This time the whole file is served at once, since an empty progress callback could not release
  // a held one.
  updates->install(*offer, {});
  EXPECT_EQ(installed_.size(), 2u);
}

TEST_F(UpdateServiceTest, AcceptsMinisignsLegacySignature) {
  const QByteArray bytes = installerBytes();
  // Minisign's legacy form signs the file's bytes themselves, the current one their BLAKE2b hash.
  // The same public key has to verify both.
  publish(bytes, key_->sign(bytes, /*legacy=*/true));
  auto updates = service();
  checkAndInstall(*updates);
  EXPECT_EQ(installed_.size(), 1u);
}

TEST_F(UpdateServiceTest, RefusesAnInstallerThatDoesNotMatchItsSignature) {
  const QByteArray bytes = installerBytes();
  QByteArray tampered = bytes;
  // The generated text contains no 'X', so this always changes a byte, and the length stays the
  // same.
  tampered[1000] = 'X';
  // A correct signature of the right bytes by a key the service does not know, which gets a
  // message of its own.
  const QByteArray otherKeySignature = MinisignKeyPair().sign(bytes);
  QByteArray swappedComment = key_->sign(bytes);
  // Minisign signs the trusted comment too, so changing it alone has to spoil the signature. If
  // the text to replace were not found, the signature would stay valid and the row would report
  // "(no falló)".
  swappedComment.replace("trusted comment: quelvo de prueba", "trusted comment: otra cosa");

  struct Case {
    const char* what;
    QByteArray served, signature;
    std::string message;
  };
  // In the last row "hola" is encoded as valid base64 by manifest(), so the manifest is accepted
  // and the refusal comes from reading the signature itself.
  const std::vector<Case> cases = {
      {"file changed", tampered, key_->sign(bytes),
       "La firma de la actualización no coincide con el archivo descargado. No se instaló nada."},
      {"file changed, legacy", tampered, key_->sign(bytes, true),
       "La firma de la actualización no coincide con el archivo descargado. No se instaló nada."},
      {"another key", bytes, otherKeySignature,
       "La actualización no está firmada con la clave de Quelvo. No se instaló nada."},
      {"trusted comment changed", bytes, swappedComment,
       "La firma de la actualización no coincide con el archivo descargado. No se instaló nada."},
      {"not a signature", bytes, "hola",
       "La firma de la actualización no es válida. No se instaló nada."},
  };
  for (const Case& c : cases) {
    publish(c.served, c.signature);
    // A new service for each row, so no offer is carried over from the one before.
    auto updates = service();
    EXPECT_EQ(hostErrorOf([&] { checkAndInstall(*updates); }), c.message) << c.what;
  }
  EXPECT_TRUE(installed_.empty());
}

TEST_F(UpdateServiceTest, WithoutALengthNoPercentageIsPushed) {
  const QByteArray bytes = installerBytes();
  publish(bytes, key_->sign(bytes), Delivery::kWithoutLength);
  auto updates = service();
  // With no total there is nothing to take a percentage of, so the callback is never called, but
  // the install still completes.
  EXPECT_TRUE(checkAndInstall(*updates).empty());
  ASSERT_EQ(installed_.size(), 1u);
  EXPECT_EQ(installed_[0], bytes);
}

TEST_F(UpdateServiceTest, AServerSendingMoreThanItAnnouncedStopsAt100) {
  // The download ends at the announced length; what the server sends past it is not the file.
  const QByteArray bytes = installerBytes();
  // The signature covers only the announced first half. If one byte past it reached the file,
  // verification would fail and nothing would be installed.
  const QByteArray announced = bytes.left(bytes.size() / 2);
  publish(bytes, key_->sign(announced), Delivery::kOverSent);
  auto updates = service();
  const std::vector<int> percents = checkAndInstall(*updates);
  ASSERT_FALSE(percents.empty());
  EXPECT_EQ(percents.back(), 100);
  for (int percent : percents) EXPECT_LE(percent, 100);
  ASSERT_EQ(installed_.size(), 1u);
  EXPECT_EQ(installed_[0], announced);
}

TEST_F(UpdateServiceTest, ACompressedDownloadCountsAsOneOfUnknownLength) {
  // The announced length is that of the compressed bytes; Qt expands them and hides it.
  const QByteArray bytes = installerBytes();
  // The signature is over the expanded bytes, which are what has to be verified and installed.
  // Measured against the compressed length, they would pass 100 percent.
  publish(bytes, key_->sign(bytes), Delivery::kDeflated);
  auto updates = service();
  EXPECT_TRUE(checkAndInstall(*updates).empty());
  ASSERT_EQ(installed_.size(), 1u);
  EXPECT_EQ(installed_[0], bytes);
}

TEST_F(UpdateServiceTest, RefusesAManifestOverPlainHttp) {
  // Built without certificates, this server speaks plain http.
  LoopbackServer plain(nullptr);
  plain.answer(kManifestPath, Response{200, manifest(QStringLiteral("1.0.2"), "x")});
  EXPECT_EQ(hostErrorOf([&] { service(plain.url(kManifestPath))->check(); }),
            "Las actualizaciones se buscan y se descargan solo por https.");
  // The address is refused before a connection is opened, not after an answer.
  EXPECT_EQ(plain.connections(), 0);
}

TEST_F(UpdateServiceTest, CheckFailuresSayWhatHappened) {
  LoopbackServer plain(nullptr);
  LoopbackServer stranger(nullptr);
  struct Case {
    const char* what;
    Response response;
    std::string message;
  };
  // The last two rows are caught at different points. The redirect is refused when the server
  // answers, while an installer address over http makes the manifest itself invalid, so the user
  // hears of it at the check and not during a download.
  const std::vector<Case> cases = {
      {"silent server", Response{200, "", Delivery::kSilent},
       "El servidor de actualizaciones no respondió a tiempo."},
      {"server error", Response{500, "roto"},
       "El servidor de actualizaciones respondió con el error 500."},
      {"not json", Response{200, "<html>"}, "La información de la versión nueva no es válida."},
      {"redirect to http",
       Response{302, "", Delivery::kWithLength, plain.url(kManifestPath).toLatin1()},
       "El servidor de actualizaciones quiso pasar a una conexión no segura."},
      {"installer over http",
       Response{200, manifest(QStringLiteral("1.0.2"), "x", plain.url(kInstallerPath))},
       "La información de la versión nueva no es válida."},
  };
  for (const Case& c : cases) {
    server_.answer(kManifestPath, c.response);
    EXPECT_EQ(hostErrorOf([&] { service()->check(); }), c.message) << c.what;
  }
  // Covers both rows that point at the plain server: neither the redirect nor the installer
  // address was followed.
  EXPECT_EQ(plain.connections(), 0);
}

TEST_F(UpdateServiceTest, RefusesAServerWhoseCertificateIsNotTrusted) {
  server_.answer(kManifestPath, Response{200, manifest(QStringLiteral("1.0.2"), "x")});
  // Built by hand because service() would add the test authority. Here the server is the same as
  // in the other tests and only the trust in its certificate is missing.
  UpdateSettings settings;
  settings.manifestUrl = QUrl(server_.url(kManifestPath));
  settings.publicKeyText = key_->publicKeyText();
  UpdateService updates(settings, QStringLiteral("1.0.1"),
                        std::make_unique<FakeInstaller>(&installed_, &packages_));
  EXPECT_EQ(hostErrorOf([&] { updates.check(); }),
            "No se pudo comprobar que el servidor de actualizaciones sea el de Quelvo "
            "(certificado no válido).");
  // The connection ends in the handshake, so the server never learns which path was wanted.
  EXPECT_TRUE(server_.requests().isEmpty());
}

TEST_F(UpdateServiceTest, RefusesAServerWhoseCertificateNamesAnotherHost) {
  // The certificate names 127.0.0.1 only; "localhost" reaches the same server.
  server_.answer(kManifestPath, Response{200, manifest(QStringLiteral("1.0.2"), "x")});
  // service() does trust the authority here, so the host name is the only thing wrong with the
  // certificate.
  QString url = server_.url(kManifestPath);
  url.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
  EXPECT_EQ(hostErrorOf([&] { service(url)->check(); }),
            "No se pudo comprobar que el servidor de actualizaciones sea el de Quelvo "
            "(certificado no válido).");
}

}  // namespace
}  // namespace quelvo::host
