// Runs inside a namespace of the practice's network: something on the network that is not the
// practice's server, listening on `port`, writing every byte a computer sends it to `log` (as
// hex, one line per chunk). Modes:
//   plain  answers PostgreSQL's TLS request with "no TLS", then asks for the password in clear;
//   tls    does TLS with a certificate of its own (`cert`, `key`), then asks for it in clear;
//   strip  a relay in the middle: tells the computer "no TLS" and carries what it says to the
//          real server (`upstream` host:port) over a TLS connection of its own.
import { appendFileSync, readFileSync } from 'node:fs';
import { connect, createServer } from 'node:net';
import { TLSSocket, connect as tlsConnect } from 'node:tls';

const [mode, port, log, ...rest] = process.argv.slice(2);
const SSL_REQUEST = Buffer.from([0, 0, 0, 8, 0x04, 0xd2, 0x16, 0x2f]);
// AuthenticationCleartextPassword: the server's request for the password as it is.
const CLEARTEXT = Buffer.from([0x52, 0, 0, 0, 8, 0, 0, 0, 3]);

const note = (side, chunk) => appendFileSync(log, `${side} ${chunk.toString('hex')}\n`);

// Answers the TLS request, if the computer sends one, with `answer`; calls `then` with what
// followed it.
function onRequest(socket, answer, then) {
  socket.once('data', (first) => {
    note('client', first);
    if (first.subarray(0, 8).equals(SSL_REQUEST)) {
      socket.write(answer);
      then(first.subarray(8));
    } else {
      then(first);
    }
  });
}

// After the startup message, asks for the password in clear and keeps whatever comes.
function askInClear(stream) {
  stream.on('data', (chunk) => {
    note('client', chunk);
    stream.write(CLEARTEXT);
  });
}

createServer((socket) => {
  socket.on('error', () => socket.destroy());
  if (mode === 'plain') {
    onRequest(socket, Buffer.from('N'), (after) => {
      if (after.length > 0) socket.write(CLEARTEXT);
      askInClear(socket);
    });
  } else if (mode === 'tls') {
    const [cert, key] = rest;
    onRequest(socket, Buffer.from('S'), () => {
      const secure = new TLSSocket(socket, { isServer: true, cert: readFileSync(cert), key: readFileSync(key) });
      secure.on('error', (error) => note('tls-error', Buffer.from(String(error.code ?? error.message))));
      askInClear(secure);
    });
  } else if (mode === 'strip') {
    const [host, upstreamPort] = rest[0].split(':');
    onRequest(socket, Buffer.from('N'), (after) => {
      const raw = connect(Number(upstreamPort), host, () => raw.write(SSL_REQUEST));
      raw.once('data', () => {
        const server = tlsConnect({ socket: raw, rejectUnauthorized: false });
        if (after.length > 0) server.write(after);
        socket.on('data', (chunk) => {
          note('client', chunk);
          server.write(chunk);
        });
        server.on('data', (chunk) => socket.write(chunk));
        server.on('error', () => socket.destroy());
      });
      raw.on('error', () => socket.destroy());
    });
  }
}).listen(Number(port), '0.0.0.0');
