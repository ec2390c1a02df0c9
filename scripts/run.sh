#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it from the repository root,
# where the word files lie in quorvel_res/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" run
build=${QUORVEL_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)" --target quorvel
cd "$root"
exec "$build/ui/quorvel" "$@"
