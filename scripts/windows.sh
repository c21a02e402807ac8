#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# Builds Solvane for 64-bit Windows with mingw-w64, packs it as a zip and an NSIS installer,
# and runs its tests under Wine.
#
#   scripts/windows.sh [step...]     steps: deps qt build package test (default: all, in order)
#
# Qt is cross-built once from Debian's own qt6-base source, the version of the installed
# qt6-base-dev, into ~/.cache/solvane-windows/qt-<version>; it is rebuilt only when that
# version changes. SOLVANE_WINDOWS_JOBS sets the parallel jobs (default: the cores, at most 8).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$ROOT/scripts/deps.sh"

TRIPLE=x86_64-w64-mingw32
JOBS="${SOLVANE_WINDOWS_JOBS:-$(($(nproc) < 8 ? $(nproc) : 8))}"
CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/solvane-windows"
BUILD="${SOLVANE_WINDOWS_BUILD_DIR:-$ROOT/build-windows}"

qt_version() {
    dpkg-query -W -f='${Version}' qt6-base-dev
}

# The Qt version without the Debian revision and repack suffix: 6.4.2+dfsg-10 -> 6.4.2.
qt_upstream_version() {
    local v
    v="$(qt_version)"
    v="${v#*:}"
    echo "${v%%[+-]*}"
}

qt_prefix() {
    echo "$CACHE/qt-$(qt_version)"
}

step_deps() {
    install_missing "${BUILD_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
}

# Fetches Debian's qt6-base source of exactly the installed qt6-base-dev version through an
# apt configuration of its own (deb-src of the system's suites), leaving the system's alone.
fetch_qt_source() {
    local dest="$1" version apt_dir
    version="$(qt_version)"
    apt_dir="$dest/apt"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$apt_dir/src"
    local suites=(bookworm bookworm-updates)
    . /etc/os-release
    [ -n "${VERSION_CODENAME:-}" ] && suites=("$VERSION_CODENAME" "$VERSION_CODENAME-updates")
    local keyring=/usr/share/keyrings/debian-archive-keyring.gpg suite
    {
        for suite in "${suites[@]}"; do
            echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian $suite main"
        done
        echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian-security ${suites[0]}-security main"
    } >"$apt_dir/sources.list"
    local apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=/dev/null"
        -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir" -o "Debug::NoLocking=1"
        -o "APT::Get::List-Cleanup=0")
    # apt's download user cannot enter a private directory of root's: root downloads itself.
    [ "$(id -u)" -eq 0 ] && apt_opts+=(-o "APT::Sandbox::User=root")
    apt-get "${apt_opts[@]}" update -qq </dev/null
    (cd "$apt_dir/src" && apt-get "${apt_opts[@]}" source -q "qt6-base=$version" </dev/null)
    local src
    src="$(find "$apt_dir/src" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)"
    [ -n "$src" ] || {
        echo "error: no qt6-base source unpacked in $apt_dir/src" >&2
        return 1
    }
    rm -rf "$dest/qtbase"
    mv "$src" "$dest/qtbase"
}

write_toolchain() {
    cat >"$1" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $TRIPLE-gcc-posix)
set(CMAKE_CXX_COMPILER $TRIPLE-g++-posix)
set(CMAKE_RC_COMPILER $TRIPLE-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$TRIPLE)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
}

