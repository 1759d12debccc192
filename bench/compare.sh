#!/usr/bin/env bash
# The program's speed and memory beside the reference commands, on the same files:
#   attach   a 512 MiB and a 1 GiB attachment, the whole run, against the floor of encoding
#            it into a part file with the program's encoder, copying that once and removing
#            it (`encode_file IN PART && cp PART OUT && rm PART`), `base64 -w 72` and `cp`
#   memory   peak resident set size of those runs (and of a sparse 5 GiB file with --big)
#   body     a 200 MB body under CONVCHAR NO, ISO and YES, against the floor of writing it
#            twice (`cat BODY > WORK && cp WORK OUT && rm WORK`) and `iconv`
#   listing  the first selector screen over 1,000,000, 100,000 and 10,000 files, against `find`
#   screen   bench/first_screen.py: the same in a pseudo terminal, the whole program, with its
#            peak memory, over 100,000 and 1,000,000 files
#   encoder  bench/encode_bench: the encoder against `base64 -w 72`
#   terminal bench/terminal_bytes.py: bytes sent to the terminal per key, against mc and nnn
# Builds Release into build-bench/, makes the files on /dev/shm when there is one, and
# times each case with hyperfine, one run per command in each round, the commands of a
# case alternating; prints the medians and every ratio.
#
# Usage: bench/compare.sh [--big] [CASE...]      (default: every case but the sparse file)
# Environment: ROUNDS (default 5), BENCH_DIR (where the files go), BESIDE (the bench_run of
# another build, timed in the same rounds as this one's; its korvaxi and encode_bench, one
# directory up and beside it, in the cases that take those).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

rounds=${ROUNDS:-5}
big=0
cases=()
for arg in "$@"; do
  case $arg in
    --big) big=1 ;;
    attach | memory | body | listing | screen | encoder | terminal) cases+=("$arg") ;;
    *) echo "usage: bench/compare.sh [--big] [attach|memory|body|listing|screen|encoder|terminal]..." >&2
       exit 2 ;;
  esac
