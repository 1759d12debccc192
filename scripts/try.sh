#!/usr/bin/env bash
# Sets up and builds the program, then runs it in this terminal on a fresh copy of the
# sample XP directory (examples/xp), as XP would start it, and shows what it delivered.
# The repository itself is never changed, apart from the build directory build/.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

scripts/setup.sh
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target korvaxi

# XP's directory: the sample, with a link to the program beside KORVAXI.INI, so that the
# program reads its configuration from there. Drive X: stands for the copy, which is what
# the sample KORVAXI.INI expects (SOURCEDIR=X:\FILES and so on).
xp=$(mktemp -d "${TMPDIR:-/tmp}/korvaxi-try.XXXXXX")/xp
cp -R examples/xp "$xp"
ln -s "$repo/build/korvaxi" "$xp/korvaxi"

echo
echo "Sample XP directory: $xp"
echo "Pick files with the arrow keys and Enter (Bilder holds two pictures); Esc ends."
if [ -t 0 ] && [ -t 1 ]; then
  read -r -p "Press Enter to start... " _
fi

(cd "$xp" && KORVAXI_DRIVES="C=/;X=$xp" ./korvaxi)

shopt -s nullglob
delivered=("$xp"/AUTOEXEC/*.IPS)
echo
if ((${#delivered[@]} == 0)); then
  echo "No message was delivered; $xp/AUTOEXEC holds:"
  ls -la "$xp/AUTOEXEC"
  exit 1
fi
ips=${delivered[0]}
show() { if command -v iconv >/dev/null; then iconv -f CP437 -t UTF-8; else cat; fi; }
echo "Delivered: $ips ($(wc -c <"$ips") bytes)"
echo
echo "Its header (XP's lines; U- marks the Internet header fields):"
sed -n '1,/^\r$/p' "$ips" | tr -d '\r' | show | sed 's/^/    /'
echo "Its parts:"
grep -a -E '^(Content-Type|Content-Disposition):' "$ips" | tr -d '\r' | show | sed 's/^/    /'
echo
printf '%s\n' \
  "Look at it:   less '$ips'" \
  "Unpack it:    scripts/unpack.py '$ips'" \
  "              (each part with its exact bytes, into a fresh directory)" \
  "Or munpack:   parts=\$(mktemp -d) && sed '1,/^\\r\$/s/^U-//' '$ips' | munpack -t -C \"\$parts\"" \
  "              (it writes text parts with LF line ends)" \
  "Once more:    scripts/try.sh (each run takes a fresh copy)"
