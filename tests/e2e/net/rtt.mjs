// Runs inside a computer's network namespace: `count` TCP connections to host:port, each timed
// from the first packet to the server's answer (one round trip), printed as JSON milliseconds.
import { connect } from 'node:net';

const [host, port, count] = process.argv.slice(2);
const times = [];
for (let i = 0; i < Number(count); i += 1) {
  times.push(
    await new Promise((done, fail) => {
      const started = process.hrtime.bigint();
      const socket = connect(Number(port), host, () => {
        done(Number(process.hrtime.bigint() - started) / 1e6);
        socket.destroy();
      });
      socket.on('error', fail);
    }),
  );
}
process.stdout.write(JSON.stringify(times));
