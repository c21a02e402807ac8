#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# The Debian package built with CPack: lintian (Debian's own check, pedantic) finds
# nothing but what packaging/lintian-overrides explains; it holds the program, its
# skins in /usr/share/solvane, the desktop files, icons, manual page, copyright and
# changelog; it depends on the libraries dpkg-shlibdeps finds plus a font and
# xdg-utils, all of which this Debian system satisfies; the program unpacked from it
# runs.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require cpack dpkg-deb dpkg-shlibdeps dpkg-checkbuilddeps dpkg-parsechangelog file lintian

cpack -G DEB --config "$BIN/../CPackConfig.cmake" -B "$WORK/deb" >"$WORK/cpack.log" 2>&1 \
    || fail "cpack failed: $(cat "$WORK/cpack.log")"
deb=$(ls "$WORK"/deb/solvane_1.0.0.0_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no solvane_1.0.0.0 package: $(ls "$WORK/deb")"

# Every tag counts, down to info and pedantic ones; experimental ones too.
if [ "${SOLVANE_SANITIZE:-}" != 1 ]; then
    lintian -EIL +pedantic --tag-display-limit 0 --fail-on error,warning,info,pedantic,experimental \
        "$deb" >"$WORK/lintian.log" 2>&1 && ! grep -q '^[EWIPX]: ' "$WORK/lintian.log" \
        || fail "lintian: $(cat "$WORK/lintian.log")"
else
    echo "lintian left out: the sanitizer build is no release"
fi

[ "$(dpkg-deb -f "$deb" Package)" = solvane ] || fail "wrong package name"
[ "$(dpkg-deb -f "$deb" Version)" = 1.0.0.0 ] || fail "wrong version"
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
    ./usr/share/doc/solvane/changelog.gz ./usr/share/lintian/overrides/solvane; do
    grep -qxF "$path" "$WORK/contents" || fail "$path is not in the package"
done
! grep -q '^\./usr/lib/' "$WORK/contents" || fail "files in /usr/lib: $(grep '^\./usr/lib/' "$WORK/contents")"
! grep -q 'launchrecorder\|tst_' "$WORK/contents" || fail "test or build tools in the package"
root="$WORK/unpacked"
dpkg-deb -x "$deb" "$root"
# The copyright file in the machine-readable format, as python3-debian reads it
# strictly, with a licence text for every licence it names; the changelog as dpkg
# reads it, of the package's version.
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
[ "$(dpkg-parsechangelog -l "$WORK/changelog" -S Version)" = 1.0.0.0 ] || fail "the changelog is not of version 1.0.0.0"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/solvane" --version)" = "solvane 1.0.0.0" ] \
    || fail "the packaged program does not run"
echo "PASS"