done
((${#cases[@]})) || cases=(attach memory body listing screen encoder terminal)

# ---- tools and build ----

missing=()
tools=(hyperfine:hyperfine time:/usr/bin/time python3:python3 coreutils:base64
       libc-bin:iconv findutils:find)
[[ " ${cases[*]} " == *" terminal "* ]] && tools+=(mc:mc nnn:nnn)
for tool in "${tools[@]}"; do
  command -v "${tool#*:}" >/dev/null || missing+=("${tool%%:*}")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
mkdir -p build-bench
if ! scripts/build.sh build-bench -DCMAKE_BUILD_TYPE=Release -DKORVAXI_TESTS=OFF \
  >build-bench/build.log 2>&1; then
  tail -30 build-bench/build.log
  exit 1
fi
driver=$root/build-bench/bench/bench_run
beside=${BESIDE:-}

parent=${BENCH_DIR:-}
if [ -z "$parent" ]; then
  parent=/tmp
  [ -d /dev/shm ] && [ -w /dev/shm ] && parent=/dev/shm
fi
work=$(mktemp -d "$parent/korvaxi-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
export KORVAXI_DRIVES="X=$work"
results=$work/results.txt
: >"$results"

# ---- XP directories ----

# make_xp NAME CONVCHAR: an XP directory $work/NAME (drive X: is $work) with its settings,
# FILES/ to choose from, TEMP/, AUTOEXEC/ and MESSAGE, XP's message before each run.
make_xp() {
  local xp=$work/$1
  mkdir -p "$xp/FILES" "$xp/TEMP" "$xp/AUTOEXEC"
  # MAXSIZE=0: no question about the size at Esc, whatever the files weigh.
  printf 'SOURCEDIR=X:\\%s\\FILES\r\nAUTOEXECDIR=X:\\%s\\AUTOEXEC\r\nXPTEMPDIR=X:\\%s\\TEMP\r\nCONVCHAR=%s\r\nMAXSIZE=0\r\n' \
    "$1" "$1" "$1" "$2" >"$xp/KORVAXI.INI"
  cp "$xp/KORVAXI.INI" "$xp/SETTINGS.korvaxi"
  # A build from before the key takes MAXSIZE for a wrong line: it gets the rest.
  if [ -n "$beside" ]; then
    if grep -q MAXSIZE "$beside"; then cp "$xp/KORVAXI.INI" "$xp/SETTINGS.beside"; else
      grep -v '^MAXSIZE=' "$xp/KORVAXI.INI" >"$xp/SETTINGS.beside"
    fi
  fi
  printf 'EMP: ann@example.org\r\nABS: bob@box.example\r\nBET: Bench\r\nMID: a1@box.example\r\nLEN: 12\r\nX-XP-BOX: BOX\r\n\r\nHello, Bob.\r\n' \
    >"$xp/MESSAGE"
}

# The command that puts XP's message in place and clears the last result; prepare XP beside
# also puts the other build's settings in place, and prepare XP this build's.
prepare() {
  local settings=""
  [ -z "${2:-}" ] || settings="; cp '$work/$1/SETTINGS.$2' '$work/$1/KORVAXI.INI'"
  echo "cp '$work/$1/MESSAGE' '$work/$1/TEMP/KVXMMSG.TMP'; rm -f '$work/$1/AUTOEXEC/BOX.IPS'$settings"
}
# The program run in XP directory $1 with keys $2...; run_with DRIVER XP KEYS... another build.
run_with() { local program=$1 xp=$2; shift 2; echo "'$program' '$work/$xp' $* 2>/dev/null"; }
run() { run_with "$driver" "$@"; }

# ---- timing ----

# measure CASE NAME PREPARE COMMAND [NAME PREPARE COMMAND]...: ROUNDS rounds, each timing
# every command once in turn; appends "CASE NAME SECONDS" per run to $results.
measure() {
  local case=$1; shift
  local -a args=()
  while (($#)); do
    args+=(--command-name "$1" --prepare "$2" "$3")
    shift 3
  done
  for ((r = 0; r < rounds; r++)); do
    hyperfine --runs 1 --style none --export-json "$work/round.json" "${args[@]}" >/dev/null 2>&1
    python3 - "$case" "$work/round.json" >>"$results" <<'EOF'
import json, sys
for result in json.load(open(sys.argv[2]))["results"]:
    print(sys.argv[1], result["command"], result["median"])
EOF
  done
}

# ratio LABEL CASE NAME REFERENCE: prints both medians and NAME / REFERENCE.
ratio() {
  python3 - "$results" "$@" <<'EOF'
import statistics, sys
path, label, case, name, ref = sys.argv[1:]
times = {}
for line in open(path):
    c, n, t = line.split()
    if c == case:
        times.setdefault(n, []).append(float(t))
a, b = statistics.median(times[name]), statistics.median(times[ref])
print(f"{label:<46} {name} {a:7.3f} s   {ref} {b:7.3f} s   ratio {a / b:5.2f}")
EOF
}

peak_rss() {  # peak_rss LABEL XP KEYS...: the peak RSS of one run of each build, in MiB
  local label=$1 xp=$2; shift 2
  local program kib
  for program in "$driver" ${beside:+"$beside"}; do
    eval "$(prepare "$xp" "$([ "$program" = "$driver" ] && echo korvaxi || echo beside)")"
    kib=$(/usr/bin/time -f %M "$program" "$work/$xp" "$@" 2>&1 >/dev/null | tail -1)
    printf '%-46s peak RSS %6.1f MiB   %s\n' "$label" "$(awk "BEGIN { print $kib / 1024 }")" \
      "$program"
  done
}

# ---- cases ----

attach_case() {  # attach_case MIB
  local mib=$1 xp=attach$1
  make_xp "$xp" NO
  head -c "$((mib << 20))" /dev/urandom >"$work/$xp/FILES/INPUT.BIN"
  # A file the size of the delivered message, for the reference copy.
  eval "$(prepare "$xp")"
  $driver "$work/$xp" end enter esc 2>/dev/null
  cp "$work/$xp/AUTOEXEC/BOX.IPS" "$work/$xp/RESULT"
  if [[ " ${cases[*]} " == *" attach "* ]]; then
    # Before each command the outputs of all three go, so that none runs beside gigabytes
    # that an earlier one left in memory.
    local clear="rm -f '$work/$xp/B64.OUT' '$work/$xp/CP.OUT' '$work/$xp/PART'"
    local -a builds=(korvaxi) beside_run=()
    if [ -n "$beside" ]; then
      builds+=(beside)
      beside_run=(beside "$clear; $(prepare "$xp" beside)" "$(run_with "$beside" "$xp" end enter esc)")
    fi
    # The floor: the attachment encoded into its part file by the same encoder (the part
    # file must exist after the choice), copied once into the result, and removed.
    measure "attach$mib" \
      korvaxi "$clear; $(prepare "$xp" korvaxi)" "$(run "$xp" end enter esc)" "${beside_run[@]}" \
      floor "$clear; $(prepare "$xp")" "'$root/build-bench/bench/encode_file' 'X:\\$xp\\FILES\\INPUT.BIN' 'X:\\$xp\\PART' && cp '$work/$xp/PART' '$work/$xp/CP.OUT' && rm '$work/$xp/PART'" \
      base64 "$clear; $(prepare "$xp")" "base64 -w 72 '$work/$xp/FILES/INPUT.BIN' > '$work/$xp/B64.OUT'" \
      cp "$clear; $(prepare "$xp")" "cp '$work/$xp/RESULT' '$work/$xp/CP.OUT'"
    for build in "${builds[@]}"; do
      ratio "whole run, $mib MiB attachment" "attach$mib" "$build" floor
      ratio "whole run, $mib MiB attachment" "attach$mib" "$build" base64
      ratio "whole run, $mib MiB attachment" "attach$mib" "$build" cp
    done
  fi
  if [[ " ${cases[*]} " == *" memory "* ]]; then
    peak_rss "whole run, $mib MiB attachment" "$xp" end enter esc
  fi
  rm -rf "${work:?}/$xp"
}

sparse_case() {
  local xp=sparse
  make_xp "$xp" NO
  truncate -s 5G "$work/$xp/FILES/INPUT.BIN"
  peak_rss "whole run, sparse 5 GiB attachment" "$xp" end enter esc
  rm -rf "${work:?}/$xp"
}

body_case() {
  local body=$work/BODY.437
  # 200 MB of German text in code page 437: umlauts, sharp s, a pound sign, a section
  # sign, line drawing, 70-odd characters a line.
  python3 - "$body" <<'EOF'
import random, sys
random.seed(1)
words = [b"Gr\x81\xe1e", b"\x84rger", b"M\x94we", b"\x9aber", b"Stra\xe1e", b"\x9c 5",
         b"\x15 12", b"\xc4\xc4\xc4", b"und", b"der", b"die", b"Nachricht", b"Anhang",
         b"heute", b"morgen", b"Wochenende", b"Fotos", b"\xab", b"\xf1 3", b"Bob,"]
line, lines = [], []
size = 0
while size < 200_000_000:
    word = random.choice(words)
    if sum(len(w) + 1 for w in line) + len(word) > 72:
        text = b" ".join(line) + b"\r\n"
        lines.append(text)
        size += len(text)
        line = []
    line.append(word)
open(sys.argv[1], "wb").write(b"".join(lines))
EOF
  local -a commands=()
  local out="'$work/ICONV.OUT' '$work/WORK' '$work/OUT'"
  local clear="rm -f $out"
  for mode in NO ISO YES; do
    make_xp "body$mode" "$mode"
    head -c -13 "$work/body$mode/MESSAGE" >"$work/body$mode/HEAD"
    cat "$work/body$mode/HEAD" "$body" >"$work/body$mode/MESSAGE"
    clear+="; $(prepare "body$mode")"
  done
  # Before each command every output of the case goes, as in the attachment case.
  for mode in NO ISO YES; do
    commands+=("korvaxi-$mode" "$clear" "$(run "body$mode" esc)")
    [ -z "$beside" ] || commands+=("beside-$mode" "$clear" "$(run_with "$beside" "body$mode" esc)")
  done
  # The floor: the body written to a work file and copied once from there, as the program
  # must (the header's LEN line waits for the attachments), and the work file removed.
  measure body "${commands[@]}" \
    floor "$clear" "cat '$body' > '$work/WORK' && cp '$work/WORK' '$work/OUT' && rm '$work/WORK'" \
    iconv "$clear" "iconv -c -f CP437 -t ISO-8859-1 '$body' > '$work/ICONV.OUT'" \
    translit "$clear" "iconv -f CP437 -t ASCII//TRANSLIT '$body' > '$work/ICONV.OUT'"
  local -a builds=(korvaxi)
  [ -z "$beside" ] || builds+=(beside)
  for build in "${builds[@]}"; do
    ratio "200 MB body, CONVCHAR NO" body "$build-NO" floor
    ratio "200 MB body, CONVCHAR ISO" body "$build-ISO" floor
    ratio "200 MB body, CONVCHAR YES" body "$build-YES" translit
    for mode in NO ISO YES; do
      ratio "200 MB body, CONVCHAR $mode" body "$build-$mode" iconv
    done
  done
  rm -rf "${work:?}"/body* "$body" "$work/ICONV.OUT" "$work/WORK" "$work/OUT"
}

listing_case() {  # listing_case COUNT
  local count=$1 xp=list$1
  make_xp "$xp" NO
  # Long names, most of them no valid 8.3 name; one byte to one kilobyte each.
  python3 - "$work/$xp/FILES" "$count" <<'EOF'
import os, sys
folder, count = sys.argv[1], int(sys.argv[2])
for n in range(count):
    with open(os.path.join(folder, f"Bericht {n:06d} vom Wochenende.txt"), "wb") as f:
        f.write(b"x" * (n % 1024 + 1))
EOF
  local -a builds=(korvaxi) beside_run=()
  if [ -n "$beside" ]; then
    builds+=(beside)
    beside_run=(beside "$(prepare "$xp" beside)" "$(run_with "$beside" "$xp" esc)")
  fi
  measure "list$count" \
    korvaxi "$(prepare "$xp" korvaxi)" "$(run "$xp" esc)" "${beside_run[@]}" \
    find "true" "find '$work/$xp/FILES' -printf '%s %f\n' > /dev/null"
  for build in "${builds[@]}"; do
    ratio "first selector screen, $count files" "list$count" "$build" find
  done
  rm -rf "${work:?}/$xp"
}

screen_case() {
  local -a programs=("$root/build-bench/korvaxi")
  [ -z "$beside" ] || programs+=("$(dirname "$beside")/../korvaxi")
  python3 "$root/bench/first_screen.py" --dir "$work" --rounds "$rounds" \
    --count 100000 --count 1000000 "${programs[@]}"
}

encoder_case() {
  local bench=${1:-$root/build-bench/bench/encode_bench}
  TMPDIR=$work "$bench" --benchmark_repetitions="$rounds" \
    --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null >"$work/encode.json"
  echo "$bench:"
  python3 - "$work/encode.json" <<'EOF'
import json, sys
runs = {b["run_name"].split("/")[0]: b["real_time"]
        for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "median"}
a, b = runs["BM_EncodeAttachment"], runs["BM_Base64Command"]
print(f"{'encoder, 256 MiB (bench/encode_bench)':<46} korvaxi {a / 1000:7.3f} s   "
      f"base64 {b / 1000:7.3f} s   speed {b / a:5.2f}x base64")
EOF
}

echo "$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs), files on $parent, $rounds rounds"
if [[ " ${cases[*]} " == *" attach "* || " ${cases[*]} " == *" memory "* ]]; then
  attach_case 512
  attach_case 1024
fi
if ((big)); then sparse_case; fi
if [[ " ${cases[*]} " == *" body "* ]]; then body_case; fi
if [[ " ${cases[*]} " == *" listing "* ]]; then
  listing_case 1000000
  listing_case 100000
  listing_case 10000
fi
if [[ " ${cases[*]} " == *" screen "* ]]; then screen_case; fi
if [[ " ${cases[*]} " == *" encoder "* ]]; then
  if [ -x "$root/build-bench/bench/encode_bench" ]; then encoder_case; else
    echo "encoder: encode_bench not built (libbenchmark-dev missing)"
  fi
  if [ -n "$beside" ] && [ -x "$(dirname "$beside")/encode_bench" ]; then
    encoder_case "$(dirname "$beside")/encode_bench"
  fi
fi
if [[ " ${cases[*]} " == *" terminal "* ]]; then
  KORVAXI_BIN=$root/build-bench/korvaxi python3 "$root/bench/terminal_bytes.py" korvaxi mc nnn
  if [ -n "$beside" ]; then
    KORVAXI_BIN=$(dirname "$beside")/../korvaxi python3 "$root/bench/terminal_bytes.py" korvaxi
  fi
fi
