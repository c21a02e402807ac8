#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# Every tracked file of the repository $1 names its licence: the SPDX lines at its top,
# or, for files that cannot carry a comment, a pattern of .reuse/dep5. Names each file
# that does neither. Then reuse (the REUSE project's own tool) lints a copy of
# the tracked files: licence texts in LICENSES/, none missing, none unused.
set -uo pipefail
ROOT="$1"
. "$ROOT/scripts/licence-rules.sh"
cd "$ROOT" || exit 1
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "SKIP: $ROOT is not a git checkout" >&2
    exit 77
fi
DEP5_PATTERNS=$(dep5_patterns "$ROOT")

failed=0
while IFS= read -r file; do
    [ -f "$file" ] || continue
    licence_exempt "$ROOT" "$file" && continue
    if ! has_licence_header "$file"; then
        echo "no licence: $file (scripts/add-licence-header.sh $file)"
        failed=1
    fi
done < <(git ls-files)

if ! command -v reuse >/dev/null 2>&1; then
    if [ "${CI:-}" = "true" ]; then
        echo "reuse is not installed"
        exit 1
    fi
    echo "reuse is not installed: the REUSE lint is left out" >&2
    exit $failed
fi
# A copy, so that untracked files and build directories of a work tree do not count.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/tree"
while IFS= read -r file; do
    [ -f "$file" ] && cp --parents -- "$file" "$work/tree/"
done < <(git ls-files)
if ! reuse --root "$work/tree" lint >"$work/reuse.log" 2>&1; then
    cat "$work/reuse.log"
    failed=1
fi
exit $failed
