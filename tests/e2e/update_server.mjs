// A loopback https server for the update tests: its own certificate authority and a
// certificate for 127.0.0.1 made with openssl, keys and signatures made with minisign. The
// program trusts the authority through its test-only option, with every check still on.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

function run(program, args) {
  execFileSync(program, args, { stdio: ['ignore', 'ignore', 'pipe'] });
}

export class UpdateServer {
  static async start() {
    const folder = mkdtempSync(join(tmpdir(), 'quelvo-updates-'));
    const path = (name) => join(folder, name);
    const ec = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes'];
    run('openssl', ['req', '-x509', ...ec, '-keyout', path('ca.key'), '-out', path('ca.pem'), '-days', '2',
      '-subj', '/CN=Quelvo prueba CA', '-addext', 'basicConstraints=critical,CA:TRUE',
      '-addext', 'keyUsage=critical,keyCertSign,cRLSign']);
    run('openssl', ['req', ...ec, '-keyout', path('server.key'), '-out', path('server.csr'), '-subj', '/CN=127.0.0.1']);
    writeFileSync(path('server.ext'), 'subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n');
    run('openssl', ['x509', '-req', '-in', path('server.csr'), '-CA', path('ca.pem'), '-CAkey', path('ca.key'),
      '-CAcreateserial', '-out', path('server.pem'), '-days', '2', '-extfile', path('server.ext')]);
    run('minisign', ['-G', '-W', '-p', path('key.pub'), '-s', path('key.sec')]);

    const server = new UpdateServer(folder);
    server.https = createServer(
      { key: readFileSync(path('server.key')), cert: readFileSync(path('server.pem')) },
      (request, response) => server.handle(request, response),
    );
    await new Promise((done) => server.https.listen(0, '127.0.0.1', done));
    return server;
  }

  constructor(folder) {
    this.folder = folder;
    this.routes = new Map();
    this.requests = [];
  }

  get authorityFile() {
    return join(this.folder, 'ca.pem');
  }

  url(path) {
    return `https://127.0.0.1:${this.https.address().port}${path}`;
  }

  // The program's test options: this server's manifest and certificate authority.
  get programArgs() {
    return ['--update-manifest', this.url('/updater/latest.json'), '--update-test-ca', this.authorityFile];
  }

  // The ".minisig" text of `content`, signed with this server's own key (not the program's).
  sign(content) {
    const file = join(this.folder, 'instalador');
    writeFileSync(file, content);
    run('minisign', ['-S', '-s', join(this.folder, 'key.sec'), '-m', file, '-x', `${file}.minisig`, '-t', 'prueba']);
    return readFileSync(`${file}.minisig`);
  }

  // Publishes `version`, with an installer signed by this server's key.
  publish(version) {
    const installer = Buffer.from(`paquete de Quelvo ${version}\n`.repeat(2000));
    this.routes.set('/descargas/quelvo.deb', { body: installer, type: 'application/vnd.debian.binary-package' });
    const manifest = {
      version,
      notes: 'Mejoras',
      pubDate: '2026-03-07T12:00:00Z',
      platforms: {
        'linux-x86_64': { url: this.url('/descargas/quelvo.deb'), signature: this.sign(installer).toString('base64') },
      },
    };
    this.routes.set('/updater/latest.json', { body: Buffer.from(JSON.stringify(manifest)), type: 'application/json' });
  }

  handle(request, response) {
    this.requests.push(request.url);
    const route = this.routes.get(request.url);
    if (!route) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': route.type, 'Content-Length': route.body.length });
    response.end(route.body);
  }

  async stop() {
    this.https.closeAllConnections?.();
    await new Promise((done) => this.https.close(done));
    rmSync(this.folder, { recursive: true, force: true });
  }
}
