#!/usr/bin/env bash
# Installs what is missing, builds Solvane and its tests, and runs the whole suite.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$ROOT/scripts/deps.sh"

install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
BUILD="${SOLVANE_BUILD_DIR:-$ROOT/build}"
build_solvane "$BUILD"
cd "$BUILD"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300 </dev/null
