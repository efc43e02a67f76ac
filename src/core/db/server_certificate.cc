/*
 * Asks a PostgreSQL server for TLS over a plain TCP socket, completes the handshake and turns what
 * the server presents into a fingerprint and a PEM to verify later connections against.
 * readServerCertificate drives this in a fixed order: connect, send the eight-byte request, read a
 * one-byte answer, then hand the same socket to OpenSSL. One deadline, set at its start, feeds the
 * connection wait and the socket timeouts. certificateFromPem builds the same result from text,
 * with no network. The last two functions turn libpq's messages and a certificate mismatch into
 * Spanish text. Failures to get a certificate leave as HostError.
 */
#include "core/db/server_certificate.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdint>
#include <memory>

#include "core/base/host_error.h"

namespace quelvo {
namespace {

using SteadyClock = std::chrono::steady_clock;

#ifdef _WIN32
using Socket = SOCKET;
constexpr Socket kNoSocket = INVALID_SOCKET;
void closeSocket(Socket s) { ::closesocket(s); }
#else
using Socket = int;
constexpr Socket kNoSocket = -1;
void closeSocket(Socket s) { ::close(s); }
#endif

// PostgreSQL's request to talk TLS: a length of 8 and the code 1234 5679.
constexpr unsigned char kSslRequest[8] = {0, 0, 0, 8, 0x04, 0xd2, 0x16, 0x2f};

// Owns the socket from the moment connectTo returns it, so each throw during the handshake still
// closes it.
struct SocketCloser {
  Socket socket = kNoSocket;
  ~SocketCloser() {
    if (socket != kNoSocket) closeSocket(socket);
  }
};

// Clamped at zero because poll takes a negative timeout as waiting without end; a deadline already
// past becomes a single immediate check.
int millisLeft(SteadyClock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for the socket to be readable (or writable); false once `deadline` has passed.
bool waitFor(Socket socket, bool write, SteadyClock::time_point deadline) {
  for (;;) {
#ifdef _WIN32
    WSAPOLLFD fd{socket, static_cast<SHORT>(write ? POLLWRNORM : POLLRDNORM), 0};
    const int ready = WSAPoll(&fd, 1, millisLeft(deadline));
#else
    pollfd fd{socket, static_cast<short>(write ? POLLOUT : POLLIN), 0};
    const int ready = ::poll(&fd, 1, millisLeft(deadline));
#endif
    // Ready also covers an error or a hang-up on the socket, so true does not mean the connection
    // succeeded; connectTo asks SO_ERROR for that.
    if (ready > 0) return true;
    if (ready == 0) return false;
    // A signal that interrupts the wait is not a failure: the loop polls again with the time still
    // left, so interruptions do not extend the deadline.
    if (errno != EINTR) return false;
  }
}

void setBlocking(Socket socket, bool blocking) {
#ifdef _WIN32
  u_long mode = blocking ? 0 : 1;
  ::ioctlsocket(socket, FIONBIO, &mode);
#else
  const int flags = ::fcntl(socket, F_GETFL, 0);
  ::fcntl(socket, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
#endif
}

// Reads and writes on the socket give up at `deadline` too.
void limitWaits(Socket socket, SteadyClock::time_point deadline) {
  // At least 1 ms, since a zero socket timeout means no timeout at all. On POSIX, 2500 ms becomes
  // 2 seconds and 500000 microseconds.
  const int millis = std::max(millisLeft(deadline), 1);
#ifdef _WIN32
  DWORD timeout = static_cast<DWORD>(millis);
#else
  timeval timeout{millis / 1000, static_cast<suseconds_t>(millis % 1000) * 1000};
#endif
  ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
               sizeof timeout);
  ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeout),
               sizeof timeout);
}

// A TCP connection to host:port, to the first of its addresses that answers before `deadline`.
Socket connectTo(const std::string& host, int port, SteadyClock::time_point deadline) {
  addrinfo hints{};
  // Either IPv4 or IPv6 addresses may come back, and they are tried in the order the resolver
  // gives.
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
    throw HostError("No pude conectar con el servidor del consultorio: no encuentro «" + host +
                    "» en la red.");
  }
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);
  for (addrinfo* address = found; address != nullptr; address = address->ai_next) {
    Socket socket = ::socket(address->ai_family, address->ai_socktype, address->ai_protocol);
    if (socket == kNoSocket) continue;
    // Non-blocking, so that connect returns at once and the wait is bounded by our deadline
    // instead of the system's own, often much longer, limit. The deadline is shared by the
    // addresses, not renewed for each.
    setBlocking(socket, false);
    const int started = ::connect(socket, address->ai_addr, address->ai_addrlen);
    bool connected = started == 0;
    if (!connected && waitFor(socket, true, deadline)) {
      // A socket turns writable when the attempt ends, whether it succeeded or was refused;
      // SO_ERROR tells which, with 0 for success.
      int error = 0;
      socklen_t length = sizeof error;
      connected = ::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error),
                               &length) == 0 &&
                  error == 0;
    }
    if (connected) {
      // Blocking again because the caller makes each send, recv and SSL_connect once and takes an
      // unfinished result as failure; the timeouts set next keep those calls from hanging.
      setBlocking(socket, true);
      limitWaits(socket, deadline);
      return socket;
    }
    closeSocket(socket);
  }
  throw HostError("No pude conectar con el servidor del consultorio: «" + host + ":" + service +
                  "» no responde.");
}

