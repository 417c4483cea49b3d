#!/usr/bin/env bash
# The short form of the soak on the back end RESTAURANT_TEST_BACKEND names: a
# few rounds of five sessions, one of them killed now and then, and an audit
# that must find nothing lost, doubled or off (the command's exit code).
#   soak_short.sh BIN_FOLDER
set -euo pipefail
bin=$1
backend=${RESTAURANT_TEST_BACKEND:-sqlite}
conn=()
if [ "$backend" = postgres ]; then
  conn=(--backend postgres --host "${RESTAURANT_TEST_PGHOST:-127.0.0.1}" --port "${RESTAURANT_TEST_PGPORT:-5432}"
        --user "${RESTAURANT_TEST_PGUSER:-postgres}")
fi
"$bin/ledrova-soak" "${conn[@]}" --rounds 200 --seconds 60 --kill-share 0.08 --seed "${SOAK_SEED:-7}"
