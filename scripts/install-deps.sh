#!/usr/bin/env bash
# Installs the Debian packages the build, the programs and the tests need. Quiet when all are there.
set -euo pipefail
packages=(
  g++ clang libclang-rt-14-dev cmake ninja-build make
  libgtest-dev googletest
  libfltk1.3-dev fluid
  xvfb xauth xdotool imagemagick openbox
  gdal-bin python3 python3-dbfread python3-dbf
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
