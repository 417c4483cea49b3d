#!/usr/bin/env bash
# Installs what is missing, builds the two programs and the setup command
# (the test command builds the rest), prepares the database the settings name
# (a new SQLite file gets the tables and starting rows; the tablet's local
# file dat/tesvo.db is made beside the programs when there is none) and starts
# the back office, or with "servona" as first argument the tablet program.
set -euo pipefail
cd "$(dirname "$0")/.."
PROGRAM=Ledrova
if [ "${1:-}" = "servona" ] || [ "${1:-}" = "Servona" ]; then
  PROGRAM=Servona
  shift
fi
echo "Checking the packages the build needs ..."
bash scripts/install-deps.sh
bash scripts/build.sh Ledrova Servona ledrova-dbsetup
BIN=${BUILD_DIR:-build}/bin
echo "Preparing the database the settings name ..."
"$BIN/ledrova-dbsetup"
if [ "$PROGRAM" = Servona ] && [ ! -f "$BIN/Servona.ini" ] && [ -f "$BIN/Ledrova.ini" ]; then
  # The tablet uses the database the back office was pointed at.
  cp "$BIN/Ledrova.ini" "$BIN/Servona.ini"
fi
echo "Starting $PROGRAM ..."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting under a virtual X server (xvfb-run)." >&2
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$BIN/$PROGRAM" "$@"
fi
exec "$BIN/$PROGRAM" "$@"
