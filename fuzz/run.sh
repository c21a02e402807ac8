#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# Builds the libFuzzer targets with clang, or runs them on their seed corpora.
#   fuzz/run.sh BUILD_DIR build
#   fuzz/run.sh BUILD_DIR run SECONDS [TARGET...]
# "run" prints one line per target with its executions and findings, and fails when a
# target found something (the input that did it is kept in BUILD_DIR/findings/).
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="$1"
ACTION="$2"
TARGETS=(fuzz_store_text fuzz_whole_number fuzz_command_line fuzz_bitmap)

find_clang() {
    local c
    for c in clang++ clang++-14; do
        if command -v "$c" >/dev/null 2>&1; then
            echo "$c"
            return 0
        fi
    done
    return 1
}

case "$ACTION" in
build)
    CXX_CLANG="$(find_clang)" || { echo "error: clang++ is not installed" >&2; exit 1; }
    cmake -S "$HERE" -B "$BUILD" -DCMAKE_CXX_COMPILER="$CXX_CLANG" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$BUILD" --parallel "${SOLVANE_FUZZ_JOBS:-2}"
    ;;
run)
    SECONDS_EACH="$3"
    shift 3
    [ $# -gt 0 ] && TARGETS=("$@")
    mkdir -p "$BUILD/findings"
    failed=0
    for target in "${TARGETS[@]}"; do
        work="$(mktemp -d)"
        mkdir -p "$work/corpus" "$work/tmp"
        status=0
        started=$SECONDS
        TMPDIR="$work/tmp" "$BUILD/$target" -max_total_time="$SECONDS_EACH" -rss_limit_mb=1024 \
            -malloc_limit_mb=512 -timeout=10 -print_final_stats=1 -artifact_prefix="$BUILD/findings/$target-" \
            "$work/corpus" "$HERE/corpus/${target#fuzz_}" >"$work/log" 2>&1 || status=$?
        runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)"
        findings=$([ "$status" -eq 0 ] && echo 0 || echo 1)
        echo "$target: ${runs:-?} executions in $((SECONDS - started)) s, corpus grew to $(ls "$work/corpus" | wc -l) inputs, findings $findings"
        if [ "$status" -ne 0 ]; then
            grep -E 'ERROR|SUMMARY|deadly|Test unit written' "$work/log" | head -20
            failed=1
        fi
        rm -rf "$work"
    done
    exit "$failed"
    ;;
*)
    echo "usage: $0 BUILD_DIR build | $0 BUILD_DIR run SECONDS [TARGET...]" >&2
    exit 2
    ;;
esac
