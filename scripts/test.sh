#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite twice: on
# SQLite, then on a throwaway PostgreSQL cluster that this script starts and stops.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
JOBS=$(nproc)

status=0
echo "=== tests on SQLite ==="
( cd "$BUILD_DIR" && RESTAURANT_TEST_BACKEND=sqlite ctest --output-on-failure -j "$JOBS" ) || status=1

echo "=== tests on PostgreSQL ==="
pgdir=$(mktemp -d /tmp/restaurant-pg.XXXXXX)
chmod 755 "$pgdir"
trap 'bash scripts/pg-cluster.sh stop "$pgdir"; rm -rf "$pgdir"' EXIT
port=$(bash scripts/pg-cluster.sh start "$pgdir")
( cd "$BUILD_DIR" && RESTAURANT_TEST_BACKEND=postgres RESTAURANT_TEST_PGHOST=127.0.0.1 \
    RESTAURANT_TEST_PGPORT="$port" RESTAURANT_TEST_PGUSER=postgres \
    ctest --output-on-failure -j "$JOBS" ) || status=1

exit $status
