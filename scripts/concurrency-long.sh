#!/usr/bin/env bash
# The long forms of the concurrency and crash suites on both engines:
#   scripts/concurrency-long.sh [seconds] [stations] [kills]
# (defaults 300 s, 12 stations on PostgreSQL, 50 kills).
set -euo pipefail
cd "$(dirname "$0")/.."
export VANDREL_CONCURRENCY_SECONDS=${1:-300}
export VANDREL_CONCURRENCY_THREADS=${2:-12}
export VANDREL_CRASH_KILLS=${3:-50}
exec scripts/run-tests.sh -R 'tst_concurrency|tst_crash' -V --timeout $((VANDREL_CONCURRENCY_SECONDS + 1200))
