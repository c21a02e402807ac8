#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# The Debian packages as scripts/package.sh builds them (dpkg-buildpackage), twice: build A
# here, build B at once beside it in another directory, with its clock put ahead by more
# than a year (libfaketime), another umask, time zone, language and number of jobs. Their
# .debs (the program's and its -dbgsym) are the same bytes. Build A is then judged:
# lintian (Debian's own check, pedantic, experimental tags too) finds nothing in its source
# and binary .changes but what the overrides in debian/ explain, each with its reason; the
# .deb holds the program (without RUNPATH), its skins, the desktop files, icons, manual
# page, copyright and changelogs, and depends on the libraries dpkg-shlibdeps finds plus a
# font and xdg-utils, which this system satisfies; and its autopkgtest (debian/tests) passes
# on this machine (the null runner, as root: it installs the package, which is purged again).
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require dpkg-buildpackage dh dpkg-deb dpkg-checkbuilddeps dpkg-parsechangelog lintian autopkgtest faketime readelf
SOURCE="${SOLVANE_SOURCE_DIR:?}"
version=$(dpkg-parsechangelog -l "$SOURCE/debian/changelog" -S Version)
upstream="${version%-*}"
arch=$(dpkg --print-architecture)

# At a low priority: the other checks that run meanwhile wait on windows with time limits.
started=$SECONDS
a="$WORK/a"
b="$WORK/elsewhere/at-another-depth/b"
nice -n 10 env DEB_BUILD_OPTIONS=parallel=2 "$SOURCE/scripts/package.sh" "$a" source binary \
    >"$WORK/a.log" 2>&1 &
build_a=$!
(
    umask 0002
    exec nice -n 10 env TZ=Pacific/Auckland LC_ALL=de_DE.UTF-8 LANGUAGE=de DEB_BUILD_OPTIONS=parallel=3 \
        faketime -f +400d "$SOURCE/scripts/package.sh" "$b" binary
) >"$WORK/b.log" 2>&1 &
build_b=$!
PIDS+=("$build_a" "$build_b")
wait "$build_a" || fail "build A failed: $(tail -n 40 "$WORK/a.log")"
wait "$build_b" || fail "build B failed: $(tail -n 40 "$WORK/b.log")"
echo "both builds: $((SECONDS - started)) s"

# B ran under the other clock (dpkg-genbuildinfo writes the date of the build).
date_a=$(sed -n 's/^Build-Date: //p' "$a/solvane_${version}_$arch.buildinfo")
date_b=$(sed -n 's/^Build-Date: //p' "$b/solvane_${version}_$arch.buildinfo")
[ "$(date -d "$date_b" +%s)" -gt $(($(date -d "$date_a" +%s) + 300 * 86400)) ] \
    || fail "build B did not run at another time: $date_a and $date_b"
for deb in "solvane_${version}_$arch.deb" "solvane-dbgsym_${version}_$arch.deb"; do
    [ -f "$a/$deb" ] && [ -f "$b/$deb" ] || fail "no $deb: $(ls "$a") / $(ls "$b")"
    if ! cmp -s "$a/$deb" "$b/$deb"; then
        dpkg-deb -R "$a/$deb" "$WORK/unpacked-a"
        dpkg-deb -R "$b/$deb" "$WORK/unpacked-b"
        fail "$deb differs between the two builds: $(diff -r "$WORK/unpacked-a" "$WORK/unpacked-b" | head -n 20)"
    fi
done

# Every override says why, in the comment lines above it.
for overrides in "$SOURCE/debian/solvane.lintian-overrides" "$SOURCE/debian/source/lintian-overrides"; do
    awk '/^#/ { reason = 1; next } /^$/ { reason = 0; next } !reason { print FILENAME ": " $0 " has no reason above it"; bad = 1 }
        END { exit bad }' "$overrides" || fail "an override without its reason"
done
# Every tag counts, down to info and pedantic ones; experimental ones too (an override
# that matches nothing is an info tag).
lintian -EIL +pedantic --tag-display-limit 0 --fail-on error,warning,info,pedantic,experimental \
    "$a/solvane_${version}_source.changes" "$a/solvane_${version}_$arch.changes" >"$WORK/lintian.log" 2>&1 \
    && ! grep -q '^[EWIPX]: ' "$WORK/lintian.log" || fail "lintian: $(cat "$WORK/lintian.log")"

