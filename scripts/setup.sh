#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian 12 machine.
# Idempotent: when every package is present it prints nothing and returns at once.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qtkeychain-qt6-dev libssl-dev
  libgtest-dev libgmock-dev nlohmann-json3-dev
  mdbtools
  fonts-liberation2  # Liberation Sans has Arial's metrics; the windows are laid out for Arial
  xvfb xauth dbus dbus-x11 gnome-keyring libsecret-tools
  # The Debian package and its test: cpack's dependency scan, the desktop's validators, man.
  dpkg-dev file desktop-file-utils appstream man-db
)

missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Node.js and npm: Debian's packages unless the machine already has them from elsewhere.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# mdb-reader, the independent JavaScript reader used by the conformance tests.
if [ -f tests/conformance/package.json ] && [ ! -d tests/conformance/node_modules/mdb-reader ]; then
  echo "setup: installing the npm packages of the conformance tests"
  (cd tests/conformance && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
