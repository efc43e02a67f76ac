// Server certificate: what the practice's PostgreSQL server shows for itself, read before
// anything else is said to it, so that a person can compare its fingerprint with the one the
// server's administrator reads on the server, and this computer keep it and have every later
// connection verified against it. Reading it sends PostgreSQL's request for TLS and completes a
// TLS handshake that checks nothing; no user, database or password is ever sent. Thread-safe:
// no shared state.
#ifndef QUELVO_CORE_DB_SERVER_CERTIFICATE_H_
#define QUELVO_CORE_DB_SERVER_CERTIFICATE_H_

#include <chrono>
#include <string>
#include <string_view>

namespace quelvo {

struct ServerCertificate {
  // What connections are verified against (PEM): the server's own certificate when it signed
  // itself, or else the certificate at the top of the chain it sent, which signed itself.
  std::string pem;
  // The SHA-256 fingerprint of the server's own certificate, as "AB:CD:…" (what
  // `openssl x509 -noout -fingerprint -sha256` prints on the server).
  std::string fingerprint;
  // The server's own certificate signed itself: only its key passes the verification, whatever
  // name the computer uses for the server. Otherwise an authority signed it, which may sign
  // others too, so the server's name is verified as well.
  bool selfSigned = true;
};

inline constexpr char kNoTlsMessage[] =
    "El servidor del consultorio no ofrece una conexión cifrada (TLS), y Quelvo no se conecta a "
    "un servidor sin ella. Quien lo administra tiene que activarla (README, «Varias "
    "computadoras»).";

// Reads the certificate of the server at host:port, giving up after `within`. Throws HostError
// with the reason: nothing answers, what answers is no PostgreSQL server, it offers no TLS
// (kNoTlsMessage), or its chain does not end in a certificate that signed itself.
ServerCertificate readServerCertificate(const std::string& host, int port,
                                        std::chrono::milliseconds within);

// The first certificate in `pem` (a file the server's administrator copied from the server): its
// fingerprint, and whether it signed itself. Throws HostError when there is none.
ServerCertificate certificateFromPem(std::string_view pem);

// The refusal for a server whose certificate is not the one kept: "El servidor no es el que se
// configuró…", naming the fingerprint it showed when known.
std::string notTheConfiguredServer(std::string_view fingerprintShown);

// libpq's reason for refusing a connection at the door (no TLS, another certificate, the
// password, no such database), in the person's words; empty for any other, such as a server
// that does not answer, which trying again mends.
std::string connectionRefusal(std::string_view libpqMessage);

}  // namespace quelvo

#endif  // QUELVO_CORE_DB_SERVER_CERTIFICATE_H_
