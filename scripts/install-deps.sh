#!/usr/bin/env bash
# Installs every Debian package Vandrel needs to build, run and test.
# Quick when everything is there; prints the apt-get line when not root.
# scripts/check-deps.sh (run by ./test) fails when the build uses a package
# that this list does not install.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-qpa-plugins libqt6network6 libqt6sql6-sqlite libqt6sql6-psql qt6-charts-dev libqt6opengl6-dev libgl-dev
  libsqlite3-dev sqlite3 postgresql postgresql-client
  libxlsxwriter-dev libminizip-dev libsodium-dev
  fonts-wqy-microhei
  xvfb imagemagick poppler-utils
)

# --list prints the packages, one a line (scripts/check-deps.sh reads them).
if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${PACKAGES[@]}"
  exit 0
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Vandrel needs these packages. Run as root:" >&2
  echo "  apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
