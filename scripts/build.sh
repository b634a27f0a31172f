#!/usr/bin/env bash
# Configures (once) and builds Vandrel in ./build (Release, incremental).
# Arguments name the targets to build; none builds everything.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${VANDREL_BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
if [ $# -gt 0 ]; then
  cmake --build "$BUILD_DIR" -j"${VANDREL_JOBS:-$(nproc)}" --target "$@"
else
  cmake --build "$BUILD_DIR" -j"${VANDREL_JOBS:-$(nproc)}"
fi
