/*
 * Exercises public-key parsing and file verification, with a new key pair and temporary folder for
 * each test. A test signs bytes in memory, writes bytes to disk and hands the parsed key, the
 * signature text and the path to verifyMinisignFile. Bad key text is reported by an exception,
 * whereas a refused signature comes back as a MinisignFailure value.
 */
#include "host/update/minisign.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "update_test_support.h"

namespace quelvo::host {
namespace {

using quelvo::testing::MinisignKeyPair;

class MinisignTest : public ::testing::Test {
 protected:
  // One fixed name serves every call, so a call overwrites the previous content. The QFile closes
  // when the function returns, before the verifier reads the path.
  std::filesystem::path fileWith(const QByteArray& content) {
    const QString path = folder_.filePath(QStringLiteral("instalador"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path.toStdString();
  }
  MinisignPublicKey key() {
    return parseMinisignPublicKeyText(keys_.publicKeyText().toStdString());
  }

  QTemporaryDir folder_;
  MinisignKeyPair keys_;
};

// 152 characters, or fewer (down to 132) when the key's id begins with zero bytes: minisign
// writes the id in the file's comment without leading zeros (the build accepts the same lengths).
TEST_F(MinisignTest, TheKeyTextIsTheBase64OfThePubFile) {
  const qsizetype length = keys_.publicKeyText().size();
  EXPECT_LE(length, 152);
  EXPECT_GE(length, 132);
  // Padded base64 writes 4 characters for each 3 bytes, so the length moves in steps of 4.
  EXPECT_EQ(length % 4, 0);
  EXPECT_NO_THROW(key());
}

TEST_F(MinisignTest, VerifiesBothAlgorithmsIncludingAnEmptyFile) {
  for (const QByteArray& content : {QByteArray("instalador de Quelvo\n"), QByteArray()}) {
    for (bool legacy : {false, true}) {
      const QByteArray signature = keys_.sign(content, legacy);
      EXPECT_EQ(signature.split('\n')[1].left(2), legacy ? QByteArray("RW") : QByteArray("RU"))
          << "minisign wrote the algorithm asked for";
      EXPECT_EQ(verifyMinisignFile(key(), signature.toStdString(), fileWith(content)),
                MinisignFailure::kNone)
          << legacy << " " << content.size();
    }
  }
}

TEST_F(MinisignTest, LegacySignaturesAboveTheSizeLimitAreRefused) {
  // The signature is genuine and 4096 bytes exceed the 1024 passed as the limit, so only the size
  // can cause this refusal.
  const QByteArray content(4096, 'q');
  EXPECT_EQ(
      verifyMinisignFile(key(), keys_.sign(content, true).toStdString(), fileWith(content), 1024),
      MinisignFailure::kBadSignature);
}

TEST_F(MinisignTest, MalformedKeysAndSignaturesAreRefused) {
  // The third text is valid base64 but decodes to just "hola", so decoding alone must not be
  // enough to accept a key.
  for (const char* text :
       {"", "no es base64!", "aG9sYQ==",
        // a .pub whose key line is a signature's
        "dW50cnVzdGVkIGNvbW1lbnQ6IHgKUlVTMXpvbDlreEl4UFJpVENYSnY1QmhlNXgyWlJPdDFjNHJSY01scjRkUmE0aE"
        "I4b1V6ajBBS0J5TkNrOWdpNjMzanZUMkYxWmp2VmZ6RjFEd3ZxNmJtM1U3ampoNCtha3dvPQo="}) {
    EXPECT_THROW(parseMinisignPublicKeyText(text), std::invalid_argument) << text;
  }
  const QByteArray good = keys_.sign("x");
  const QList<QByteArray> lines = good.split('\n');
  // After the empty text, each entry bends a genuine signature in one place. The last begins its
  // second line with RXS, which matches neither RW nor RU.
  const std::vector<QByteArray> signatures = {
      "",
      lines[0] + '\n' + lines[1],                                 // no trusted comment
      lines[0] + '\n' + lines[1] + '\n' + lines[2] + "\nAAAA\n",  // short global signature
      lines[0] + "\nRXS" + lines[1].mid(3) + '\n' + lines[2] + '\n' + lines[3] + '\n',  // "Ex"
  };
  for (const QByteArray& signature : signatures) {
    EXPECT_EQ(verifyMinisignFile(key(), signature.toStdString(), fileWith("x")),
              MinisignFailure::kMalformed)
        << signature.toStdString();
  }
}

}  // namespace
}  // namespace quelvo::host