using X509Ptr = std::unique_ptr<X509, decltype(&::X509_free)>;

std::string pemOf(X509* certificate) {
  std::unique_ptr<BIO, decltype(&::BIO_free)> out(BIO_new(BIO_s_mem()), ::BIO_free);
  if (!out || PEM_write_bio_X509(out.get(), certificate) != 1) {
    throw HostError("No pude leer el certificado del servidor.");
  }
  // The pointer belongs to the memory BIO and its text has no terminating zero, so it is copied by
  // length before the BIO is freed.
  char* data = nullptr;
  const long length = BIO_get_mem_data(out.get(), &data);
  return std::string(data, static_cast<size_t>(length));
}

std::string fingerprintOf(X509* certificate) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (X509_digest(certificate, EVP_sha256(), digest, &length) != 1) {
    throw HostError("No pude leer el certificado del servidor.");
  }
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  // Two hex digits per byte, high half first, with colons between: bytes 0xAB, 0x0C give "AB:0C".
  // The 32 bytes of SHA-256 make 95 characters.
  for (unsigned int i = 0; i < length; ++i) {
    if (i > 0) text += ':';
    text += kDigits[digest[i] >> 4];
    text += kDigits[digest[i] & 0xF];
  }
  return text;
}

// The certificate is passed as both issuer and subject, so OpenSSL answers whether it names itself
// as its issuer.
bool signedItself(X509* certificate) {
  return X509_check_issued(certificate, certificate) == X509_V_OK;
}

// The parsed bytes are discarded; 16 is the room an IPv6 address needs.
bool isAddress(const std::string& host) {
  unsigned char bytes[16];
  return inet_pton(AF_INET, host.c_str(), bytes) == 1 ||
         inet_pton(AF_INET6, host.c_str(), bytes) == 1;
}

}  // namespace

ServerCertificate readServerCertificate(const std::string& host, int port,
                                        std::chrono::milliseconds within) {
  const auto deadline = SteadyClock::now() + within;
  SocketCloser socket{connectTo(host, port, deadline)};
  const char* request = reinterpret_cast<const char*>(kSslRequest);
  if (::send(socket.socket, request, sizeof kSslRequest, 0) !=
      static_cast<ssize_t>(sizeof kSslRequest)) {
    throw HostError("El servidor «" + host + "» no responde.");
  }
  char answer = 0;
  // Exactly one byte is read, as what follows on the socket belongs to TLS. A closed connection
  // (0) and a timeout (-1) end in the same message.
  if (::recv(socket.socket, &answer, 1, 0) != 1) {
    throw HostError("El servidor «" + host + "» no responde como un servidor PostgreSQL.");
  }
  if (answer == 'N') throw HostError(kNoTlsMessage);
  if (answer != 'S') {
    throw HostError("Lo que responde en «" + host + ":" + std::to_string(port) +
                    "» no es un servidor PostgreSQL.");
  }

  std::unique_ptr<SSL_CTX, decltype(&::SSL_CTX_free)> context(SSL_CTX_new(TLS_client_method()),
                                                              ::SSL_CTX_free);
  if (!context) throw HostError("No pude preparar la conexión cifrada.");
  // Nothing is checked here: the certificate is read to be shown, and kept only once the person
  // has compared its fingerprint.
  SSL_CTX_set_verify(context.get(), SSL_VERIFY_NONE, nullptr);
  SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
  std::unique_ptr<SSL, decltype(&::SSL_free)> tls(SSL_new(context.get()), ::SSL_free);
  // OpenSSL borrows the socket and does not close it. Locals are destroyed in reverse order, so
  // the TLS object goes first, then the context, then the socket.
  if (!tls || SSL_set_fd(tls.get(), static_cast<int>(socket.socket)) != 1) {
    throw HostError("No pude preparar la conexión cifrada.");
  }
  // The server name extension carries DNS names only, not literal IP addresses, so it is left out
  // for those.
  if (!isAddress(host)) SSL_set_tlsext_host_name(tls.get(), host.c_str());
  if (SSL_connect(tls.get()) != 1) {
    // OpenSSL's error queue belongs to the thread; entries left there could be mistaken for errors
    // of a later TLS call.
    ERR_clear_error();
    throw HostError("La conexión cifrada con el servidor «" + host + "» no se pudo establecer.");
  }
  X509Ptr own(SSL_get1_peer_certificate(tls.get()), ::X509_free);
  if (!own) throw HostError("El servidor «" + host + "» no mostró ningún certificado.");

  ServerCertificate certificate;
  // The fingerprint is that of the server's own certificate even when the PEM kept below is an
  // authority's.
  certificate.fingerprint = fingerprintOf(own.get());
  certificate.selfSigned = signedItself(own.get());
  if (certificate.selfSigned) {
    certificate.pem = pemOf(own.get());
  } else {
    // The authority at the top of what the server sent, when it sent one.
    STACK_OF(X509)* chain = SSL_get_peer_cert_chain(tls.get());
    // Searched from the end, where the top authority usually sits: with three certificates the
    // indexes go 2, 1, 0. A null chain starts at -1 and skips the loop. The chain is borrowed from
    // the TLS object, so nothing here frees it.
    for (int i = chain != nullptr ? sk_X509_num(chain) - 1 : -1; i >= 0; --i) {
      X509* candidate = sk_X509_value(chain, i);
      if (signedItself(candidate)) {
        certificate.pem = pemOf(candidate);
        break;
      }
    }
    if (certificate.pem.empty()) {
      throw HostError(
          "El certificado del servidor lo firmó una autoridad que el servidor no muestra, y así "
          "no se puede verificar. Usá un certificado propio del servidor (autofirmado; README, "
          "«Varias computadoras»).");
    }
  }
  SSL_shutdown(tls.get());
  return certificate;
}

