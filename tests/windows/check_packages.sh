#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks what a school downloads for Windows:
# - the zip holds one folder with both programs, the word lists, the licences and a README;
# - the MSI, installed under Wine for every user with a class folder, puts the programs in
#   Program Files, two entries in the Start menu and the class folder where the launcher finds
#   it; the launcher then works in that folder; uninstalling takes the programs away and leaves
#   the data file.
#   tests/windows/check_packages.sh ZIP MSI
# Needs WINEPREFIX (scripts/windows.sh sets it).
set -euo pipefail
zip=$1
msi=$2
wine=${QUORVEL_WINE:-/usr/lib/wine/wine64}
export QUORVEL_LAUNCHER_QUIET=1
failures=0
check() { # DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then
        echo "  ok: $what"
    else
        echo "  FAILED: $what" >&2
        failures=$((failures + 1))
    fi
}

echo "the zip: $zip"
folder=$(basename "$zip" .zip)
listing=$(unzip -Z1 "$zip")
for file in quorvel.exe quorvel-report.exe README.txt LICENSE.txt LICENSE-Qt.txt word-lists.txt \
    quorvel_res/english5k.txt quorvel_res/svensk5k.txt; do
    check "it holds $folder/$file" grep -qxF "$folder/$file" <<<"$listing"
done
check "it holds nothing outside $folder/" bash -c '! grep -qv "^$1/" <<<"$2"' _ "$folder" "$listing"
check "its README has Windows line ends" bash -c 'unzip -p "$1" "$2/README.txt" | head -n1 | grep -q $'"'"'\r$'"'" _ "$zip" "$folder"

echo "the MSI: $msi"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/class"
class_windows="Z:${work//\//\\}\\class"
installed="$WINEPREFIX/drive_c/Program Files/Quorvel"
check "it installs for every user of the computer (ALLUSERS=1)" \
    bash -c 'msiinfo export "$1" Property | tr -d "\\r" | grep -qx "ALLUSERS.1"' _ "$msi"
# Wine's installer puts the Start-menu entries of an installation for every user into the
# installing user's menu, where Windows puts them into the common one: either counts here.
start_menu() {
    local common="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
    local own
    own=$(find "$WINEPREFIX/drive_c/users" -path '*/Start Menu/Programs' -type d | head -n 1)
    [ -e "$common/$1" ] || { [ -n "$own" ] && [ -e "$own/$1" ]; }
}
absent() { ! "$@"; }
"$wine" msiexec /i "$msi" /qn CLASSFOLDER="$class_windows" >/dev/null 2>&1
check "it installs the programs into Program Files" \
    test -f "$installed/quorvel.exe" -a -f "$installed/quorvel-report.exe" -a -f "$installed/quorvel-launcher.exe"
check "it installs the eight word lists" test "$(ls "$installed/quorvel_res" | wc -l)" -eq 8
check "it adds Quorvel to the Start menu" start_menu Quorvel.lnk
check "it adds Quorvel results to the Start menu" start_menu "Quorvel results.lnk"
launcher() { (cd "$work" && "$wine" "$installed/quorvel-launcher.exe" "$@" 2>&1 | tr -d '\r'); }
launcher_start() { (cd "$work" && "$wine" "$installed/quorvel-launcher.exe" >/dev/null 2>&1); }
export -f launcher_start
export work wine installed
check "the launcher works in the class folder it was given" \
    test "$(launcher --folder)" = "$class_windows"
conf="$WINEPREFIX/drive_c/ProgramData/Quorvel/quorvel.conf"
mkdir -p "$work/lab" "${conf%/*}"
printf 'folder=Z:%s\\lab\r\n' "${work//\//\\}" >"$conf"
check "a folder= line in ProgramData's quorvel.conf counts before the installer's" \
    test "$(launcher --folder)" = "Z:${work//\//\\}\\lab"
printf 'folder=Z:%s\\unplugged\n' "${work//\//\\}" >"$conf"
check "a class folder that cannot be found is refused, and nothing is made" \
    bash -c '! "$@" && [ ! -e "$0/unplugged" ]' "$work" launcher_start
rm -f "$conf"
launcher --record >/dev/null
check "recording is turned on in the class folder" test -f "$work/class/quorvel_dat.txt"
printf 'Eve : 3900: 3650: English 5K 20 19 18 12 9: 1 \r\n' >"$work/class/quorvel_dat.txt"
"$wine" msiexec /x "$msi" /qn >/dev/null 2>&1
check "uninstalling takes the programs away" test ! -e "$installed/quorvel.exe"
check "uninstalling takes the Start-menu entries away" absent start_menu Quorvel.lnk
check "uninstalling leaves the data file as it was" \
    grep -qF 'Eve : 3900: 3650: English 5K 20 19 18 12 9: 1 ' "$work/class/quorvel_dat.txt"
if [ "$failures" -ne 0 ]; then
    echo "the zip and the MSI: $failures checks FAILED" >&2
    exit 1
fi
echo "the zip and the MSI: passed"
