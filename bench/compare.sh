#!/usr/bin/env bash
# Compares etape3 with the plain printf/putchar implementation (bench/baseline.cpp):
# checks that their outputs are identical, then prints medians of interleaved
# runs, instruction counts and peak memory.
#   bash bench/compare.sh [RECORDS] [ROUNDS]     (defaults: 1000000 records, 7 rounds)
set -euo pipefail
cd "$(dirname "$0")/.."
records=${1:-1000000}
rounds=${2:-7}
build=build-bench

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DETAPE3_TESTS=OFF -DETAPE3_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target etape3 baseline make_records >/dev/null
bin=$(cd "$build" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The exercise's key on text, and the largest modulus with a 63-bit exponent on random ciphertexts.
text_key=(7342553 40973)
wide_key=(3037000500 9223372036854775783)
mkdir -p "$work/text" "$work/random" "$work/small" "$work/count"
"$bin/make_records" text "$records" >"$work/text/Etape4.bin"
"$bin/make_records" random $((records / 4)) >"$work/random/Etape4.bin"
"$bin/make_records" text 1000 >"$work/small/Etape4.bin"
"$bin/make_records" text 20000 >"$work/count/Etape4.bin"

echo "== identical output"
for set in "text ${text_key[*]}" "random ${wide_key[*]}"; do
    read -r dir n d <<<"$set"
    ours=$(cd "$work/$dir" && "$bin/etape3" -n "$n" -d "$d" | sha256sum)
    theirs=$(cd "$work/$dir" && "$bin/baseline" "$n" "$d" | sha256sum)
    if [[ $ours != "$theirs" ]]; then echo "outputs differ on $dir records (n=$n d=$d)" >&2; exit 1; fi
    echo "$dir records, n=$n d=$d: identical (${ours%% *})"
done

seconds() {  # seconds COMMAND...: wall time of one run
    local start=$EPOCHREALTIME
    "$@"
    awk -v start="$start" -v end="$EPOCHREALTIME" 'BEGIN { print end - start }'
}
to_null() { "$@" >/dev/null; }
to_pipe() { "$@" | cat >/dev/null; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }
median() { sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

echo
echo "== wall time, $records records, n=${text_key[0]} d=${text_key[1]}, median of $rounds interleaved rounds"
cd "$work/text"
for sink in to_null to_pipe; do
    : >"$work/ours" && : >"$work/theirs"
    for ((i = 0; i < rounds; i++)); do
        seconds "$sink" "$bin/etape3" -n "${text_key[0]}" -d "${text_key[1]}" >>"$work/ours"
        seconds "$sink" "$bin/baseline" "${text_key[@]}" >>"$work/theirs"
    done
    ours=$(median <"$work/ours")
    theirs=$(median <"$work/theirs")
    printf '%-8s etape3 %.3f s   baseline %.3f s   ratio %.1fx\n' "${sink#to_}" "$ours" "$theirs" \
        "$(ratio "$theirs" "$ours")"
done

if command -v valgrind >/dev/null; then
    echo
    echo "== instructions, 20000 records (valgrind --tool=callgrind)"
    cd "$work/count"
    count() { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null | sed -n 's/.*Collected : //p'; }
    ours=$(count "$bin/etape3" -n "${text_key[0]}" -d "${text_key[1]}")
    theirs=$(count "$bin/baseline" "${text_key[@]}")
    printf 'etape3 %d   baseline %d   ratio %.1fx\n' "$ours" "$theirs" "$(ratio "$theirs" "$ours")"
fi

if [[ -x /usr/bin/time ]]; then
    echo
    echo "== peak memory (maximum resident set)"
    for dir in small text; do
        cd "$work/$dir"
        kib=$(/usr/bin/time -f %M "$bin/etape3" -n "${text_key[0]}" -d "${text_key[1]}" 2>&1 >/dev/null)
        printf '%-9s records: %d KiB\n' "$(($(stat -c %s Etape4.bin) / 8))" "$kib"
    done
fi
