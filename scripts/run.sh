#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# Installs what is missing, builds Solvane and starts it.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$ROOT/scripts/deps.sh"

install_missing "${BUILD_PACKAGES[@]}"
BUILD="${SOLVANE_BUILD_DIR:-$ROOT/build}"
build_solvane "$BUILD" solvane skins

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display: running Solvane on Qt's offscreen platform; it still opens the program at the start time."
    export QT_QPA_PLATFORM=offscreen
fi
exec "$BUILD/bin/solvane" "$@"
