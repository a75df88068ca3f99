#!/usr/bin/env bash
# Sets up, builds (Release, in build/release) and starts the Vantrel window. Arguments go to the
# program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DVANTREL_TESTS=OFF
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]]; then
  echo "run.sh: no desktop to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "        Start it from a desktop session, under xvfb-run, or use" >&2
  echo "        $root/build/release/bin/vantrel-cli" >&2
  exit 1
fi
exec "$root/build/release/bin/vantrel" "$@"
