#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# Installs what is missing, builds Solvane and its tests, and runs the whole suite.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$ROOT/scripts/deps.sh"

# All lists at once: the suite checks that every command of the tests, the scripts and the
# benchmarks comes from one of them, which it can tell only of installed packages.
install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"
BUILD="${SOLVANE_BUILD_DIR:-$ROOT/build}"
build_solvane "$BUILD"
cd "$BUILD"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300 </dev/null

# The whole suite once more, built with AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZE_BUILD="${SOLVANE_SANITIZE_BUILD_DIR:-$ROOT/build-sanitize}"
cmake -S "$ROOT" -B "$SANITIZE_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSOLVANE_SANITIZE=ON >/dev/null
cmake --build "$SANITIZE_BUILD" --parallel "$(nproc)"
cd "$SANITIZE_BUILD"
# The end-to-end checks run one at a time there: the sanitized programs are slower, and
# several windows' start-up waits at once are what made them miss.
ctest --output-on-failure --parallel "$(nproc)" --timeout 300 -E '^e2e_' </dev/null
ctest --output-on-failure --timeout 300 -R '^e2e_' </dev/null

# The Windows build of the same sources: cross-built with mingw-w64, packed as a zip and an
# installer, its tests and an end-to-end launch run under Wine. Its Qt is built once into
# ~/.cache (on a fresh 2-core machine 14 minutes for the whole step, 12 of them Qt's).
"$ROOT/scripts/windows.sh"
