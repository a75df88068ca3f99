#!/usr/bin/env bash
# setup.sh [--force] [PACKAGE...]: installs the Debian packages listed in debian-packages.txt,
# plus any named on the command line, that are not installed yet. Runs apt-get only when
# something is missing; --force installs (and so updates) the whole list, as CI does.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
force=0
extra=()
for a in "$@"; do
  if [[ $a == --force ]]; then force=1; else extra+=("$a"); fi
done
mapfile -t wanted < <(grep -v '^\s*#' "$here/debian-packages.txt" | grep -v '^\s*$')
wanted+=("${extra[@]}")
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
((force)) && missing=("${wanted[@]}")
if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
