#!/usr/bin/env bash
# Installs the Debian packages this repository needs and generates the locales
# the tests switch to. Idempotent: when everything is present it only checks
# and returns. It installs no service and starts nothing.
#   setup.sh          what the build, the benchmarks and the example host need
#   setup.sh --tests  that, and what only the tests run (scripts/test.sh)
#   setup.sh --fuzz   that, and clang with libFuzzer for the fuzz build (scripts/fuzz.sh)
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config gettext locales
  libwxgtk3.2-dev
  libsoci-dev libsqlite3-dev
  libmuparser-dev libxlsxwriter-dev zlib1g-dev
  libssl-dev libcurl4-openssl-dev libxml2-dev libxslt1-dev
  uuid-dev libfmt-dev libsodium-dev
  libcairo2-dev libpango1.0-dev libfontconfig-dev libproxy-dev libexpat1-dev
  # The default configuration builds the tests and the benchmarks (the
  # report tests read finished PDFs back through poppler's C++ interface).
  libgtest-dev libgmock-dev googletest libbenchmark-dev libpoppler-cpp-dev
  # Tools the benchmarks compare against.
  openssl xsltproc zip
)

# Programs and data only the tests use.
TEST_PACKAGES=(
  xvfb xauth                                        # GUI tests on a virtual display
  poppler-utils fonts-dejavu-core fonts-liberation2 # PDFs read back; fonts with stable metrics
  sqlite3 unzip python3-minimal                     # oracles: stock SQLite shell, unzip, the generator check
  librsvg2-bin                                      # draws the SVG fixtures the converter is compared with
  tinyproxy-bin python3-pyftpdlib curl              # loopback proxy and FTP server; the download benchmark's command
)

# The compiler and runtime of the fuzz build (AQUA_FUZZ) only.
FUZZ_PACKAGES=(
  clang-16 libclang-rt-16-dev                       # clang with libFuzzer and the sanitizer runtimes
  llvm-16                                           # llvm-symbolizer: the stacks of what the targets find
)

case "${1:-}" in
  "") ;;
  --tests) PACKAGES+=("${TEST_PACKAGES[@]}") ;;
  --fuzz) PACKAGES+=("${FUZZ_PACKAGES[@]}") ;;
  *) echo "usage: $0 [--tests | --fuzz]" >&2; exit 2 ;;
esac

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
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
