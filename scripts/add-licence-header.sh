#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# Adds the SPDX licence lines to the top of each file named, or, without arguments,
# of every tracked file, where they are missing and .reuse/dep5 does not cover it. The lines
# go after a shebang or an XML declaration, in the file's comment syntax.
#   scripts/add-licence-header.sh [FILE...]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$ROOT/scripts/licence-rules.sh"
cd "$ROOT"
DEP5_PATTERNS=$(dep5_patterns "$ROOT")

header_lines() {
    local licence="$LICENCE_TAG $(licence_of "$1")" holder="$COPYRIGHT_TAG $LICENCE_HOLDER"
    case "$2" in
    "//") printf '// %s\n// %s\n\n' "$licence" "$holder" ;;
    "#") printf '# %s\n# %s\n\n' "$licence" "$holder" ;;
    xml) printf '<!-- %s -->\n<!-- %s -->\n' "$licence" "$holder" ;;
    # No blank line: in a manual page it would be output.
    man) printf '.\\" %s\n.\\" %s\n' "$licence" "$holder" ;;
    esac
}

add_header() {
    local file="$1" style first keep=0 tmp
    style=$(comment_style "$file")
    if [ -z "$style" ]; then
        echo "error: $file: no known comment syntax; cover it in .reuse/dep5" >&2
        return 1
    fi
    first=$(head -n 1 "$file")
    case "$first" in
    '#!'* | '<?xml'*) keep=1 ;;
    esac
    tmp=$(mktemp "$file.XXXXXX")
    {
        [ "$keep" -eq 1 ] && printf '%s\n' "$first"
        header_lines "$file" "$style"
        tail -n +$((keep + 1)) "$file"
    } >"$tmp"
    chmod --reference="$file" "$tmp"
    mv "$tmp" "$file"
    echo "added: $file"
}

if [ $# -eq 0 ]; then
    mapfile -t files < <(git ls-files)
else
    files=("$@")
fi
status=0
for file in "${files[@]}"; do
    file="${file#./}"
    [ -f "$file" ] || continue
    licence_exempt "$ROOT" "$file" && continue
    has_licence_header "$file" && continue
    add_header "$file" || status=1
done
exit $status
