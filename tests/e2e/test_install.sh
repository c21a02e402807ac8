#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# After install: the desktop entry, metainfo, manual page and icons are there and
# valid; the program finds its default skin in <prefix>/share/solvane (a header placed
# there shows in the window), whether installed into a prefix or with prefix /usr into
# a scratch root (DESTDIR); the window's WM_CLASS is the desktop entry's
# StartupWMClass; without a display it still opens the program at the start minute; and
# its notification's desktop-entry hint is the installed desktop entry's name, by which
# GNOME Shell and Plasma find the program's name, icon and notification settings.
# The entry and the metainfo are translated into each language of the program.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
. "$(dirname "${BASH_SOURCE[0]}")/notifications.sh"
require xdotool xprop convert import identify cmake desktop-file-validate appstreamcli man readelf
start_display

prefix="$WORK/prefix"
cmake --install "$BIN/.." --prefix "$prefix" >"$WORK/install.log" || fail "install failed"
root="$WORK/root"
DESTDIR="$root" cmake --install "$BIN/.." --prefix /usr >"$WORK/install-destdir.log" \
    || fail "install into DESTDIR failed"
for top in "$prefix" "$root/usr"; do
    [ -f "$top/bin/solvane" ] && [ -x "$top/bin/solvane" ] || fail "no program $top/bin/solvane"
    for f in header.bmp Min.bmp Close.bmp Back.bmp; do
        [ -f "$top/share/solvane/skins/default/$f" ] || fail "$top/share/solvane/skins/default/$f not installed"
    done
    [ ! -e "$top/bin/skins" ] && [ ! -e "$top/lib" ] || fail "data installed outside share/ in $top"
    # Qt's libraries are where the system keeps them: the program names no search path.
    ! readelf -d "$top/bin/solvane" | grep -E 'R(UN)?PATH' || fail "$top/bin/solvane carries a library search path"
done
share="$prefix/share"
entry="$share/applications/org.example.solvane.desktop"
metainfo="$share/metainfo/org.example.solvane.metainfo.xml"
[ -f "$entry" ] || fail "no desktop entry"
[ -f "$metainfo" ] || fail "no AppStream metainfo"
[ -f "$share/man/man1/solvane.1.gz" ] || fail "no manual page"
[ -f "$share/doc/solvane/copyright" ] && [ -f "$share/doc/solvane/changelog.gz" ] \
    || fail "no copyright or changelog in share/doc/solvane"
svg="$share/icons/hicolor/scalable/apps/solvane.svg"
[ "$(identify -format '%m' "$svg" 2>/dev/null)" = SVG ] || fail "no scalable icon: $(identify "$svg" 2>&1)"
for size in 16 22 24 32 48 64 128 256; do
    icon="$share/icons/hicolor/${size}x${size}/apps/solvane.png"
    [ "$(identify -format '%wx%h %[channels]' "$icon" 2>/dev/null)" = "${size}x${size} srgba" ] \
        || fail "no ${size}x${size} icon with transparency: $(identify "$icon" 2>&1)"
done
# Rendered from the drawing, not blown up from a 16-colour bitmap: its edges are smooth,
# the corners transparent.
colours=$(identify -format '%k' "$share/icons/hicolor/256x256/apps/solvane.png")
[ "$colours" -gt 64 ] || fail "the 256x256 icon has $colours colours: not rendered from the drawing"
[ "$(convert "$share/icons/hicolor/256x256/apps/solvane.png" -format '%[fx:p{0,0}.a]' info:)" = 0 ] \
    || fail "the icon's corner is not transparent"

desktop-file-validate "$entry" >"$WORK/desktop.log" 2>&1 && [ ! -s "$WORK/desktop.log" ] \
    || fail "desktop-file-validate: $(cat "$WORK/desktop.log")"
# Pedantic: every remark (error, warning, info, pedantic) counts.
appstreamcli validate --pedantic --no-net "$metainfo" >"$WORK/appstream.log" 2>&1 \
    && ! grep -q '^[EWIP]: ' "$WORK/appstream.log" \
    || fail "appstreamcli validate --pedantic: $(cat "$WORK/appstream.log")"
