#!/usr/bin/env bash
# Sets up, builds (Release, in build/release) and starts Vantrel. Arguments go to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DVANTREL_TESTS=OFF
exec "$root/build/release/bin/vantrel-cli" "$@"
