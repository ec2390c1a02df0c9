#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The program's command-line manners: --help and --version print without opening a window
# (there is no display to open one on), and a start in a folder without word lists prints a
# hint to use the launcher and opens the window all the same.
#   program_test.sh PROGRAM
set -u
program=$(readlink -f "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
check() {
    what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAIL: $what" >&2; failures=$((failures + 1)); fi
}

for option in --help --version; do
    env -i PATH=/usr/bin:/bin HOME="$tmp" "$program" "$option" >"$tmp/out" 2>"$tmp/err"
    status=$?
    check "$option exits at once, with no display" test "$status" -eq 0
    check "  and prints to standard output only" sh -c "[ -s '$tmp/out' ] && [ ! -s '$tmp/err' ]"
done
check "the version is the program's" grep -qx "quorvel [0-9][0-9.]*" "$tmp/out"

# Started for a second on the offscreen platform, in a folder with and without word lists.
mkdir -p "$tmp/bare" "$tmp/ready/quorvel_res"
for folder in bare ready; do
    (cd "$tmp/$folder" && QT_QPA_PLATFORM=offscreen timeout 2 "$program" 2>"$tmp/$folder.err")
    echo $? >"$tmp/$folder.status"
done
check "without quorvel_res the window opens (and runs until stopped)" grep -qx 124 "$tmp/bare.status"
check "  with a hint to use the launcher" grep -q "no quorvel_res folder.*quorvel-launcher" "$tmp/bare.err"
check "with quorvel_res there is no hint" sh -c "grep -qx 124 '$tmp/ready.status' && ! grep -q quorvel-launcher '$tmp/ready.err'"

[ "$failures" -eq 0 ] || { echo "$failures program checks failed" >&2; exit 1; }
echo "program: all checks passed"
