#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# Installs what is missing, builds Solvane and its tests, and runs the whole suite: the
# Linux suite, the same once more with the sanitizers, and the Windows build under Wine.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$ROOT/scripts/deps.sh"

# All lists at once: the Windows build runs while the Linux suites do, and the suite checks
# that every command of the tests, the scripts and the benchmarks comes from one of them,
# which it can tell only of installed packages.
install_missing "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" \
    "${BENCH_PACKAGES[@]}"
install_missing --no-install-recommends "${TRAY_PACKAGES[@]}"
BUILD="${SOLVANE_BUILD_DIR:-$ROOT/build}"
mkdir -p "$BUILD"

# The Windows build (scripts/windows.sh: its Qt, cross-built once into ~/.cache, then
# Solvane and its packages) runs in the background at idle priority: it takes the time the
# Linux suites leave unused, most of all while the sanitizer suite's end-to-end checks wait
# on windows one at a time, and a check that wants the processor gets it at once. Its tests
# under Wine run after the Linux suites. On 2 cores with an empty cache (Qt not built yet)
# the Linux suites took 26 minutes, Qt was built 13 minutes later (README.md). In a
# process group of its own (job control), to end it when this
# script ends; not in a session of its own, which the kernel's autogroups would give an
# equal share of the processor whatever its priority.
WINDOWS_LOG="$BUILD/windows-build.log"
set -m
chrt --idle 0 nice -n 19 ionice -c 3 "$ROOT/scripts/windows.sh" qt build package \
    </dev/null >"$WINDOWS_LOG" 2>&1 &
WINDOWS_PID=$!
set +m
stop_windows_build() {
    if kill -- "-$WINDOWS_PID" 2>/dev/null; then
        echo "The Windows build in the background was stopped (its output so far: $WINDOWS_LOG)" >&2
    fi
}
trap stop_windows_build EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

start=$SECONDS
build_solvane "$BUILD"
cd "$BUILD"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300 </dev/null
echo "Linux suite: $((SECONDS - start)) s"

# The whole suite once more, built with AddressSanitizer and UndefinedBehaviorSanitizer.
# At -O1 with line tables only (-g1), the level the sanitizers' documentation advises:
# every check of theirs is compiled in as before, their reports still name function, file
# and line (inlined frames too), and the build takes 38 % less processor time than at
# -O2 -g. The Linux suite runs the program as it is shipped, at -O2.
start=$SECONDS
SANITIZE_BUILD="${SOLVANE_SANITIZE_BUILD_DIR:-$ROOT/build-sanitize}"
cmake -S "$ROOT" -B "$SANITIZE_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSOLVANE_SANITIZE=ON \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" >/dev/null
cmake --build "$SANITIZE_BUILD" --parallel "$(nproc)"
cd "$SANITIZE_BUILD"
# The end-to-end checks run one at a time there: the sanitized programs are slower, and
# several windows' start-up waits at once are what made them miss. The checks of the tree
# itself (structure_: format, layers, licences, the packages named) run no program of the
# build and ran in the Linux suite already.
ctest --output-on-failure --parallel "$(nproc)" --timeout 300 -E '^(e2e|structure)_' </dev/null
ctest --output-on-failure --timeout 300 -R '^e2e_' </dev/null
echo "Sanitizer suite: $((SECONDS - start)) s"

# The background Windows build's output, once it has ended; its failure is said as such.
start=$SECONDS
status=0
wait "$WINDOWS_PID" || status=$?
trap - EXIT
cat "$WINDOWS_LOG"
echo "Waited $((SECONDS - start)) s for the Windows build in the background"
if [ "$status" -ne 0 ]; then
    echo "error: the Windows build in the background failed (exit $status): its output is above and in $WINDOWS_LOG" >&2
    exit 1
fi

# The Windows build's tests and an end-to-end launch of its installer, under Wine.
"$ROOT/scripts/windows.sh" test
echo "The whole suite: $SECONDS s"
