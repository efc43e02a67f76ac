#!/usr/bin/env bash
# The practice network test: the PostgreSQL server and each computer in a network namespace of
# its own, joined by a bridge, and one computer on a slow link (two vde switches with a
# wirefilter between them, 50 ms ± 25 ms each way), real windows driven through their debugging
# ports, faults made with nftables inside the computers' namespaces. Runs
# practice_network.netns.mjs and cleans up every namespace, interface and process it made, also
# when a test fails or the stage is cut short. Needs root (namespaces, nftables) and the Debian
# packages nftables and vde2 (scripts/setup.sh installs them); PostgreSQL runs as its own user.
set -euo pipefail
cd "$(dirname "$0")"
root=$(cd ../../.. && pwd)
if [[ $(id -u) -ne 0 ]]; then
  echo "La red de prueba necesita root (espacios de red y nftables)." >&2
  exit 1
fi
for tool in nft vde_switch wirefilter ip runuser; do
  command -v "$tool" >/dev/null || { echo "Falta $tool: corré scripts/setup.sh." >&2; exit 1; }
done
export QUELVO_BIN=${QUELVO_BIN:-$root/build/src/host/quelvo}
[[ -x $QUELVO_BIN ]] || { echo "No encuentro $QUELVO_BIN: corré scripts/build.sh." >&2; exit 1; }
pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n1)

# Names of this run only, so a run left behind by a killed stage cannot collide with this one.
run=qv$(printf '%04x' $((RANDOM)))
work=$(mktemp -d /tmp/quelvo-red.XXXXXX)
chmod 755 "$work"
namespaces=("$run-hub" "$run-srv" "$run-pc1" "$run-pc2" "$run-pc3" "$run-slow" "$run-fake")
xvfb_pid=""
pgctl() {
  ip netns exec "$run-srv" runuser -u postgres -- "$pgbin/pg_ctl" -D "$work/pg/data" \
    -l "$work/pg/log" -w "$@" >/dev/null
}

cleanup() {
  local status=$?
  set +e
  [[ -f $work/pg/data/postmaster.pid ]] && pgctl stop -m immediate 2>/dev/null
  # Everything still running inside our namespaces is ours: windows, forwarders, the server.
  for ns in "${namespaces[@]}"; do
    if ip netns list | grep -qw "$ns"; then
      ip netns pids "$ns" | xargs -r kill -9 2>/dev/null
    fi
  done
  [[ -f $work/wirefilter.pid ]] && kill -9 "$(cat "$work/wirefilter.pid")" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  # Deleting a namespace takes its interfaces with it, and each veth's other end.
  for ns in "${namespaces[@]}"; do ip netns del "$ns" 2>/dev/null; done
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT INT TERM

for ns in "${namespaces[@]}"; do
  ip netns add "$ns"
  ip -n "$ns" link set lo up
done

# The practice's network: a bridge in a namespace of its own and one cable per machine.
ip -n "$run-hub" link add br0 type bridge
ip -n "$run-hub" link set br0 up
plug() {  # plug NAMESPACE ADDRESS: a cable from the bridge to the machine, with its address
  local ns=$1 address=$2 port="${1#"$run"-}"
  ip -n "$run-hub" link add "$port" type veth peer name eth0 netns "$ns"
  ip -n "$run-hub" link set "$port" master br0 up
  ip -n "$ns" addr add "$address/24" dev eth0
  ip -n "$ns" link set eth0 up
}
plug "$run-srv" 10.77.0.1
plug "$run-pc1" 10.77.0.11
plug "$run-pc2" 10.77.0.12
plug "$run-pc3" 10.77.0.13
# Something else on the practice's network: the fakes of server_trust.netns.mjs.
plug "$run-fake" 10.77.0.66

# The slow link: a switch in each namespace with its tap, a wirefilter delaying between them.
ip netns exec "$run-slow" vde_switch -d -t tap0 -s "$work/sw-slow" -p "$work/sw-slow.pid" -M "$work/sw-slow.mgmt"
ip netns exec "$run-srv" vde_switch -d -t tap1 -s "$work/sw-srv" -p "$work/sw-srv.pid" -M "$work/sw-srv.mgmt"
for _ in $(seq 50); do [[ -S $work/sw-slow/ctl && -S $work/sw-srv/ctl ]] && break; sleep 0.1; done
wirefilter -v "$work/sw-slow:$work/sw-srv" -d 50+25 --daemon --pidfile "$work/wirefilter.pid" -M "$work/wirefilter.mgmt"
ip -n "$run-slow" addr add 10.77.1.2/24 dev tap0
ip -n "$run-slow" link set tap0 up
ip -n "$run-srv" addr add 10.77.1.1/24 dev tap1
ip -n "$run-srv" link set tap1 up

# The server, as its own user, inside its namespace, flushing every commit as a real one does.
install -d -o postgres -m 700 "$work/pg"
echo "clave-de-la-red" >"$work/pg-clave"
chown postgres "$work/pg-clave"
runuser -u postgres -- "$pgbin/initdb" -D "$work/pg/data" -U postgres -A scram-sha-256 \
  --pwfile="$work/pg-clave" >/dev/null
# Set up as the README says: its own certificate, TLS only, passwords by SCRAM. The computers
# are given the certificate (--server-certificate), as an administrator copies it to them.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 30 \
  -subj /CN=servidor-de-la-red -keyout "$work/pg/data/quelvo.key" -out "$work/pg/data/quelvo.crt" \
  >/dev/null 2>&1
chown postgres "$work/pg/data/quelvo.key" "$work/pg/data/quelvo.crt"
chmod 600 "$work/pg/data/quelvo.key"
cp "$work/pg/data/quelvo.crt" "$work/servidor.crt"
cat >>"$work/pg/data/postgresql.conf" <<CONF
listen_addresses = '*'
unix_socket_directories = '$work/pg'
fsync = on
ssl = on
ssl_cert_file = 'quelvo.crt'
ssl_key_file = 'quelvo.key'
CONF
cat >"$work/pg/data/pg_hba.conf" <<CONF
local all postgres peer
hostssl quelvo quelvo 10.77.0.0/16 scram-sha-256
CONF
pgctl start
psql_srv() { ip netns exec "$run-srv" runuser -u postgres -- "$pgbin/psql" -h "$work/pg" -q "$@"; }
psql_srv -d postgres -c "CREATE ROLE quelvo LOGIN PASSWORD 'clave-de-quelvo'"
# The computers read it from a file of their own (--password-file), never from a command line.
(umask 077 && echo "clave-de-quelvo" >"$work/quelvo-clave")
psql_srv -d postgres -c "CREATE DATABASE quelvo OWNER quelvo"

source "$root/scripts/xvfb.sh"
start_xvfb
xvfb_pid=$QUELVO_XVFB_PID
trap cleanup EXIT INT TERM  # start_xvfb set a trap of its own

export QVNET_RUN=$run QVNET_WORK=$work QVNET_PGBIN=$pgbin
# The node test needs the e2e tests' packages (puppeteer-core).
[[ -d ../node_modules/puppeteer-core ]] || (cd .. && npm ci --no-audit --no-fund)
# The windows keep the computer's day even when QUELVO_TEST_DAY moves the other stages', as the
# server does: these tests time the window against the network, and under libfaketime a
# window's clicks answer several times slower; the other end-to-end stages run on that day.
# QVNET_TESTS names fewer of its files, for an engineer's own loop.
# shellcheck disable=SC2086
node --test --test-concurrency=1 --test-timeout=480000 \
  ${QVNET_TESTS:-practice_network.netns.mjs server_trust.netns.mjs}
