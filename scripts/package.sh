#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package and the portable archive in one go: installs what building and
# packaging need, builds the program and the report program without the tests, and leaves
#   quorvel_<version>_<arch>.deb and quorvel-<version>-linux-<machine>.tar.gz
# in the output folder (default: build-package/ in the repository).
#   scripts/package.sh [OUTPUT_FOLDER]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$root/build-package}" && cd "${1:-$root/build-package}" && pwd)
"$root/scripts/install-deps.sh" package

build=${QUORVEL_PACKAGE_BUILD_DIR:-$root/build-package/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build "$build" --parallel "$(nproc)"
cpack --config "$build/CPackConfig.cmake" -B "$out"
rm -rf "$out/_CPack_Packages"
echo "Made:"
ls -1 "$out"/*.deb "$out"/*.tar.gz
