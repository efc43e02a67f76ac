// Runs inside a computer's network namespace: carries what reaches the unix socket `socketPath`
// (made by the test, outside) to 127.0.0.1:`port` in the namespace, the window's debugging
// port, and back. The practice's network and its faults never touch this path.
import { createServer, connect } from 'node:net';

const [socketPath, port] = process.argv.slice(2);
createServer((outside) => {
  const inside = connect(Number(port), '127.0.0.1');
  const end = () => {
    outside.destroy();
    inside.destroy();
  };
  outside.pipe(inside);
  inside.pipe(outside);
  for (const side of [outside, inside]) {
    side.on('error', end);
    side.on('close', end);
  }
}).listen(socketPath);
