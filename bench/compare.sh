#!/usr/bin/env bash
# Compares etape3 with the plain printf/putchar implementation (bench/baseline.cpp)
# and with the floor of each sink (bench/floor.cpp: the same number of bytes
# written from memory in 64 KiB writes). Checks that etape3 and the baseline
# write identical bytes, then prints medians of interleaved runs to
# /dev/null, a pipe and a file in /dev/shm, instruction counts and peak
# memory.
#   bash bench/compare.sh [RECORDS] [ROUNDS]     (defaults: 1000000 records, 7 rounds)
set -euo pipefail
cd "$(dirname "$0")/.."
records=${1:-1000000}
rounds=${2:-7}
build=build-bench

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DETAPE3_TESTS=OFF -DETAPE3_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target etape3 baseline make_records floor >/dev/null
bin=$(cd "$build" && pwd)
work=$(mktemp -d)
shm=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work" "$shm"' EXIT

# The exercise's key on text, where ciphertexts repeat; random distinct
# ciphertexts under the largest modulus and d = 2^62 + 1, where none does.
text_key=(7342553 40973)
distinct_key=(3037000500 4611686018427387905)
longest_key=(7342553 9223372036854775807)
mkdir -p "$work/text" "$work/random" "$work/small" "$work/count" "$work/random-count" \
    "$work/random-small"
"$bin/make_records" text "$records" >"$work/text/Etape4.bin"
# A quarter as many random records: each writes five times the bytes of a text's.
"$bin/make_records" random $((records / 4)) >"$work/random/Etape4.bin"
"$bin/make_records" text 1000 >"$work/small/Etape4.bin"
"$bin/make_records" random 1000 >"$work/random-small/Etape4.bin"
"$bin/make_records" text 20000 >"$work/count/Etape4.bin"
"$bin/make_records" random 20000 >"$work/random-count/Etape4.bin"

echo "== identical output"
for set in "text ${text_key[*]}" "random ${distinct_key[*]}" "text ${longest_key[*]}"; do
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
to_file() { "$@" >"$shm/out"; rm -f "$shm/out"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }
median() { sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

wall_times() {  # wall_times DIR N D
    local dir=$1 n=$2 d=$3 bytes sink
    cd "$work/$dir"
    bytes=$("$bin/etape3" -n "$n" -d "$d" | wc -c)
    echo
    echo "== wall time, $(($(stat -c %s Etape4.bin) / 8)) $dir records, n=$n d=$d ($bytes bytes out), median of $rounds interleaved rounds"
    for sink in to_null to_pipe to_file; do
        : >"$work/ours" && : >"$work/theirs" && : >"$work/floor"
        for ((i = 0; i < rounds; i++)); do
            seconds "$sink" "$bin/etape3" -n "$n" -d "$d" >>"$work/ours"
            seconds "$sink" "$bin/baseline" "$n" "$d" >>"$work/theirs"
            seconds "$sink" "$bin/floor" "$bytes" >>"$work/floor"
        done
        local ours theirs floor
        ours=$(median <"$work/ours")
        theirs=$(median <"$work/theirs")
        floor=$(median <"$work/floor")
        printf '%-5s etape3 %.3f s   baseline %.3f s (%.1fx etape3)   floor %.3f s (etape3 %.2fx floor)\n' \
            "${sink#to_}" "$ours" "$theirs" "$(ratio "$theirs" "$ours")" "$floor" "$(ratio "$ours" "$floor")"
    done
}
wall_times text "${text_key[@]}"
wall_times random "${distinct_key[@]}"

if command -v valgrind >/dev/null; then
    echo
    echo "== instructions, 20000 records (valgrind --tool=callgrind)"
    count() { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null | sed -n 's/.*Collected : //p'; }
    for set in "count ${text_key[*]}" "random-count ${distinct_key[*]}"; do
        read -r dir n d <<<"$set"
        cd "$work/$dir"
        ours=$(count "$bin/etape3" -n "$n" -d "$d")
        theirs=$(count "$bin/baseline" "$n" "$d")
        printf '%-12s n=%s d=%s: etape3 %d   baseline %d   ratio %.1fx\n' "$dir" "$n" "$d" "$ours" \
            "$theirs" "$(ratio "$theirs" "$ours")"
    done
fi

if [[ -x /usr/bin/time ]]; then
    echo
    echo "== peak memory (maximum resident set)"
    for set in "small text ${text_key[*]}" "small text ${longest_key[*]}" \
        "random-small random ${distinct_key[*]}" "random-small random ${longest_key[*]}"; do
        read -r few many n d <<<"$set"
        for dir in "$few" "$many"; do
            cd "$work/$dir"
            kib=$(/usr/bin/time -f %M "$bin/etape3" -n "$n" -d "$d" 2>&1 >/dev/null)
            printf '%-7s records %9d, n=%s d=%s: %d KiB\n' "$many" "$(($(stat -c %s Etape4.bin) / 8))" \
                "$n" "$d" "$kib"
        done
    done
fi