man --warnings=w -l -Tutf8 "$share/man/man1/solvane.1.gz" >/dev/null 2>"$WORK/man.log" || fail "man cannot show the page"
[ ! -s "$WORK/man.log" ] || fail "the manual page has faults: $(cat "$WORK/man.log")"
# The entry and the metainfo in each language the program speaks (translations/*.ts); the
# comment and the summary end without a dot and say more than the generic name.
entry_value() { awk -v key="$1" 'index($0, key "=") == 1 { print substr($0, length(key) + 2) }' "$entry"; }
summary_of() {
    local element="summary${1:+ xml:lang=\"$1\"}"
    awk -v open="<$element>" '{ sub(/^ +/, "") } index($0, open) == 1 { sub(/<\/summary>$/, ""); print substr($0, length(open) + 1) }' "$metainfo"
}
languages=$(ls "${SOLVANE_SOURCE_DIR:?}"/translations/solvane_*.ts | sed 's/.*solvane_\(.*\)\.ts$/\1/')
[ -n "$languages" ] || fail "no translations in $SOLVANE_SOURCE_DIR/translations"
for language in "" $languages; do
    suffix="${language:+[$language]}"
    for key in Name GenericName Comment; do
        [ -n "$(entry_value "$key$suffix")" ] || fail "the desktop entry has no $key$suffix"
    done
    comment=$(entry_value "Comment$suffix")
    generic=$(entry_value "GenericName$suffix")
    summary=$(summary_of "$language")
    [ -n "$summary" ] || fail "the metainfo has no summary for '${language:-C}'"
    grep -qF "<name${language:+ xml:lang=\"$language\"}>" "$metainfo" || fail "the metainfo has no name for '${language:-C}'"
    for text in "$comment" "$summary"; do
        [[ "$text" != *. ]] || fail "'$text' (${language:-C}) ends with a dot"
        [[ "${text,,}" != *"${generic,,}"* ]] || fail "'$text' (${language:-C}) repeats the generic name '$generic'"
    done
done
grep -qxF 'Exec=solvane' "$entry" || fail "the desktop entry does not start solvane"
[ "$(sed -n 's/^Icon=//p' "$entry")" = solvane ] || fail "the desktop entry names another icon"

# Each install's default skin marked with another header, to see which one is loaded.
want=$(pixel_at "$BIN/skins/ocean/header.bmp" 5 5)
# Whether a new screenshot shows the marked header; the window is painted a moment
# after it is mapped.
header_drawn() {
    screenshot "$shot"
    got=$(pixel_at "$shot" 65 55)
    [ "$got" = "$want" ]
}
program_dir="$BIN"
for top in "$prefix" "$root/usr"; do
    cp "$program_dir/skins/ocean/header.bmp" "$top/share/solvane/skins/default/header.bmp"
    write_store <<STORE
[Options]
hour="$(hour_away)"
[MainForm]
top="50"
left="60"
STORE
    BIN="$top/bin" start_solvane
    shot="${SOLVANE_SCREENSHOT_DIR:-$WORK}/installed-${top##*/}.png"
    wait_for 10 header_drawn || fail "header pixel is $got, the default skin in $top/share/solvane has $want"
    # GNOME on X11 matches the window to its desktop entry by this name.
    wm_class=$(xprop -id "$SOLVANE_WINDOW" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
    [ "$wm_class" = "$(sed -n 's/^StartupWMClass=//p' "$entry")" ] \
        || fail "the window's WM_CLASS is $(xprop -id "$SOLVANE_WINDOW" WM_CLASS), the desktop entry's StartupWMClass differs"
    stop_solvane
done

# Without a display, the installed program still opens the program at the start minute.
export SOLVANE_RECORDER_OUT="$WORK/recorded"
write_store_for_now </dev/null
timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/solvane" >"$WORK/solvane.log" 2>&1 \
    || fail "the installed program, without a display, exited with status $?"
# The launched program is detached and may still be starting when solvane has ended.
wait_for 10 launch_recorded || fail "the installed program launched nothing without a display"

# A launch that fails is told by a notification, whose hint names the desktop entry.
entries=("$share"/applications/*.desktop)
[ ${#entries[@]} = 1 ] || fail "the install has ${#entries[@]} desktop entries: ${entries[*]}"
entry_name=$(basename "${entries[0]}" .desktop)
start_dunst
write_store_for_now </dev/null
sed -i "s|^file=.*|file=\"$WORK/no such program\"|" "$STORE_FILE"
timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/solvane" >"$WORK/solvane.log" 2>&1 \
    || fail "the installed program exited with status $? after the failed launch"
wait_for 10 notifications_displayed 1 || fail "dunst shows $(displayed_notifications) notifications"
# dbus-monitor prints a hint as the line 'string "desktop-entry"' and then its variant.
hint=$(sed -n '/string "desktop-entry"/{n;s/^ *variant *string "\(.*\)"$/\1/p}' "$WORK/bus.log")
[ -n "$hint" ] || fail "the Notify call had no desktop-entry hint: $(cat "$WORK/bus.log")"
[ "$hint" = "$entry_name" ] || fail "the desktop-entry hint is $hint, the installed desktop entry is $entry_name.desktop"
echo "PASS"
