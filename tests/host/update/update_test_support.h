// What the update tests share: keys and signatures made by the real minisign tool, a test
// certificate authority and a server certificate for 127.0.0.1 made by openssl, and a loopback
// https server whose answers each test sets. Everything runs on the test's thread: the server
// answers while the client under test waits in its own event loop.
#ifndef QUELVO_TESTS_HOST_UPDATE_UPDATE_TEST_SUPPORT_H_
#define QUELVO_TESTS_HOST_UPDATE_UPDATE_TEST_SUPPORT_H_

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <memory>

namespace quelvo::testing {

// Runs a program to its end; fails the test when it does not exit with 0.
QByteArray runTool(const QString& program, const QStringList& args);

// A key pair made by `minisign -G`, in its own folder.
class MinisignKeyPair {
 public:
  MinisignKeyPair();
  // The base64 text of the ".pub" file (152 characters for nearly every key), as the program is
  // configured.
  QString publicKeyText() const;
  // The ".minisig" text of `content`; legacy makes minisign's old "Ed" signature.
  QByteArray sign(const QByteArray& content, bool legacy = false,
                  const QString& trustedComment = QStringLiteral("quelvo de prueba")) const;

 private:
  QTemporaryDir folder_;
};

// A certificate authority and a certificate for 127.0.0.1 (only: not "localhost") signed by it.
class TestPki {
 public:
  TestPki();
  QString authorityFile() const { return folder_.filePath(QStringLiteral("ca.pem")); }
  QList<QSslCertificate> authority() const;
  QSslCertificate serverCertificate() const;
  QSslKey serverKey() const;

 private:
  QTemporaryDir folder_;
};

// How a response is sent.
enum class Delivery {
  kWithLength,     // Content-Length of the body
  kWithoutLength,  // no length: the body ends when the connection closes
  kDeflated,       // compressed; Content-Length is that of the compressed bytes
  kOverSent,       // Content-Length announces half of the body, and the whole body is sent
  kSilent,         // the connection is accepted and nothing is ever sent
  kHeldHalfway     // with length; the second half waits for LoopbackServer::sendRest()
};

struct Response {
  int status = 200;
  QByteArray body;
  Delivery delivery = Delivery::kWithLength;
  QByteArray location;  // for redirects
};

// A loopback server: https with the given certificate, or plain http without one.
class LoopbackServer {
 public:
  LoopbackServer(const TestPki* pki);
  ~LoopbackServer();

  // "https://127.0.0.1:PORT" + path (or http:// for a plain server).
  QString url(const QString& path) const;
  void answer(const QString& path, Response response) { responses_[path] = std::move(response); }
  // Paths asked for, in order.
  const QStringList& requests() const { return requests_; }
  // Connections that ever reached the server (also those that failed the TLS handshake).
  int connections() const { return connections_; }
  // Sends the rest of a kHeldHalfway response; nothing when none is held. A client that has seen
  // part of the body calls it, so the body surely arrives in more than one piece.
  void sendRest();

 private:
  void serve(QTcpSocket* socket);

  std::unique_ptr<QTcpServer> server_;
  bool tls_;
  QMap<QString, Response> responses_;
  QStringList requests_;
  int connections_ = 0;
  QPointer<QTcpSocket> held_;
  QByteArray heldRest_;
};

}  // namespace quelvo::testing

#endif  // QUELVO_TESTS_HOST_UPDATE_UPDATE_TEST_SUPPORT_H_
