#!/usr/bin/env bash
# Proves that scripts/check-deps.sh catches a package missing from the
# install list: without libqt6opengl6-dev (which Qt Charts needs and Debian
# only recommends) it must fail, naming Qt6OpenGL and that package and
# nothing else.
set -uo pipefail
cd "$(dirname "$0")/.."
list=$(scripts/install-deps.sh --list | grep -vx libqt6opengl6-dev)
out=$(VANDREL_DEPS_LIST="$list" scripts/check-deps.sh 2>&1)
rc=$?
complaints=$(echo "$out" | grep -c ' comes from \| belongs to no ' || true)
if [ $rc -ne 1 ] || [ "$complaints" -ne 1 ] || ! echo "$out" | grep -q '^check-deps: Qt6OpenGL (.*) comes from libqt6opengl6-dev,'; then
  echo "test-check-deps: FAILED: without libqt6opengl6-dev the check gave (exit $rc):" >&2
  echo "$out" >&2
  exit 1
fi
echo "test-check-deps: the check fails as it should without libqt6opengl6-dev"
