#!/usr/bin/env bash
# Sets up the machine, builds the application and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIM_TESTS=OFF >/dev/null
cmake --build "$root/build" --target brimlake brimtool
exec "$root/build/bin/brimlake" "$@"