# Cross-builds Qt's Core, Gui, Widgets and Test with the windows platform plugin, using
# Debian's own Qt host tools (moc, rcc, uic), unless the cache holds this version already.
step_qt() {
    local prefix work
    prefix="$(qt_prefix)"
    if [ -f "$prefix/.complete" ]; then
        echo "Qt $(qt_version) for Windows: $prefix (cached)"
        return 0
    fi
    work="$CACHE/work-$(qt_version)"
    rm -rf "$work" "$prefix"
    mkdir -p "$work" "$prefix"
    fetch_qt_source "$work"
    # Kept in the prefix: Qt's own toolchain file loads it for every build against this Qt.
    write_toolchain "$prefix/mingw-toolchain.cmake"
    local start=$SECONDS
    mkdir -p "$work/build"
    # The repacked source lacks src/3rdparty/wintab (no tablet events), and a Debian patch
    # asks for a shared zstd, which mingw does not have. Left out to build in less time: the
    # direct2d platform plugin (direct2d1_1 alone: without direct2d QtGui would lose the
    # DirectWrite font engine that the windows plugin draws text with), the gif and ico
    # plugins, and the parts of QtGui and QtWidgets that neither Solvane nor its tests use.
    # Optimized for size (Core and Gui too, which Qt builds with -O3 otherwise): it compiles
    # faster and gives smaller DLLs, and nothing Solvane does waits on Qt's drawing speed.
    (cd "$work/build" && "$work/qtbase/configure" -prefix "$prefix" -release -optimize-size -shared \
        -opensource -confirm-license -nomake examples -nomake tests \
        -qt-host-path /usr -xplatform win32-g++ \
        -no-opengl -no-vulkan -no-dbus -no-icu -no-feature-network -no-feature-sql \
        -no-feature-printsupport -no-feature-concurrent -no-feature-xml \
        -no-feature-tabletevent -no-feature-zstd -no-feature-sspi \
        -no-feature-direct2d1_1 -no-feature-gif -no-feature-ico \
        -no-feature-pdf -no-feature-textodfwriter -no-feature-textmarkdownreader \
        -no-feature-textmarkdownwriter -no-feature-undocommand \
        -no-feature-graphicsview -no-feature-mdiarea -no-feature-calendarwidget \
        -no-feature-datetimeedit -no-feature-fontdialog -no-feature-colordialog \
        -no-feature-filedialog -no-feature-wizard -no-feature-columnview \
        -no-feature-splashscreen -no-feature-lcdnumber -no-feature-dial \
        -no-feature-keysequenceedit -no-feature-fontcombobox -no-feature-syntaxhighlighter \
        -no-feature-textbrowser -no-feature-dockwidget \
        -no-feature-errormessage -no-feature-progressdialog \
        -no-feature-scroller \
        -qt-zlib -qt-libpng -qt-freetype -qt-harfbuzz -qt-pcre -no-libjpeg -no-feature-brotli \
        -- -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-toolchain.cmake" \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake </dev/null)
    echo "Qt configure: $((SECONDS - start)) s"
    # Qt's own warnings are many thousand lines: into a log, shown in part on a failure.
    local log="$CACHE/qt-build.log"
    if ! { cmake --build "$work/build" --parallel "$JOBS" && cmake --install "$work/build"; } >"$log" 2>&1; then
        grep -B2 -A8 -E 'error|FAILED' "$log" | tail -n 60 >&2
        echo "error: the Qt build failed; its log: $log" >&2
        return 1
    fi
    echo "Qt build: $((SECONDS - start)) s ($JOBS jobs; log: $log)"
    # The licence texts the LGPL asks to ship with Qt's libraries.
    mkdir -p "$prefix/licenses"
    cp "$work/qtbase/LICENSES/"*.txt "$prefix/licenses/"
    cp "$work/qtbase/debian/copyright" "$prefix/licenses/debian-copyright"
    touch "$prefix/.complete"
    rm -rf "$work"
}

# Where Solvane's source is published, from its Debian copyright file.
solvane_source() {
    sed -n 's/^Source: *//p' "$ROOT/debian/copyright"
}

# The program's version, from the project's own CMakeLists.txt.
solvane_version() {
    sed -n 's/^project(Solvane VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt"
}

# What a program of the build needs beside it: Qt's libraries and plugins, the mingw runtime.
deploy_runtime() {
    local dest="$1" with_test="$2" prefix
    prefix="$(qt_prefix)"
    mkdir -p "$dest/platforms" "$dest/styles"
    local libs=(Qt6Core Qt6Gui Qt6Widgets)
    [ "$with_test" = yes ] && libs+=(Qt6Test)
    local lib
    for lib in "${libs[@]}"; do
        cp -u "$prefix/bin/$lib.dll" "$dest/"
    done
    cp -u "$prefix/plugins/platforms/qwindows.dll" "$dest/platforms/"
    if [ "$with_test" = yes ]; then
        cp -u "$prefix/plugins/platforms/qoffscreen.dll" "$dest/platforms/"
    fi
    cp -u "$prefix/plugins/styles/qwindowsvistastyle.dll" "$dest/styles/"
    # Qt's own texts (the message boxes' buttons) in the languages Solvane speaks, from
    # Debian's qt6-translations-l10n: .qm files do not depend on the system.
    mkdir -p "$dest/translations"
    local ts language
    for ts in "$ROOT"/translations/solvane_*.ts; do
        language="${ts##*/solvane_}"
        language="${language%.ts}"
        cp -u "/usr/share/qt6/translations/qtbase_$language.qm" "$dest/translations/"
    done
    local runtime
    for runtime in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
        cp -u "$($TRIPLE-g++-posix -print-file-name="$runtime")" "$dest/"
    done
}

# Runs a Windows program of the build under Wine, in the build's own prefix (ctest's emulator).
write_wine_runner() {
    {
        echo '#!/usr/bin/env bash'
        echo '# Runs a Windows program under Wine in the prefix of this build.'
        echo "export WINEPREFIX=\"\${WINEPREFIX:-$BUILD/wine-tests}\""
        echo 'export WINEDEBUG="${WINEDEBUG:--all}"'
        echo 'export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"'
        echo 'exec /usr/lib/wine/wine64 "$@"'
    } >"$BUILD/wine-run.sh"
    chmod +x "$BUILD/wine-run.sh"
}

step_build() {
    local prefix start=$SECONDS
    prefix="$(qt_prefix)"
    [ -f "$prefix/.complete" ] || step_qt
    mkdir -p "$BUILD"
    write_wine_runner
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_CHAINLOAD_TOOLCHAIN_FILE="$prefix/mingw-toolchain.cmake" \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$BUILD/wine-run.sh" >/dev/null
    if ! grep -qs 'CMAKE_SYSTEM_NAME "Windows"' "$BUILD"/CMakeFiles/*/CMakeSystem.cmake; then
        echo "error: $BUILD is not configured with the mingw-w64 compiler" >&2
        return 1
    fi
    cmake --build "$BUILD" --parallel "$JOBS"
    deploy_runtime "$BUILD/bin" yes
    echo "Solvane for Windows: $BUILD/bin ($((SECONDS - start)) s)"
}

# The zip (unpack anywhere and run solvane.exe) and the NSIS installer, from one tree.
step_package() {
    local version name stage prefix
    version="$(solvane_version)"
    name="solvane-$version-windows-x64"
    prefix="$(qt_prefix)"
    stage="$BUILD/package/$name"
    rm -rf "$BUILD/package"
    mkdir -p "$stage/licenses/qt"
    cp "$BUILD/bin/solvane.exe" "$stage/"
    cp -r "$BUILD/bin/skins" "$stage/"
    deploy_runtime "$stage" no
    # The symbol tables are of no use to the user: a third of the size.
    find "$stage" \( -name '*.dll' -o -name '*.exe' \) -exec $TRIPLE-strip --strip-unneeded {} +
    cp "$prefix/licenses/"* "$stage/licenses/qt/"
    # Solvane's own licence, in the Windows line ends Notepad and the installer's page want.
    sed 's/$/\r/' "$ROOT/LICENSES/GPL-3.0-or-later.txt" >"$stage/LICENSE.txt"
    {
        echo "Solvane $version for 64-bit Windows 10 and 11: start solvane.exe."
        echo ""
        echo "Solvane is free software under the GNU General Public License, version 3 or"
        echo "(at your option) any later version: LICENSE.txt. Its source code is at"
        echo "$(solvane_source)"
        echo "The libraries beside it are under their own terms: licenses/README.txt."
    } | sed 's/$/\r/' >"$stage/README.txt"
    # The mingw runtime's own terms (GCC's runtime library exception, mingw-w64's licence).
    cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licenses/gcc-mingw-w64.txt"
    cp /usr/share/doc/mingw-w64-common/copyright "$stage/licenses/mingw-w64.txt"
    {
        echo "Solvane $version for Windows uses Qt $(qt_upstream_version) (Qt6Core, Qt6Gui, Qt6Widgets and"
        echo "the windows platform and style plugins), unchanged, under the GNU Lesser General"
        echo "Public License version 3 (qt/LGPL-3.0-only.txt and the GPL it builds on). Qt's source"
        echo "is Debian's qt6-base $(qt_version) source package, https://sources.debian.org/src/qt6-base/"
        echo "You may replace these DLLs with your own build of the same Qt version."
        echo "The mingw-w64 runtime (libstdc++, libgcc, winpthreads) is under the terms in"
        echo "gcc-mingw-w64.txt and mingw-w64.txt."
    } >"$stage/licenses/README.txt"
    rm -f "$BUILD/$name.zip"
    (cd "$BUILD/package" && zip -qr "$BUILD/$name.zip" "$name")
    makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$BUILD/$name-setup.exe" \
        "$ROOT/packaging/windows/solvane.nsi" </dev/null
    echo "Packages: $BUILD/$name.zip $BUILD/$name-setup.exe"
}

# Boots a Wine prefix of its own (ctest hangs on Wine's services otherwise) and gives its
# programs the environment variables named (Wine takes them from HKCU\Environment).
prepare_prefix() {
    local prefix_dir="$1"
    shift
    export WINEPREFIX="$prefix_dir" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    /usr/lib/wine/wine64 wineboot --init </dev/null >/dev/null 2>&1
    local pair
    for pair in "$@"; do
        /usr/lib/wine/wine64 reg add 'HKCU\Environment' /v "${pair%%=*}" /d "${pair#*=}" /f \
            </dev/null >/dev/null 2>&1
    done
    wineserver -w
    wineserver -p
    /usr/lib/wine/wine64 wineboot </dev/null >/dev/null 2>&1
}

# A share that does not answer, for the platform's checks: hangfs (tests/support/hangfs)
# as \\hang\share of the tests' prefix (Wine's dosdevices/unc), which answers once the file
# $WORK/release is made and then shows $WORK/mirror, a folder "work". Without /dev/fuse or
# the file system's library the checks are told of no share (they fail under CI).
HANGFS_PID=
SHARE_VARIABLES=()
prepare_hanging_share() {
    local fs="$BUILD/hangfs"
    if [ ! -e /dev/fuse ] || ! cc -O1 -o "$fs" "$ROOT/tests/support/hangfs/hangfs.c" \
        $(pkg-config --cflags --libs fuse3 2>/dev/null) -lpthread 2>"$WORK/hangfs-build.log"; then
        echo "warning: no share that does not answer: no /dev/fuse or libfuse3 ($(head -c 300 "$WORK/hangfs-build.log"))" >&2
        return 0
    fi
    mkdir -p "$WORK/share" "$WORK/mirror/work"
    "$fs" "$WORK/share" "$WORK/mirror" 2>"$WORK/hangfs.log" &
    HANGFS_PID=$!
    if ! wait_for 10 grep -q mounted "$WORK/hangfs.log"; then
        echo "warning: no share that does not answer: $(cat "$WORK/hangfs.log")" >&2
        HANGFS_PID=
        return 0
    fi
    # Told by the checks through a file, since a Windows program cannot signal hangfs.
    (
        while [ ! -e "$WORK/release" ] && kill -0 "$HANGFS_PID" 2>/dev/null; do sleep 0.1; done
        kill -USR1 "$HANGFS_PID" 2>/dev/null || true
    ) &
    SHARE_VARIABLES=('SOLVANE_HANGING_SHARE=\\hang\share' "SOLVANE_SHARE_RELEASE=Z:${WORK//\//\\}\\release")
}

link_hanging_share() {
    [ -n "$HANGFS_PID" ] || return 0
    mkdir -p "$BUILD/wine-tests/dosdevices/unc/hang"
    ln -sfn "$WORK/share" "$BUILD/wine-tests/dosdevices/unc/hang/share"
}

# Has the share answer, so that what waits on it ends, then unmounts it.
stop_hanging_share() {
    [ -n "$HANGFS_PID" ] || return 0
    kill -USR1 "$HANGFS_PID" 2>/dev/null || true
    # It notices a TERM at its next request; one that does not end within 5 s is killed.
    wait_for 5 bash -c "kill -TERM $HANGFS_PID 2>/dev/null; sleep 0.1; ! kill -0 $HANGFS_PID 2>/dev/null" \
        || kill -KILL "$HANGFS_PID" 2>/dev/null || true
    wait "$HANGFS_PID" 2>/dev/null || true
    umount -l "$WORK/share" 2>/dev/null || true
    HANGFS_PID=
}

# Ends the tests' Wine programs and the share before cleanup (scripts/x11-lib.sh) ends
# Xvfb and removes the work directory.
stop_test_wine() {
    stop_hanging_share
    WINEPREFIX="$BUILD/wine-tests" wineserver -k 2>/dev/null || true
}

step_test() {
    local start=$SECONDS status=0 e2e_status=0 e2e_pid
    [ -x "$BUILD/wine-run.sh" ] || step_build
    # A work directory removed on exit, and Xvfb for the windows plugin's checks.
    . "$ROOT/scripts/x11-lib.sh"
    ON_CLEANUP=stop_test_wine
    # The end-to-end launch runs beside the unit tests, in its own Wine prefix and on an Xvfb
    # display of its own: all of them mostly wait (on Wine's start, windows, timers), in
    # turn they kept 2 cores 17 % busy.
    (
        . "$ROOT/scripts/x11-lib.sh"
        start_xvfb
        SOLVANE_WINDOWS_BUILD="$BUILD" bash "$ROOT/tests/windows/e2e_launch.sh"
    ) </dev/null >"$BUILD/e2e-launch.log" 2>&1 &
    e2e_pid=$!
    PIDS+=("$e2e_pid")
    start_xvfb
    prepare_hanging_share
    # Qt's test log goes to the debugger's channel where no console is attached: to stderr here.
    # Qt's offscreen platform on Windows reads its fonts from one directory only (it ships
    # none): Wine's own, with the MS Sans Serif of the windows' forms, for the window tests.
    prepare_prefix "$BUILD/wine-tests" QT_QPA_PLATFORM=offscreen QT_FORCE_STDERR_LOGGING=1 \
        'QT_QPA_FONTDIR=Z:\usr\share\wine\fonts' "${SHARE_VARIABLES[@]}"
    link_hanging_share
    (cd "$BUILD" && ctest --output-on-failure --timeout 300 </dev/null) || status=$?
    stop_hanging_share
    wineserver -k || true
    wait "$e2e_pid" || e2e_status=$?
    echo "--- tests/windows/e2e_launch.sh:"
    cat "$BUILD/e2e-launch.log"
    if [ $e2e_status -ne 0 ]; then
        echo "error: tests/windows/e2e_launch.sh failed (exit $e2e_status)" >&2
        [ $status -ne 0 ] || status=$e2e_status
    fi
    echo "Windows tests: $((SECONDS - start)) s"
    return $status
}

main() {
    local steps=("$@")
    [ ${#steps[@]} -eq 0 ] && steps=(deps qt build package test)
    local s
    for s in "${steps[@]}"; do
        case "$s" in
        deps | qt | build | package | test) "step_$s" ;;
        *)
            echo "error: unknown step '$s' (deps qt build package test)" >&2
            return 2
            ;;
        esac
    done
}

main "$@"