deb="$a/solvane_${version}_$arch.deb"
[ "$(dpkg-deb -f "$deb" Package)" = solvane ] || fail "wrong package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "wrong version"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for want in 'libqt6widgets6' 'libqt6gui6' 'libqt6core6' 'libc6' 'fonts-liberation | fonts-dejavu-core' 'xdg-utils'; do
    grep -qF "$want" <<<"$depends" || fail "the package does not depend on $want"
done
printf 'Source: solvane\n\nPackage: solvane\nArchitecture: any\n' >"$WORK/control"
dpkg-checkbuilddeps -d "$depends" "$WORK/control" || fail "this system does not satisfy the dependencies"

dpkg-deb -c "$deb" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' >"$WORK/contents"
for path in ./usr/bin/solvane ./usr/share/solvane/skins/default/header.bmp \
    ./usr/share/solvane/skins/default/Back.bmp ./usr/share/applications/org.example.solvane.desktop \
    ./usr/share/metainfo/org.example.solvane.metainfo.xml ./usr/share/man/man1/solvane.1.gz \
    ./usr/share/icons/hicolor/16x16/apps/solvane.png ./usr/share/icons/hicolor/256x256/apps/solvane.png \
    ./usr/share/icons/hicolor/scalable/apps/solvane.svg ./usr/share/doc/solvane/copyright \
    ./usr/share/doc/solvane/changelog.gz ./usr/share/doc/solvane/changelog.Debian.gz \
    ./usr/share/lintian/overrides/solvane; do
    grep -qxF "$path" "$WORK/contents" || fail "$path is not in the package"
done
! grep -q '^\./usr/lib/' "$WORK/contents" || fail "files in /usr/lib: $(grep '^\./usr/lib/' "$WORK/contents")"
! grep -q 'launchrecorder\|tst_' "$WORK/contents" || fail "test or build tools in the package"
root="$WORK/unpacked"
dpkg-deb -x "$deb" "$root"
! readelf -d "$root/usr/bin/solvane" | grep -E 'R(UN)?PATH' || fail "the program carries a search path for libraries"
# The copyright file in the machine-readable format, as python3-debian reads it
# strictly, with a licence text for every licence it names; the changelogs as dpkg
# reads them, of the upstream and the package's version.
/usr/bin/python3 - "$root/usr/share/doc/solvane/copyright" <<'PYTHON' || fail "the copyright file is not machine-readable"
import sys
from debian import copyright
with open(sys.argv[1]) as f:
    c = copyright.Copyright(f, strict=True)
named = {p.license.synopsis for p in c.all_files_paragraphs()}
texts = {p.license.synopsis for p in c.all_license_paragraphs()}
assert named and named <= texts, (named, texts)
PYTHON
zcat "$root/usr/share/doc/solvane/changelog.gz" >"$WORK/changelog"
[ "$(dpkg-parsechangelog -l "$WORK/changelog" -S Version)" = "$upstream" ] || fail "the changelog is not of version $upstream"
zcat "$root/usr/share/doc/solvane/changelog.Debian.gz" >"$WORK/changelog.Debian"
[ "$(dpkg-parsechangelog -l "$WORK/changelog.Debian" -S Version)" = "$version" ] \
    || fail "the Debian changelog is not of version $version"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/solvane" --version)" = "solvane $upstream" ] \
    || fail "the packaged program does not run"

# The autopkgtest installs the package with what its test needs; as root only, which
# installing takes. The package is purged again unless it was installed before.
if [ "$(id -u)" -ne 0 ]; then
    skip_or_fail "autopkgtest on this machine needs root"
fi
installed_before=$(dpkg-query -W -f='${db:Status-Status}' solvane 2>/dev/null || true)
started=$SECONDS
status=0
autopkgtest "$deb" "$a/solvane_$version.dsc" -- null >"$WORK/autopkgtest.log" 2>&1 || status=$?
if [ "$installed_before" != installed ]; then
    dpkg --purge solvane >"$WORK/purge.log" 2>&1 || fail "purging solvane failed: $(cat "$WORK/purge.log")"
fi
[ "$status" -eq 0 ] || fail "autopkgtest (status $status): $(cat "$WORK/autopkgtest.log")"
grep -qE '^smoke +PASS' "$WORK/autopkgtest.log" || fail "the smoke test did not pass: $(cat "$WORK/autopkgtest.log")"
echo "autopkgtest: $((SECONDS - started)) s"
echo "PASS"