ServerCertificate certificateFromPem(std::string_view pem) {
  std::unique_ptr<BIO, decltype(&::BIO_free)> in(
      BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), ::BIO_free);
  X509Ptr certificate(in ? PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr) : nullptr,
                      ::X509_free);
  if (!certificate) {
    ERR_clear_error();
    throw HostError("No encuentro un certificado en ese archivo.");
  }
  // The PEM is written anew from the parsed certificate, so surrounding text and further
  // certificates in the input are dropped. Unlike the network path, a certificate signed by an
  // authority is returned as it is, with selfSigned false.
  return {pemOf(certificate.get()), fingerprintOf(certificate.get()),
          signedItself(certificate.get())};
}

std::string connectionRefusal(std::string_view libpq) {
  auto says = [&](std::string_view text) { return libpq.find(text) != std::string_view::npos; };
  if (says("does not support SSL")) return kNoTlsMessage;
  // Must be tested before "does not exist" below: libpq's message for a missing root certificate
  // file contains those words too, and would be reported as a missing database or user.
  if (says("root certificate file")) {
    return "Falta el archivo del certificado aceptado del servidor del consultorio; aceptalo de "
           "nuevo (README, «Varias computadoras»).";
  }
  if (says("certificate verify failed") || says("does not match host name") ||
      says("certificate is not yet valid") || says("certificate has expired")) {
    // libpq's message gives no fingerprint to show, so the empty argument leaves that clause out.
    return notTheConfiguredServer("");
  }
  if (says("channel binding")) {
    return "El servidor del consultorio no verifica la contraseña con SCRAM sobre la conexión "
           "cifrada, y Quelvo no se conecta así: quien lo administra tiene que pedir «hostssl» "
           "con «scram-sha-256» (README, «Varias computadoras»). No se le envió la contraseña.";
  }
  if (says("password authentication failed") || says("no password supplied")) {
    return "El servidor del consultorio no aceptó ese usuario con esa contraseña.";
  }
  if (says("no pg_hba.conf entry")) {
    return "El servidor del consultorio no deja entrar a esta computadora con ese usuario a esa "
           "base (pg_hba.conf).";
  }
  if (says("does not exist")) {
    return "El servidor del consultorio no tiene esa base de datos o ese usuario.";
  }
  return std::string();
}

std::string notTheConfiguredServer(std::string_view fingerprintShown) {
  std::string message =
      "El servidor no es el que se configuró: su certificado no es el que esta computadora "
      "aceptó";
  if (!fingerprintShown.empty()) {
    message += " (muestra la huella " + std::string(fingerprintShown) + ")";
  }
  return message +
         ". No se le envió la contraseña. Si quien administra el servidor le cambió el "
         "certificado, compará la huella nueva con la que te da y aceptala en esta computadora.";
}

}  // namespace quelvo
