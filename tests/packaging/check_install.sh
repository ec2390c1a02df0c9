#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs Quorvel into a temporary prefix and checks what a desktop expects of it: the menu
# entry and the metainfo validate, the launcher opens the program in the user's working
# folder with the word files there, and the packages hold what they should. With --system it
# also installs the Debian package on this machine and removes it again (root only).
#   check_install.sh BUILD_DIR SOURCE_DIR [--system]
set -euo pipefail
build=$1
source=$2
system=${3:-}
tmp=$(mktemp -d)
program_pid=
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "-- $*"; }

app=org.murnvale.Quorvel
# The word files, as the catalogue table names them (third column, under a header line).
mapfile -t word_files < <(tail -n +2 "$source/engine/catalogue.tsv" | cut -f3 | grep -v '^$')
[ ${#word_files[@]} -gt 0 ] || fail "no word files in the catalogue table"

# Starts a launcher with an empty home, offscreen, and checks the folder it runs the program in.
check_launcher() {
    local launcher=$1 home=$2
    mkdir -p "$home"
    env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_DIRS="$tmp/no-config" QT_QPA_PLATFORM=offscreen \
        "$launcher" &
    program_pid=$!
    local work="$home/.local/share/quorvel"
    for _ in $(seq 1 100); do
        [ "$(readlink "/proc/$program_pid/cwd" 2>/dev/null)" = "$work" ] && break
        kill -0 "$program_pid" 2>/dev/null || fail "$launcher exited at once"
        sleep 0.1
    done
    [ "$(readlink "/proc/$program_pid/cwd")" = "$work" ] || fail "program not running in $work"
    [ "$(readlink -f "/proc/$program_pid/exe")" = "$(readlink -f "$(dirname "$launcher")/quorvel")" ] ||
        fail "the launcher did not start the program"
    sleep 1
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended by itself"
    for f in "${word_files[@]}"; do
        [ -r "$work/$f" ] || fail "word file $f not found from $work"
    done
    [ ! -e "$work/quorvel_dat.txt" ] || fail "the launcher must not create the data file"
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null || true
    program_pid=
}

step "install into a temporary prefix"
prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/quorvel bin/quorvel-launcher share/applications/$app.desktop \
         share/applications/$app.Results.desktop \
         share/metainfo/$app.metainfo.xml share/icons/hicolor/scalable/apps/$app.svg \
         share/icons/hicolor/48x48/apps/$app.png share/quorvel/quorvel_res/english5k.txt \
         share/doc/quorvel/copyright share/doc/quorvel/README.md share/doc/quorvel/changelog.gz \
         share/man/man1/quorvel.1.gz share/man/man1/quorvel-launcher.1.gz \
         share/man/man1/quorvel-report.1.gz; do
    [ -e "$prefix/$f" ] || fail "$f is not installed"
done

step "the installed documents' links lead to installed files"
for doc in "$prefix"/share/doc/quorvel/*.md; do
    # Markdown links and pictures, [text](target); web addresses and anchors are left alone.
    targets=$(grep -o '](\([^)]*\))' "$doc" | sed 's/^](//; s/)$//; s/ .*//; s/#.*//' || true)
    for target in $targets; do
        case $target in
            http://* | https://* | mailto:*) continue ;;
        esac
        [ -e "$(dirname "$doc")/$target" ] || fail "$(basename "$doc") links to $target, not installed"
    done
done
grep -qi 'teacher' "$prefix/share/doc/quorvel/README.md" || fail "the installed README is not the teacher's"
! grep -qi 'sanitizer\|fuzz' "$prefix/share/doc/quorvel/README.md" ||
    fail "the installed README holds developers' material"

step "the manual pages format without warnings"
for page in "$prefix"/share/man/man1/*.1.gz; do
    warnings=$(zcat "$page" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1)
    [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done

step "the copyright file is machine-readable and names every licence it uses"
copyright=$prefix/share/doc/quorvel/copyright
head -n 1 "$copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file does not start with the Format line"
while read -r licence; do
    grep -qx "License: $licence" "$copyright" || fail "no paragraph with the text of $licence"
done < <(awk '/^Files:/ { files = 1 } /^$/ { files = 0 } files && /^License:/ { print $2 }' \
             "$copyright" | sort -u)
grep -q 'project_license>GPL-3.0-or-later AND CC-BY-SA-4.0<' "$prefix/share/metainfo/$app.metainfo.xml" ||
    fail "the metainfo does not name both licences"

step "the window names its menu entry"
# Under X11 the desktop matches a window to its entry by the entry's StartupWMClass, the class
# in the window's WM_CLASS. (Under Wayland it is the desktop file name the program sets, which
# Qt passes on as the application id; X11 shows nothing of it.)
wm_class=$(sed -n 's/^StartupWMClass=//p' "$prefix/share/applications/$app.desktop")
[ -n "$wm_class" ] || fail "the menu entry has no StartupWMClass"
# Asked nothing: recording is turned off for that home before. The display's number starts
# from one of this run's own, so that another virtual display started at the same moment
# elsewhere on the machine (xvfb-run's default is :99) does not take it from under us.
HOME=$tmp/home-x11 XDG_CONFIG_DIRS=$tmp/no-config "$prefix/bin/quorvel-launcher" --no-record >/dev/null
properties=$(HOME=$tmp/home-x11 XDG_CONFIG_DIRS=$tmp/no-config xvfb-run -a -n $((100 + $$ % 800)) -s "-screen 0 1024x768x24" bash -c '
    "$1" & pid=$!
    for _ in $(seq 1 100); do
        window=$(xwininfo -root -tree 2>/dev/null | awk "/\"Quorvel v / { print \$1; exit }")
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] && xprop -id "$window" WM_CLASS
    kill $pid; wait $pid 2>/dev/null || true' _ "$prefix/bin/quorvel-launcher")
echo "$properties"
grep -q "^WM_CLASS(STRING) = \".*\", \"$wm_class\"$" <<<"$properties" ||
    fail "the window's WM_CLASS is not the entry's StartupWMClass $wm_class"

step "validate the menu entry and the metainfo"
desktop-file-validate "$prefix/share/applications/$app.desktop"
desktop-file-validate "$prefix/share/applications/$app.Results.desktop"
grep -qx 'Name=Quorvel results' "$prefix/share/applications/$app.Results.desktop" ||
    fail "the results entry is not named Quorvel results"
grep -qx 'Exec=quorvel-launcher --results' "$prefix/share/applications/$app.Results.desktop" ||
    fail "the results entry does not make the report"
appstreamcli validate --no-net --explain "$prefix/share/metainfo/$app.metainfo.xml"

step "the launcher, with an empty home"
check_launcher "$prefix/bin/quorvel-launcher" "$tmp/home"
step "again, now that the folder exists"
check_launcher "$prefix/bin/quorvel-launcher" "$tmp/home"

step "build the packages, under the names the README gives"
cpack --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >/dev/null
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb=$tmp/pkg/quorvel_${version}_$(dpkg --print-architecture).deb
tgz=$tmp/pkg/quorvel-${version}-linux-$(uname -m).tar.gz
ls "$tmp/pkg"
[ -f "$deb" ] || fail "no package $(basename "$deb")"
[ -f "$tgz" ] || fail "no archive $(basename "$tgz")"
for name in "$(basename "$deb")" "$(basename "$tgz")"; do
    grep -qF "$name" "$source/README.md" || fail "the README does not name $name"
done

step "the portable archive runs when unpacked"
mkdir "$tmp/unpacked"
tar -xzf "$tgz" -C "$tmp/unpacked"
check_launcher "$(ls "$tmp"/unpacked/*/bin/quorvel-launcher)" "$tmp/home-tgz"

step "the Debian package's contents and dependencies"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' > "$tmp/contents"
cat "$tmp/contents"
for f in /usr/bin/quorvel /usr/bin/quorvel-launcher /usr/share/applications/$app.desktop \
         /usr/share/metainfo/$app.metainfo.xml /usr/share/icons/hicolor/256x256/apps/$app.png \
         /usr/share/doc/quorvel/copyright "${word_files[@]/#//usr/share/quorvel/}"; do
    grep -qx "$f" "$tmp/contents" || fail "$f missing from the package"
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for d in libqt6widgets6 libqt6gui6 libqt6core6 libc6 qt6-qpa-plugins fonts-liberation \
         fonts-noto-core fonts-dejavu-core zenity xdg-utils; do
    grep -q "\b$d\b" <<<"$depends" || fail "the package does not depend on $d"
done

step "lintian finds no error and no warning"
# Informational tags are shown but do not fail.
lintian_status=0
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" > "$tmp/lintian" 2>&1 ||
    lintian_status=$?
cat "$tmp/lintian"
[ "$lintian_status" -eq 0 ] || fail "lintian reports errors or warnings (or could not run)"
! grep -q '^[EW]: ' "$tmp/lintian" || fail "lintian reports errors or warnings"

if [ "$system" != --system ]; then
    echo "packaging: all checks passed (the package was not installed on this machine)"
    exit 0
fi

step "install and remove the package"
[ "$(id -u)" -eq 0 ] || fail "installing the package needs root"
if dpkg-query -W -f='${Status}' quorvel 2>/dev/null | grep -q 'ok installed\|config-files'; then
    # On a CI machine it can only be left from an interrupted earlier run; elsewhere it may be
    # someone's real installation, which a test must not take away.
    [ "${CI:-}" = true ] || fail "a quorvel package is already installed here; remove it first"
    echo "removing the quorvel package left installed by an interrupted earlier run"
    dpkg --purge quorvel >/dev/null
fi
# A class folder in the system's configuration, which the removal must clean of its link and
# nothing else.
conf=/etc/xdg/quorvel/quorvel.conf
if [ -e "$conf" ]; then
    [ "${CI:-}" = true ] || fail "$conf exists here; this test would replace it"
fi
mkdir -p "$(dirname "$conf")"
class=$tmp/class
mkdir -p "$class"
echo "folder=$class" > "$conf"
trap 'rm -f "$conf"; rmdir "$(dirname "$conf")" 2>/dev/null; cleanup' EXIT
dpkg -i "$deb"
dpkg -L quorvel > "$tmp/installed"
man -w quorvel-launcher >/dev/null || fail "man quorvel-launcher finds no page"
HOME=$tmp/home-deb /usr/bin/quorvel-launcher --record >/dev/null
[ -f "$class/quorvel_dat.txt" ] || fail "--record made no data file in the class folder"
env -i PATH=/usr/bin:/bin HOME="$tmp/home-deb" QT_QPA_PLATFORM=offscreen /usr/bin/quorvel-launcher &
program_pid=$!
for _ in $(seq 1 100); do
    [ "$(readlink "/proc/$program_pid/cwd" 2>/dev/null)" = "$class" ] && break
    sleep 0.1
done
[ "$(readlink "/proc/$program_pid/cwd")" = "$class" ] || fail "the program is not running in the class folder"
kill "$program_pid"; wait "$program_pid" 2>/dev/null || true; program_pid=
[ -L "$class/quorvel_res" ] || fail "no link to the word lists in the class folder"
dpkg --purge quorvel
[ ! -L "$class/quorvel_res" ] || fail "the link in the class folder is left behind after removal"
[ -f "$class/quorvel_dat.txt" ] || fail "the removal took the data file"
while read -r path; do
    if [ -e "$path" ] && [ ! -d "$path" ]; then
        fail "$path is left behind after removal"
    fi
done < "$tmp/installed"
for d in /usr/share/quorvel /usr/share/doc/quorvel; do
    [ ! -e "$d" ] || fail "$d is left behind after removal"
done
echo "packaging: all checks passed"
