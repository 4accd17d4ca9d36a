#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the benchmarks and the
# example host need, and generates the locales the tests switch to.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config gettext locales
  libwxgtk3.2-dev
  libsoci-dev libsqlite3-dev sqlite3
  libmuparser-dev libxlsxwriter-dev libminizip-dev zlib1g-dev
  libssl-dev openssl libcurl4-openssl-dev libxml2-dev libxslt1-dev xsltproc
  uuid-dev libfmt-dev
  libcairo2-dev libpango1.0-dev libfontconfig-dev libproxy-dev libexpat1-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth poppler-utils fonts-dejavu-core fonts-liberation2
  unzip zip tinyproxy python3-pyftpdlib python3-minimal imagemagick
)

# Needed by the tests only: rsvg-convert draws the SVG fixtures the converter's
# output is compared with.
TEST_PACKAGES=(
  librsvg2-bin
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}" "${TEST_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Locales used by the tests (decimal comma in de_DE) and by the host.
need_gen=0
for loc in en_US.UTF-8 de_DE.UTF-8; do
  norm=$(echo "$loc" | tr 'A-Z' 'a-z' | sed 's/-//g')
  if ! locale -a 2>/dev/null | tr 'A-Z' 'a-z' | sed 's/-//g' | grep -qx "$norm"; then
    need_gen=1
    if ! grep -q "^${loc} UTF-8" /etc/locale.gen 2>/dev/null; then
      echo "${loc} UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    fi
  fi
done
if [ $need_gen -eq 1 ]; then
  $SUDO locale-gen
fi
echo "setup: all packages and locales present"
