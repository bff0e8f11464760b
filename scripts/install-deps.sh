#!/usr/bin/env bash
# Installs the Debian packages of the named lists in scripts/packages/: "build" for building and
# running the programs, "tests" for the tests and CI's checks. Without a name, every list. Quiet
# when all are there. Usage: install-deps.sh [build] [tests]
set -euo pipefail
# shellcheck source=scripts/package_lists.sh
source "$(dirname "$0")/package_lists.sh"
lists=("$@")
[ ${#lists[@]} -gt 0 ] || lists=(build tests)
names=$(list_packages "${lists[@]}") || exit 2
mapfile -t packages <<<"$names"
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
