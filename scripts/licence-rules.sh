# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# How the files of the repository carry their licence: two SPDX lines near the top, in
# the file's own comment syntax. Files that cannot carry a comment are covered by
# .reuse/dep5 instead. Sourced by scripts/add-licence-header.sh and
# tests/structure/check_licence.sh.

LICENCE_HOLDER="The Solvane developers"
# The tags put together, so that reuse does not take this code for a licence line.
LICENCE_TAG="SPDX-License-""Identifier:"
COPYRIGHT_TAG="SPDX-File""CopyrightText:"

# The licence of a file: the AppStream metainfo is CC0-1.0, as its metadata_license
# says; everything else is GPL-3.0-or-later.
licence_of() {
    case "$1" in
    *.metainfo.xml) echo CC0-1.0 ;;
    *) echo GPL-3.0-or-later ;;
    esac
}

# The comment syntax of a file: //, #, xml or man; nothing when it is not known.
comment_style() {
    case "$1" in
    *.cpp | *.h | *.c) echo "//" ;;
    *.sh | *.py | *.cmake | CMakeLists.txt | */CMakeLists.txt | .gitignore | */.gitignore | .clang-format \
        | *.supp | *.desktop | *.lintian-overrides | *.toml | *.yml | *.yaml | debian/control \
        | debian/watch | debian/tests/control | debian/upstream/metadata | */lintian-overrides \
        | translations/desktop.txt) echo "#" ;;
    *.xml | *.qrc | *.svg | *.ui | *.md) echo xml ;;
    *.[1-8]) echo man ;;
    *) if [ "$(head -c 2 "$1" 2>/dev/null)" = "#!" ]; then echo "#"; fi ;;
    esac
}

# The Files patterns of .reuse/dep5 in the repository $1, one a line.
dep5_patterns() {
    [ -f "$1/.reuse/dep5" ] || return 0
    awk '/^Files:/ { files = 1; sub(/^Files:/, ""); print; next }
         /^[ \t]/ && files { print; next }
         { files = 0 }' "$1/.reuse/dep5" | tr ' \t' '\n\n' | sed '/^$/d'
}

# Whether the file $2 (relative to the repository $1) needs no header of its own: the
# licence texts and .reuse/dep5 itself, and what .reuse/dep5 covers. DEP5_PATTERNS
# holds the patterns (dep5_patterns); their * also matches across "/".
licence_exempt() {
    case "$2" in
    LICENSE | LICENSES/* | .reuse/dep5) return 0 ;;
    esac
    local pattern
    while IFS= read -r pattern; do
        # shellcheck disable=SC2053 # the pattern is a glob on purpose
        [[ "$2" == $pattern ]] && return 0
    done <<<"$DEP5_PATTERNS"
    return 1
}

# Whether the file carries both lines, with its licence, within its first ten lines.
has_licence_header() {
    local top
    top=$(head -n 10 "$1")
    grep -qF "$LICENCE_TAG $(licence_of "$1")" <<<"$top" && grep -qF "$COPYRIGHT_TAG $LICENCE_HOLDER" <<<"$top"
}
