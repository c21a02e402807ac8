# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# Installs the Debian packages named in its arguments that are not installed yet,
# saying which; does nothing when all are there. With --no-install-recommends first, it
# leaves out what they only recommend. Sourced by run.sh and test.sh.
install_missing() {
    local missing=() apt_options=()
    local pkg
    if [ "${1:-}" = --no-install-recommends ]; then
        apt_options=(--no-install-recommends)
        shift
    fi
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q '^install ok installed$'; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "error: these packages are missing and there is no sudo to install them: ${missing[*]}" >&2
            return 1
        fi
        sudo=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq </dev/null || return 1
    "${sudo[@]}" apt-get install -y -q "${apt_options[@]}" "${missing[@]}" </dev/null || return 1
}

# What building Solvane needs beyond a C++ compiler and make: the Build-Depends of its
# Debian source package (debian/control, where Debian's build-essential brings the
# compiler); the test structure_build_depends fails when the two differ.
BUILD_DEPENDS_PACKAGES=(cmake qt6-base-dev qt6-base-dev-tools libgl-dev)
# The translations are built with Qt's lupdate and lrelease.
BUILD_DEPENDS_PACKAGES+=(qt6-l10n-tools qt6-tools-dev)
# The icon sizes are rendered from its SVG with rsvg-convert.
BUILD_DEPENDS_PACKAGES+=(librsvg2-bin)
# libxcb's headers: the check for the screen's XEmbed tray asks the X server itself.
BUILD_DEPENDS_PACKAGES+=(libxcb1-dev)
# What building and running Solvane needs: the compiler, make, the above, and what the
# program needs at run time: Qt's platform plugins, a font, xdg-utils for documents and
# addresses.
BUILD_PACKAGES=(g++ make "${BUILD_DEPENDS_PACKAGES[@]}" qt6-qpa-plugins fonts-liberation fonts-dejavu-core xdg-utils)
# Qt's own translations give the standard buttons in the user's language.
BUILD_PACKAGES+=(qt6-translations-l10n)
# Runs natively where only a Wayland display is present.
BUILD_PACKAGES+=(qt6-wayland)
# What building the Debian packages (scripts/package.sh, dpkg-buildpackage) needs beyond
# BUILD_PACKAGES: debhelper (dh, 1.4 MB, with dh-strip-nondeterminism and dwz), dpkg-dev,
# and xz for the upstream tarball.
PACKAGE_PACKAGES=(debhelper dpkg-dev xz-utils)
# What the tests need beyond that: Xvfb, a window manager, a tray host, input and screenshots.
TEST_PACKAGES=(xvfb xauth openbox trayer xdotool x11-utils imagemagick)
# The format check of the sources.
TEST_PACKAGES+=(clang-format)
# A private session bus and the StatusNotifierItem host of the tray checks (Python).
TEST_PACKAGES+=(dbus dbus-bin python3 python3-dbus python3-gi)
# dbus-launch, which libdbus runs to start a session bus where none is: the check that
# Solvane has none started (tests/e2e/test_no_session_bus.sh) needs it there to mean anything.
TEST_PACKAGES+=(dbus-x11)
# The accessibility bus and the screen reader's view of the windows (AT-SPI, from Python).
TEST_PACKAGES+=(at-spi2-core python3-pyatspi)
# Debian's notification server for the desktop notices' checks, and libfaketime to move
# Solvane's clock over a start minute. dunstctl reads dunst's history with systemd's busctl,
# which a fresh Debian (debootstrap minbase, a container) does not have.
TEST_PACKAGES+=(dunst faketime systemd)
# Xfce's panel, a real StatusNotifierItem host that shows an item's exported menu, and
# xfconfd, from which it reads its settings.
TEST_PACKAGES+=(xfce4-panel xfconf)
# Two more real trays: lxqt-panel, whose Status Notifier plugin speaks StatusNotifierItem
# alone (the check of Solvane started before the panel), and MATE's panel, whose
# notification area speaks both protocols. Installed without what they only recommend:
# lxqt-panel's recommendations are 88 more packages (20 MB), a session and a
# notification daemon among them, which the checks need not.
TRAY_PACKAGES=(lxqt-panel mate-panel)
# The memory checker of the bitmap test, and every locale, for the time separator table.
TEST_PACKAGES+=(valgrind locales-all)
# A headless Wayland compositor; checks of the desktop entry, metainfo and manual page;
# the Debian package's build (dpkg-shlibdeps) and inspection.
TEST_PACKAGES+=(weston desktop-file-utils appstream man-db dpkg-dev file)
# Debian's own checks of the package (lintian, python3-debian for its copyright file and
# its control file's Build-Depends) and of the licence of every file (reuse).
TEST_PACKAGES+=(lintian python3-debian reuse)
# The installed package's own test (debian/tests) as Debian's CI runs it: autopkgtest
# (0.6 MB, with autodep8 and dctrl-tools), on this machine (its null runner).
TEST_PACKAGES+=(autopkgtest)
# Weston's X11 backend (weston as a client of Xvfb, which takes xdotool's pointer input).
TEST_PACKAGES+=(libweston-10-0)
# A file system that stops answering, for the hanging-folder check (FUSE).
TEST_PACKAGES+=(fuse3 libfuse3-dev pkg-config)
# The fuzz targets are built with clang and libFuzzer (in libclang-rt-14-dev).
TEST_PACKAGES+=(clang libclang-rt-14-dev)
# The Windows build (scripts/windows.sh): the mingw-w64 cross compiler, Wine to run its
# tests, NSIS for the installer, zip for the archive, Python (the version resource's check),
# Xvfb and xdotool for the end-to-end check.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64 nsis zip python3 xvfb xauth xdotool dpkg-dev)
# The Windows Qt is built with Ninja, as its times were measured (Qt's configure falls back
# to make without it).
WINDOWS_PACKAGES+=(ninja-build)
# The program's multi-size icon is packed from the SVG's renderings (rsvg-convert, above)
# with icotool (icoutils, 221 KB installed); the end-to-end check lists its pictures.
WINDOWS_PACKAGES+=(icoutils)
# The language check runs Wine in a German locale (the same package as the tests' below).
WINDOWS_PACKAGES+=(locales-all)
# The window tests' fonts under Wine, Wine's MS Sans Serif among them (only recommended by
# libwine; 1 MB installed).
WINDOWS_PACKAGES+=(fonts-wine)
# The platform's checks of a share that does not answer mount the tests' FUSE file system
# (built there from its one source file) as \\hang\share of Wine's prefix.
WINDOWS_PACKAGES+=(fuse3 libfuse3-dev pkg-config)
# What the benchmarks under bench/ need beyond the build: atd, xclock, an X server, the
# DAMAGE extension's client library, a C compiler, Python for the figures.
BENCH_PACKAGES=(at x11-apps xvfb xauth xdotool libx11-dev libxdamage-dev gcc python3 valgrind)
# xprop and xwininfo, with which scripts/x11-lib.sh (shared with the end-to-end tests)
# reads a window's state and, when a run fails, whether the display still answers.
BENCH_PACKAGES+=(x11-utils)
# The launch bench's payload is linked static (libc.a); its display has a window manager.
BENCH_PACKAGES+=(libc6-dev openbox)

# Configures and builds in $1; further arguments name the targets (default: everything).
build_solvane() {
    local build_dir="$1"
    shift
    local targets=()
    [ $# -gt 0 ] && targets=(--target "$@")
    cmake -S "$ROOT" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || return 1
    cmake --build "$build_dir" --parallel "$(nproc)" "${targets[@]}" || return 1
}
