#!/usr/bin/env bash
# Configures and builds the project into build/ (programs land in build/bin).
# With target names as arguments only those are built (and what they need);
# without, everything: the programs, the tests, the benchmark and fuzz replays.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  echo "Configuring the build in $BUILD_DIR/ ..."
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} ${CMAKE_ARGS:-}
fi
if [ $# -gt 0 ]; then
  echo "Building $* in $BUILD_DIR/ ..."
  cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target "$@"
else
  echo "Building everything in $BUILD_DIR/ ..."
  cmake --build "$BUILD_DIR" --parallel "$(nproc)"
fi
