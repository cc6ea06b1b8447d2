#!/usr/bin/env bash
# Installs the packages, builds the program and starts it on the embedded demo database
# (created with demo data on first use). Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD=${VORLAN_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "$(nproc)"

DATA_DIR=${XDG_DATA_HOME:-$HOME/.local/share}/vorlan
DB=${VORLAN_DEMO_DB:-$DATA_DIR/BASE_garbage.FDB}
mkdir -p "$(dirname "$DB")"
if [ ! -f "$DB" ]; then
  echo "Creating the demo database $DB ..."
  "$BUILD/src/cli/vorlan-cli" demo-db "$DB" --acts 20000
fi

if [ -x "$BUILD/src/app/vorlan" ]; then
  exec "$BUILD/src/app/vorlan" "$@"
fi
echo "The demo database is ready at $DB; the desktop program is not part of this build yet."
