#!/usr/bin/env bash
# Installs what building and testing need (Debian packages), when it is missing: as root
# directly, otherwise through sudo.
set -euo pipefail

# With --fuzz also clang and its libFuzzer, for the fuzz step of CI (fuzz/run.sh).
packages=(cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev libncurses-dev libxxhash-dev
          tmux mpack python3 groff-base man-db mandoc shellcheck lintian locales file
          media-types)
# With --lint also clang-format and clang-tidy, for the layout and lint step of CI (lint.sh).
[ "${1:-}" = "--fuzz" ] && packages+=(clang libclang-rt-14-dev)
[ "${1:-}" = "--lint" ] && packages+=(clang-format clang-tidy)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# The UTF-8 locales the end-to-end tests run the program in (from the locales package).
locales=()
for l in C en_US; do
  locale -a 2>/dev/null | grep -qix "$l.utf-\?8" || locales+=("$l")
done
((${#missing[@]} + ${#locales[@]})) || exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    ((${#missing[@]})) &&
      echo "setup.sh: these Debian packages are missing: ${missing[*]}" >&2
    ((${#locales[@]})) && echo "setup.sh: these UTF-8 locales are missing: ${locales[*]}" >&2
    echo "setup.sh: run this again as root to install them" >&2
    exit 1
  fi
  as_root=(sudo)
fi
if ((${#missing[@]})); then
  "${as_root[@]}" apt-get update
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"
fi
for l in "${locales[@]}"; do
  "${as_root[@]}" localedef -i "$l" -c -f UTF-8 "$l.UTF-8"
done
