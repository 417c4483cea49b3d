#!/usr/bin/env bash
# Installs what is missing, builds, prepares the database the settings name
# (a new SQLite file gets the tables and starting rows) and starts the back office.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BIN=${BUILD_DIR:-build}/bin
"$BIN/ledrova-dbsetup"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting under a virtual X server (xvfb-run)." >&2
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$BIN/Ledrova" "$@"
fi
exec "$BIN/Ledrova" "$@"
