/*
 * Gives literal texts to parseReleaseManifest and isNewerVersion, with no server or file involved.
 * The parser returns a whole manifest or throws a HostError with one fixed message, while the
 * comparison answers false for a version it cannot read.
 */
#include "host/update/release_manifest.h"

#include <gtest/gtest.h>

#include "core/base/host_error.h"

namespace quelvo::host {
namespace {

TEST(ReleaseManifestTest, ReadsTheManifestWithItsInstallers) {
  const ReleaseManifest manifest = parseReleaseManifest(R"({
    "version": "1.2.0", "notes": "Mejoras", "pubDate": "2026-03-07T12:00:00Z",
    "platforms": {
      "linux-x86_64": {"url": "https://descargas.example/q.deb", "signature": "aG9sYQ=="},
      "windows-x86_64": {"url": "https://descargas.example/q.msi", "signature": "Y2hhdQ=="}}})");
  EXPECT_EQ(manifest.version, QStringLiteral("1.2.0"));
  EXPECT_EQ(manifest.notes, QStringLiteral("Mejoras"));
  ASSERT_EQ(manifest.platforms.size(), 2u);
  // The manifest carries the signature as base64 and the parser already decodes it, so users of
  // the manifest get the raw bytes.
  EXPECT_EQ(manifest.platforms.at(QStringLiteral("linux-x86_64")).signature, QByteArray("hola"));
  EXPECT_EQ(manifest.platforms.at(QStringLiteral("windows-x86_64")).url,
            QUrl(QStringLiteral("https://descargas.example/q.msi")));
  // Notes may be missing, and an empty set of platforms is still a valid manifest.
  EXPECT_FALSE(
      parseReleaseManifest(R"({"version":"1.2.0","pubDate":"2026-03-07T12:00:00Z","platforms":{}})")
          .notes.has_value());
}

TEST(ReleaseManifestTest, RefusesWhatIsNotAManifest) {
  const char* installer = R"({"url":"https://d.example/q.deb","signature":"aG9sYQ=="})";
  // Apart from the first two, each body breaks one rule of a manifest that would otherwise be
  // accepted, such as a version of two parts, a date that is a word, or an installer over http.
  // The last one closes "platforms" but not the outer object.
  const std::vector<std::string> bodies = {
      "",
      "[]",
      R"({"pubDate":"2026-03-07T12:00:00Z","platforms":{}})",
      R"({"version":"1.2","pubDate":"2026-03-07T12:00:00Z","platforms":{}})",
      R"({"version":"v1.2.0","pubDate":"2026-03-07T12:00:00Z","platforms":{}})",
      R"({"version":"1.2.0","platforms":{}})",
      R"({"version":"1.2.0","pubDate":"ayer","platforms":{}})",
      R"({"version":"1.2.0","pubDate":"2026-03-07T12:00:00Z"})",
      R"({"version":"1.2.0","notes":5,"pubDate":"2026-03-07T12:00:00Z","platforms":{}})",
      R"({"version":"1.2.0","pubDate":"2026-03-07T12:00:00Z","platforms":{"linux-x86_64":{"url":"http://d.example/q.deb","signature":"aG9sYQ=="}}})",
      R"({"version":"1.2.0","pubDate":"2026-03-07T12:00:00Z","platforms":{"linux-x86_64":{"url":"https://d.example/q.deb","signature":"no es base64!"}}})",
      R"({"version":"1.2.0","pubDate":"2026-03-07T12:00:00Z","platforms":{"linux-x86_64":{"signature":"aG9sYQ=="}}})",
      std::string(
          R"({"version":"1.2.0","pubDate":"2026-03-07T12:00:00Z","platforms":{"linux-x86_64":)") +
          installer + "}",  // truncated
  };
  for (const std::string& body : bodies) {
    try {
      parseReleaseManifest(QByteArray::fromStdString(body));
      ADD_FAILURE() << "aceptó " << body;
    } catch (const HostError& e) {
      EXPECT_STREQ(e.what(), "La información de la versión nueva no es válida.") << body;
    }
  }
}

TEST(ReleaseManifestTest, OnlyALaterVersionIsNewer) {
  struct Case {
    const char* candidate;
    const char* running;
    bool newer;
  };
  // Parts compare as numbers from left to right: 1.0.10 is newer than 1.0.9 although it sorts
  // first as text, and 2.0.0 beats 1.99.99 on its first part. A candidate that is not three plain
  // numbers is never newer, even where its digits are higher, as in "1.0.2-beta" and "01.0.2".
  const Case cases[] = {
      {"1.0.2", "1.0.1", true},   {"1.1.0", "1.0.9", true},  {"2.0.0", "1.99.99", true},
      {"1.0.10", "1.0.9", true},  {"1.0.1", "1.0.1", false}, {"1.0.0", "1.0.1", false},
      {"0.9.9", "1.0.0", false},  {"1.0", "1.0.1", false},   {"1.0.2-beta", "1.0.1", false},
      {"01.0.2", "1.0.1", false}, {"", "1.0.1", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isNewerVersion(QString::fromLatin1(c.candidate), QString::fromLatin1(c.running)),
              c.newer)
        << c.candidate << " vs " << c.running;
  }
}

}  // namespace
}  // namespace quelvo::host
