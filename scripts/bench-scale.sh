#!/usr/bin/env bash
# Runs bench/bench_scale on one engine:
#   scripts/bench-scale.sh sqlite|postgresql [small|large|tiny] [bench_scale arguments...]
# The shops live in $VANDREL_BENCH_DIR (default /tmp/vandrel-bench): SQLite
# as vandrel-bench-<scale>.db, PostgreSQL in a private server cluster
# (pg/, the server's default durability: fsync and synchronous commit on)
# that is started for the run and always stopped afterwards. A shop that
# is there already is reused. VANDREL_BUILD_DIR names the build (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
ENGINE=${1:-sqlite}
SCALE=${2:-small}
shift $(( $# > 2 ? 2 : $# ))
BUILD_DIR=${VANDREL_BUILD_DIR:-build}
export VANDREL_BENCH_DIR=${VANDREL_BENCH_DIR:-/tmp/vandrel-bench}
mkdir -p "$VANDREL_BENCH_DIR"
BENCH="$BUILD_DIR/bench/bench_scale"
[ -x "$BENCH" ] || { echo "$BENCH is not built (scripts/build.sh bench_scale)" >&2; exit 1; }

if [ "$ENGINE" = sqlite ]; then
  exec "$BENCH" --engine sqlite --scale "$SCALE" "$@"
fi

PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -n "$PGBIN" ] || { echo "PostgreSQL server binaries not found" >&2; exit 1; }
PGDIR="$VANDREL_BENCH_DIR/pg"
RUNAS=()
if [ "$(id -u)" -eq 0 ]; then RUNAS=(runuser -u postgres --); fi
if [ ! -f "$PGDIR/data/PG_VERSION" ]; then
  mkdir -p "$PGDIR"
  chmod 755 "$VANDREL_BENCH_DIR" "$PGDIR"
  [ "$(id -u)" -eq 0 ] && chown postgres "$PGDIR"
  "${RUNAS[@]}" "$PGBIN/initdb" -D "$PGDIR/data" -U vandrel --auth=trust -E UTF8 --locale=C.UTF-8 >"$PGDIR/initdb.log" 2>&1 \
    || { cat "$PGDIR/initdb.log"; exit 1; }
fi
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])' 2>/dev/null || echo 54339)
stop_pg() { "${RUNAS[@]}" "$PGBIN/pg_ctl" -D "$PGDIR/data" -m fast stop >/dev/null 2>&1 || true; }
trap stop_pg EXIT
"${RUNAS[@]}" "$PGBIN/pg_ctl" -D "$PGDIR/data" -l "$PGDIR/server.log" -w \
  -o "-p $PORT -k $PGDIR -c listen_addresses=127.0.0.1 -c shared_buffers=512MB -c work_mem=32MB -c max_wal_size=4GB" start >/dev/null \
  || { cat "$PGDIR/server.log"; exit 1; }
PGHOST=127.0.0.1 PGPORT=$PORT PGUSER=vandrel "$BENCH" --engine postgresql --scale "$SCALE" "$@"
