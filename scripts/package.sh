#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# Builds Solvane's Debian packages with dpkg-buildpackage, the one way they are made:
#   scripts/package.sh [OUT_DIR [source] [binary]]
# The working tree's files, tracked or new, but none that git ignores, are copied to
# OUT_DIR/solvane-VERSION (default OUT_DIR: build-deb); "source" makes the
# upstream tarball and the source package (dpkg-buildpackage -S), "binary" the .deb and its
# -dbgsym (dpkg-buildpackage -b); both by default. Everything lands in OUT_DIR, with a
# .changes file for each. Unsigned (-us -uc). The build is reproducible: its dates come
# from debian/changelog (SOURCE_DATE_EPOCH), its paths are mapped away.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$ROOT/scripts/deps.sh"
install_missing "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"

OUT="$(mkdir -p "${1:-$ROOT/build-deb}" && cd "${1:-$ROOT/build-deb}" && pwd)"
shift $(($# > 0 ? 1 : 0))
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(source binary)

version=$(dpkg-parsechangelog -l "$ROOT/debian/changelog" -S Version)
upstream="${version%-*}"
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$ROOT/debian/changelog" -S Timestamp)
export SOURCE_DATE_EPOCH
tree="$OUT/solvane-$upstream"
rm -rf "$tree"
mkdir -p "$tree"
# The tree as git sees it, without what a build left in it (build/, obj-*/).
(cd "$ROOT" && git ls-files -z --cached --others --exclude-standard) | while IFS= read -r -d '' file; do
    if [ -e "$ROOT/$file" ] || [ -L "$ROOT/$file" ]; then
        mkdir -p "$tree/$(dirname "$file")"
        cp -P --preserve=mode "$ROOT/$file" "$tree/$file"
    fi
done

for part in "${parts[@]}"; do
    case "$part" in
    source)
        # The upstream tarball, everything but debian/, the same bytes for the same files.
        tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --clamp-mtime --owner=0 --group=0 --numeric-owner \
            --exclude="solvane-$upstream/debian" -C "$OUT" -cf - "solvane-$upstream" \
            | xz -6 -T1 >"$OUT/solvane_$upstream.orig.tar.xz"
        (cd "$tree" && dpkg-buildpackage -us -uc -S)
        ;;
    binary)
        (cd "$tree" && dpkg-buildpackage -us -uc -b)
        ;;
    *)
        echo "error: unknown part $part (source, binary)" >&2
        exit 2
        ;;
    esac
done
echo "Packages of solvane $version in $OUT:"
ls "$OUT"
