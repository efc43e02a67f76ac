/*
 * Runs minisign and openssl as child processes and answers HTTP requests from a table of
 * responses. The key and certificate classes make their files in their constructors, through
 * runTool, and later calls read them back from a temporary folder that goes away with the object.
 * LoopbackServer listens from its constructor on, and serve() reacts to socket signals, so
 * requests are answered while the thread's event loop runs.
 */
#include "update_test_support.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <stdexcept>

namespace quelvo::testing {
namespace {

// A short write counts as a failure too. The file is closed on return, so a tool started next
// reads it complete.
void writeFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
    throw std::runtime_error("no pude escribir " + path.toStdString());
  }
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error("no pude leer " + path.toStdString());
  return file.readAll();
}

QByteArray reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    default:
      return "Error";
  }
}

}  // namespace

QByteArray runTool(const QString& program, const QStringList& args) {
  QProcess process;
  process.start(program, args);
  // With its input closed, a tool that prompts reads end of file instead of waiting for an answer.
  process.closeWriteChannel();
  // waitForFinished is false both when the program could not start and when 60 seconds pass. The
  // exit code means nothing after a crash, hence the test of the exit status before it.
  if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    throw std::runtime_error(program.toStdString() +
                             " falló: " + process.readAllStandardError().toStdString());
  }
  return process.readAllStandardOutput();
}

MinisignKeyPair::MinisignKeyPair() {
  // -W leaves the secret key without a password, so sign() has no prompt to answer.
  runTool(QStringLiteral(QUELVO_MINISIGN),
          {QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-p"),
           folder_.filePath(QStringLiteral("key.pub")), QStringLiteral("-s"),
           folder_.filePath(QStringLiteral("key.sec"))});
}

QString MinisignKeyPair::publicKeyText() const {
  // The whole file is encoded, comment line included, so the key line, already base64, is encoded
  // a second time.
  return QString::fromLatin1(readFile(folder_.filePath(QStringLiteral("key.pub"))).toBase64());
}

QByteArray MinisignKeyPair::sign(const QByteArray& content, bool legacy,
                                 const QString& trustedComment) const {
  const QString file = folder_.filePath(QStringLiteral("signed"));
  const QString signature = folder_.filePath(QStringLiteral("signed.minisig"));
  writeFile(file, content);
  QStringList args{QStringLiteral("-S"),
                   QStringLiteral("-s"),
                   folder_.filePath(QStringLiteral("key.sec")),
                   QStringLiteral("-m"),
                   file,
                   QStringLiteral("-x"),
                   signature,
                   QStringLiteral("-t"),
                   trustedComment};
  if (legacy) args << QStringLiteral("-l");
  runTool(QStringLiteral(QUELVO_MINISIGN), args);
  return readFile(signature);
}

