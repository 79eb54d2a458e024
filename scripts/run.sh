#!/usr/bin/env bash
# Sets up the machine, builds the application and its service, starts a local
# brimservice (its data in the "service" folder of the user data folder; one
# that already runs there is reused) and starts the application pointed at it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
# The same compiler and unity batches as the test build (-DBRIM_FAST_BUILD=ON),
# which CI compiles on every change.
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIM_TESTS=OFF \
  -DBRIM_FAST_BUILD=ON >/dev/null
cmake --build "$root/build" --target brimlake brimtool brimservice
service="$root/build/bin/brimservice"
data="${XDG_DATA_HOME:-$HOME/.local/share}/Brimlake2/service"
if ! "$service" --data "$data" status >/dev/null 2>&1; then
  (umask 077 && mkdir -p "$data")
  # The service keeps running after the application ends ("brimservice --data ... stop" ends it).
  setsid "$service" --data "$data" serve >>"$data/serve.out" 2>&1 </dev/null &
  serve=$!
  # Until it answers or ends; a slow machine gets a minute.
  for _ in $(seq 1 600); do
    "$service" --data "$data" status >/dev/null 2>&1 && break
    kill -0 "$serve" 2>/dev/null || break
    sleep 0.1
  done
fi
if ! "$service" --data "$data" status >/dev/null 2>&1; then
  echo "run: brimservice did not start; see $data/serve.out" >&2
  exit 1
fi
exec "$root/build/bin/brimlake" --service-config "$data/client.json" "$@"
