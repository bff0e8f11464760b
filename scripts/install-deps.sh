#!/usr/bin/env bash
# Installs the Debian packages of the named lists in scripts/packages/: "build" for building and
# running the programs, "tests" for the tests and CI's checks. Without a name, every list. Quiet
# when all are there. Usage: install-deps.sh [build] [tests]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lists=("$@")
[ ${#lists[@]} -gt 0 ] || lists=(build tests)
packages=()
for list in "${lists[@]}"; do
  file=$here/packages/$list.txt
  [ -f "$file" ] || { echo "install-deps.sh: no package list named $list" >&2; exit 2; }
  while read -r name _; do
    [ -n "$name" ] && [ "${name:0:1}" != "#" ] && packages+=("$name")
  done <"$file"
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