TestPki::TestPki() {
  const auto path = [this](const char* name) {
    return folder_.filePath(QString::fromLatin1(name));
  };
  const QString openssl = QStringLiteral(QUELVO_OPENSSL);
  // -nodes leaves the private keys unencrypted, so the signing step and serverKey() need no
  // passphrase.
  const QStringList ecKey{QStringLiteral("-newkey"), QStringLiteral("ec"),
                          QStringLiteral("-pkeyopt"),
                          QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
  runTool(openssl,
          QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey +
              QStringList{
                  QStringLiteral("-keyout"), path("ca.key"), QStringLiteral("-out"), path("ca.pem"),
                  QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                  QStringLiteral("/CN=Quelvo prueba CA"), QStringLiteral("-addext"),
                  QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                  QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});
  runTool(openssl, QStringList{QStringLiteral("req")} + ecKey +
                       QStringList{QStringLiteral("-keyout"), path("server.key"),
                                   QStringLiteral("-out"), path("server.csr"),
                                   QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")});
  // x509 -req does not copy extensions from the request by default, so they come from this file.
  writeFile(path("server.ext"),
            "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
            "extendedKeyUsage=serverAuth\n");
  runTool(openssl, {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                    path("server.csr"), QStringLiteral("-CA"), path("ca.pem"),
                    QStringLiteral("-CAkey"), path("ca.key"), QStringLiteral("-CAcreateserial"),
                    QStringLiteral("-out"), path("server.pem"), QStringLiteral("-days"),
                    QStringLiteral("2"), QStringLiteral("-extfile"), path("server.ext")});
}

QList<QSslCertificate> TestPki::authority() const {
  return QSslCertificate::fromPath(authorityFile(), QSsl::Pem);
}

QSslCertificate TestPki::serverCertificate() const {
  return QSslCertificate(readFile(folder_.filePath(QStringLiteral("server.pem"))), QSsl::Pem);
}

QSslKey TestPki::serverKey() const {
  return QSslKey(readFile(folder_.filePath(QStringLiteral("server.key"))), QSsl::Ec, QSsl::Pem);
}

// pki is used only during construction. The signal handlers capture this, so the object must stay
// at one address.
LoopbackServer::LoopbackServer(const TestPki* pki) : tls_(pki != nullptr) {
  if (tls_) {
    auto server = std::make_unique<QSslServer>();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(pki->serverCertificate());
    configuration.setPrivateKey(pki->serverKey());
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(configuration);
    // QSslServer hands over a connection only after its handshake succeeds, so TLS connections are
    // counted here, at the start of the handshake. The handler below counts plain ones; counting
    // both there would make one good TLS connection 2.
    QObject::connect(server.get(), &QSslServer::startedEncryptionHandshake,
                     [this](QSslSocket*) { ++connections_; });
    server_ = std::move(server);
  } else {
    server_ = std::make_unique<QTcpServer>();
  }
  QObject::connect(server_.get(), &QTcpServer::pendingConnectionAvailable, [this] {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
      if (!tls_) ++connections_;
      serve(socket);
    }
  });
  if (!server_->listen(QHostAddress::LocalHost, 0)) {
    throw std::runtime_error("el servidor de prueba no pudo escuchar");
  }
}

LoopbackServer::~LoopbackServer() = default;

QString LoopbackServer::url(const QString& path) const {
  // The path goes in last, so a "%20" in it is not taken for a place marker by a later arg().
  return QStringLiteral("%1://127.0.0.1:%2%3")
      .arg(tls_ ? QStringLiteral("https") : QStringLiteral("http"))
      .arg(server_->serverPort())
      .arg(path);
}

void LoopbackServer::serve(QTcpSocket* socket) {
  QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  // A request may arrive in pieces over several readyRead signals; this buffer, one per socket,
  // lives as long as the handler that holds it.
  auto request = std::make_shared<QByteArray>();
  QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
    request->append(socket->readAll());
    if (!request->contains("\r\n\r\n")) return;
    // "GET /a?x=1 HTTP/1.1" gives the path "/a?x=1": the query is part of the key that answer()
    // must have been given.
    const QList<QByteArray> firstLine = request->left(request->indexOf("\r\n")).split(' ');
    request->clear();
    const QString path = firstLine.size() >= 2 ? QString::fromLatin1(firstLine[1]) : QString();
    // Recorded before the lookup, so paths that end in 404 or in silence are listed too.
    requests_ << path;
    const Response response = responses_.value(path, Response{404, "no existe"});
    if (response.delivery == Delivery::kSilent) return;

    QByteArray body = response.body;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                      reason(response.status) + "\r\nConnection: close\r\n";
    if (!response.location.isEmpty()) head += "Location: " + response.location + "\r\n";
    if (response.delivery == Delivery::kDeflated) {
      body = qCompress(body).mid(4);  // the zlib stream without Qt's length prefix
      head += "Content-Encoding: deflate\r\n";
    }
    // A body of 11 bytes is announced as 5 and still sent whole.
    if (response.delivery == Delivery::kOverSent) {
      head += "Content-Length: " + QByteArray::number(body.size() / 2) + "\r\n";
    } else if (response.delivery != Delivery::kWithoutLength) {
      head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    }
    // The header has announced the full length by now. Of 11 bytes, 5 go out and 6 wait in
    // heldRest_, with the connection left open. There is room for one held response, so a second
    // takes the place of the first.
    if (response.delivery == Delivery::kHeldHalfway) {
      held_ = socket;
      heldRest_ = body.mid(body.size() / 2);
      socket->write(head + "\r\n" + body.left(body.size() / 2));
      return;
    }
    socket->write(head + "\r\n" + body);
    // The socket closes once the pending bytes are written; with kWithoutLength this close marks
    // the end of the body.
    socket->disconnectFromHost();
  });
}

void LoopbackServer::sendRest() {
  // held_ is a QPointer, so it is also null once the client has left and the socket has been
  // deleted.
  if (held_ == nullptr) return;
  held_->write(heldRest_);
  held_->disconnectFromHost();
  held_ = nullptr;
  heldRest_.clear();
}

}  // namespace quelvo::testing
