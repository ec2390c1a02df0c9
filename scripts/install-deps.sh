#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that Quorvel needs, and only those that are missing.
#   scripts/install-deps.sh run       what building and running the program needs
#   scripts/install-deps.sh package   that, plus what making the packages needs
#   scripts/install-deps.sh test      all that, plus what every test needs
# The package names live in scripts/deps/run-*.txt, package.txt and test-*.txt, one or more
# a line; '#' starts a comment.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
what=${1:-run}

lists=("$here"/deps/run-*.txt)
case $what in
    run) ;;
    package) lists+=("$here"/deps/package.txt) ;;
    test) lists+=("$here"/deps/package.txt "$here"/deps/test-*.txt) ;;
    *) echo "usage: $0 run|package|test" >&2; exit 2 ;;
esac

mapfile -t wanted < <(cat "${lists[@]}" 2>/dev/null | sed 's/#.*//' | tr -s ' \t' '\n' | grep -v '^$' | sort -u)

missing=()
for pkg in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$pkg")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
