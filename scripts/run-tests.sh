#!/usr/bin/env bash
# Runs the CTest suite on SQLite, then on a private PostgreSQL server that
# lives in a temporary folder and is always stopped at the end.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${VANDREL_BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
JOBS=${VANDREL_TEST_JOBS:-2}

echo "=== Test suite on SQLite ==="
VANDREL_TEST_ENGINE=sqlite ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$JOBS" "$@"
sqlite_rc=$?

echo "=== Test suite on PostgreSQL ==="
PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
if [ -z "$PGBIN" ]; then
  echo "PostgreSQL server binaries not found" >&2
  exit 1
fi
PGTMP=$(mktemp -d /tmp/vandrel-pg.XXXXXX)
chmod 755 "$PGTMP"
RUNAS=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres "$PGTMP"
  RUNAS=(runuser -u postgres --)
fi
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])' 2>/dev/null || echo 54329)

stop_pg() {
  "${RUNAS[@]}" "$PGBIN/pg_ctl" -D "$PGTMP/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$PGTMP"
}
trap stop_pg EXIT

"${RUNAS[@]}" "$PGBIN/initdb" -D "$PGTMP/data" -U vandrel --auth=trust -E UTF8 --locale=C.UTF-8 >"$PGTMP/initdb.log" 2>&1 \
  || { cat "$PGTMP/initdb.log"; exit 1; }
"${RUNAS[@]}" "$PGBIN/pg_ctl" -D "$PGTMP/data" -l "$PGTMP/server.log" -w \
  -o "-p $PORT -k $PGTMP -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" start >/dev/null \
  || { cat "$PGTMP/server.log"; exit 1; }

VANDREL_TEST_ENGINE=postgresql PGHOST=127.0.0.1 PGPORT=$PORT PGUSER=vandrel PGDATABASE=postgres \
  ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$JOBS" "$@"
pg_rc=$?

if [ $sqlite_rc -ne 0 ] || [ $pg_rc -ne 0 ]; then
  echo "FAILED: sqlite=$sqlite_rc postgresql=$pg_rc" >&2
  exit 1
fi
echo "All tests passed on SQLite and PostgreSQL."
