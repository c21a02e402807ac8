#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# The settings store's cost against the size of its file: reads, the launch's three reads
# at the start tick and the Options dialog's writes, for a small and a 10 MB store.
#   bench/store.sh [ROUNDS]     (default 200)
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
install_missing "${BUILD_PACKAGES[@]}" >&2
build_solvane "$BUILD" bench_store >/dev/null
"$BUILD/bin/bench_store" "${1:-200}"
