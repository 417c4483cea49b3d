#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite twice: on
# SQLite, then on a throwaway PostgreSQL cluster that this script starts and
# stops. Prints the time each back end took at the end.
#   --sanitize: the same suite on a build with the address and undefined-
#   behaviour sanitizers, in build-sanitize/ (any finding fails the test).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--sanitize" ]; then
  export BUILD_DIR=${BUILD_DIR:-build-sanitize}
  export CMAKE_ARGS="${CMAKE_ARGS:-} -DRESTAURANT_SANITIZE=ON"
  export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
fi
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
JOBS=$(nproc)

# Prepared databases of this run only: a schema change never meets an old copy.
templates=$(mktemp -d /tmp/restaurant-templates.XXXXXX)
pgdir=
cleanup() {
  if [ -n "$pgdir" ]; then
    bash scripts/pg-cluster.sh stop "$pgdir"
    rm -rf "$pgdir"
  fi
  rm -rf "$templates"
}
trap cleanup EXIT
export RESTAURANT_TEST_TEMPLATE_DIR=$templates

status=0
sqlite_result="failed"
postgres_result="not run"

echo "=== tests on SQLite ==="
start=$(date +%s)
if ( cd "$BUILD_DIR" && RESTAURANT_TEST_BACKEND=sqlite ctest --output-on-failure -j "$JOBS" ); then
  sqlite_result="passed"
else
  status=1
fi
sqlite_time=$(( $(date +%s) - start ))

echo "=== tests on PostgreSQL ==="
pgdir=$(mktemp -d /tmp/restaurant-pg.XXXXXX)
chmod 755 "$pgdir"
postgres_time=0
if port=$(bash scripts/pg-cluster.sh start "$pgdir"); then
  start=$(date +%s)
  if ( cd "$BUILD_DIR" && RESTAURANT_TEST_BACKEND=postgres RESTAURANT_TEST_PGHOST=127.0.0.1 \
      RESTAURANT_TEST_PGPORT="$port" RESTAURANT_TEST_PGUSER=postgres \
      ctest --output-on-failure -j "$JOBS" ); then
    postgres_result="passed"
  else
    postgres_result="failed"
    status=1
  fi
  postgres_time=$(( $(date +%s) - start ))
else
  echo "The PostgreSQL cluster did not start (see above); the PostgreSQL tests did not run." >&2
  status=1
fi

echo "=== suite time per back end ==="
printf 'SQLite:     %4d s  (%s)\n' "$sqlite_time" "$sqlite_result"
printf 'PostgreSQL: %4d s  (%s)\n' "$postgres_time" "$postgres_result"
exit $status
