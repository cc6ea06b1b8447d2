#!/usr/bin/env bash
# Installs the packages, builds everything and runs every test: the embedded-database suites and,
# against a Firebird server started here on loopback, the server suite. The server is stopped at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD=${VORLAN_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLAN_TEST_SERVER=127.0.0.1 -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake --build "$BUILD" -j "$(nproc)"

bash scripts/start-firebird.sh start
trap 'bash scripts/start-firebird.sh stop' EXIT

export VORLAN_TEST_RESTART="$PWD/scripts/start-firebird.sh restart"
ctest --test-dir "$BUILD" --output-on-failure -j 2 --timeout 900
