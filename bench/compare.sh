#!/usr/bin/env bash
# Compares etape3 with the plain printf/putchar implementation (bench/baseline.cpp)
# and with the floor of each sink (bench/floor.cpp: the same number of bytes
# written from memory in 64 KiB writes). Into a pipe, the fair floor writes
# into a pipe grown to 1 MiB, as etape3 grows its own; beside it, the floor
# into the default pipe of 64 KiB and the pipe's own limit (pages handed
# over with vmsplice). Checks that etape3 and the baseline write identical
# bytes, then prints the minimum, median and maximum of interleaved runs of
# the trace, of --quiet, of the baseline and of the floors, to /dev/null, a
# pipe and a file in /dev/shm; --quiet beside cat(1) reading the same file;
# chiffre into a file beside its floor; instruction counts and peak memory.
#   bash bench/compare.sh [RECORDS] [ROUNDS]     (defaults: 1000000 records, 7 rounds)
# chiffre encrypts 100 bytes of text for each record asked (100 MB by
# default). ETAPE3_BENCH_CMAKE_ARGS adds options to the benchmark's build
# (-DETAPE3_HARDEN=OFF, say), which then goes into a folder of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
records=${1:-1000000}
rounds=${2:-7}
# shellcheck source=bench/build.sh
source bench/build.sh
bench_build etape3 chiffre baseline make_records floor
work=$(mktemp -d)
shm=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work" "$shm"' EXIT

# The exercise's key on text, where ciphertexts repeat; random distinct
# ciphertexts under the largest modulus and d = 2^62 + 1, where none does.
text_key=(7342553 40973)
distinct_key=(3037000500 4611686018427387905)
longest_key=(7342553 9223372036854775807)
# A key of 31 bits made by cle, whose traces are about 1.5 KiB.
long_key=(1835882969 1130268473)
mkdir -p "$work/text" "$work/random" "$work/small" "$work/count" "$work/random-count" \
    "$work/random-small" "$work/long"
"$bin/make_records" text "$records" >"$work/text/Etape4.bin"
# A quarter as many random records: each writes five times the bytes of a text's.
"$bin/make_records" random $((records / 4)) >"$work/random/Etape4.bin"
# And as many text records under the 31-bit key: each writes about 2.3 times a text's.
"$bin/make_records" text $((records / 4)) "${long_key[0]}" 65537 >"$work/long/Etape4.bin"
"$bin/make_records" text 1000 >"$work/small/Etape4.bin"
"$bin/make_records" random 1000 >"$work/random-small/Etape4.bin"
"$bin/make_records" text 20000 >"$work/count/Etape4.bin"
"$bin/make_records" random 20000 >"$work/random-count/Etape4.bin"

echo "== identical output"
for set in "text ${text_key[*]}" "random ${distinct_key[*]}" "text ${longest_key[*]}" \
    "long ${long_key[*]}"; do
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

# min median max of the numbers on standard input
# (to the tenth of a millisecond, which --quiet and cat need)
spread() { sort -g | awk '{v[NR]=$1} END {m=(NR%2)?v[(NR+1)/2]:(v[NR/2]+v[NR/2+1])/2; printf "%.4f %.4f %.4f\n", v[1], m, v[NR]}'; }
median_of() { awk '{print $2}' <<<"$1"; }

wall_times() {  # wall_times DIR N D
    local dir=$1 n=$2 d=$3 bytes sink
    cd "$work/$dir"
    bytes=$("$bin/etape3" -n "$n" -d "$d" 2>/dev/null | wc -c)
    echo
    echo "== wall time, $(($(stat -c %s Etape4.bin) / 8)) $dir records, n=$n d=$d ($bytes bytes out), min / median / max of $rounds interleaved rounds"
    for sink in to_null to_pipe to_file; do
        local runs=(trace quiet baseline floor) run
        [[ $sink == to_null ]] && runs+=(cat)
        [[ $sink == to_pipe ]] && runs+=(default vmsplice)
        for run in "${runs[@]}"; do : >"$work/times-$run"; done
        for ((i = 0; i < rounds; i++)); do
            for run in "${runs[@]}"; do
                case $run in
                    trace) seconds "$sink" "$bin/etape3" -n "$n" -d "$d" ;;
                    quiet) seconds "$sink" "$bin/etape3" -q -n "$n" -d "$d" ;;
                    baseline) seconds "$sink" "$bin/baseline" "$n" "$d" ;;
                    floor) if [[ $sink == to_pipe ]]; then
                        seconds "$sink" "$bin/floor" --grown "$bytes"
                    else
                        seconds "$sink" "$bin/floor" "$bytes"
                    fi ;;
                    default) seconds "$sink" "$bin/floor" "$bytes" ;;
                    vmsplice) seconds "$sink" "$bin/floor" --vmsplice "$bytes" ;;
                    cat) seconds "$sink" cat Etape4.bin ;;
                esac >>"$work/times-$run" 2>/dev/null
            done
        done
        local trace quiet baseline floor
        trace=$(spread <"$work/times-trace")
        quiet=$(spread <"$work/times-quiet")
        baseline=$(spread <"$work/times-baseline")
        floor=$(spread <"$work/times-floor")
        printf '%-5s etape3 %s s   etape3 -q %s s (%.2fx the trace)   baseline %s s (%.1fx etape3)   floor %s s (etape3 %.2fx floor)\n' \
            "${sink#to_}" "$trace" "$quiet" "$(ratio "$(median_of "$quiet")" "$(median_of "$trace")")" \
            "$baseline" "$(ratio "$(median_of "$baseline")" "$(median_of "$trace")")" \
            "$floor" "$(ratio "$(median_of "$trace")" "$(median_of "$floor")")"
        if [[ $sink == to_null ]]; then
            local read
            read=$(spread <"$work/times-cat")
            printf '      cat Etape4.bin %s s (etape3 -q %.2fx it)\n' "$read" \
                "$(ratio "$(median_of "$quiet")" "$(median_of "$read")")"
        fi
        if [[ $sink == to_pipe ]]; then
            local default spliced
            default=$(spread <"$work/times-default")
            spliced=$(spread <"$work/times-vmsplice")
            printf '      (the floor is into a pipe grown to 1 MiB, as etape3 grows it)\n'
            printf '      floor into the default 64 KiB pipe %s s (etape3 %.2fx it)\n' "$default" \
                "$(ratio "$(median_of "$trace")" "$(median_of "$default")")"
            printf '      floor with vmsplice, the pipe'"'"'s own limit, %s s (etape3 %.2fx it)\n' "$spliced" \
                "$(ratio "$(median_of "$trace")" "$(median_of "$spliced")")"
        fi
    done
}

# chiffre: a text of RECORDS bytes, as many as the text's records, into a
# file in /dev/shm, beside the floor of writing its records' bytes there.
chiffre_times() {
    local text=$work/chiffre-text out_bytes text_bytes=$((records * 100))
    { yes 'Bravo ! Vous avez déchiffré le message.' || true; } | head -c "$text_bytes" >"$text"
    out_bytes=$((text_bytes * 8))
    : >"$work/times-chiffre" && : >"$work/times-chiffre-floor"
    for ((i = 0; i < rounds; i++)); do
        seconds to_file "$bin/chiffre" -n "${text_key[0]}" -e 3715013 "$text" >>"$work/times-chiffre"
        seconds to_file "$bin/floor" "$out_bytes" >>"$work/times-chiffre-floor"
    done
    local ours floor
    ours=$(spread <"$work/times-chiffre")
    floor=$(spread <"$work/times-chiffre-floor")
    echo
    echo "== chiffre, $text_bytes bytes of text into $out_bytes bytes of records in /dev/shm, min / median / max of $rounds interleaved rounds"
    printf 'file  chiffre %s s   floor %s s (chiffre %.2fx floor)\n' "$ours" "$floor" \
        "$(ratio "$(median_of "$ours")" "$(median_of "$floor")")"
}
wall_times text "${text_key[@]}"
wall_times random "${distinct_key[@]}"
wall_times long "${long_key[@]}"
chiffre_times

if command -v valgrind >/dev/null; then
    echo
    echo "== instructions, 20000 records (valgrind --tool=callgrind)"
    count() { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null | sed -n 's/.*Collected : //p'; }
    for set in "count ${text_key[*]}" "random-count ${distinct_key[*]}"; do
        read -r dir n d <<<"$set"
        cd "$work/$dir"
        ours=$(count "$bin/etape3" -n "$n" -d "$d")
        quiet=$(count "$bin/etape3" -q -n "$n" -d "$d")
        theirs=$(count "$bin/baseline" "$n" "$d")
        printf '%-12s n=%s d=%s: etape3 %d   etape3 -q %d   baseline %d   ratio %.1fx\n' "$dir" "$n" "$d" \
            "$ours" "$quiet" "$theirs" "$(ratio "$theirs" "$ours")"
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
            /usr/bin/time -o "$work/peak" -f %M "$bin/etape3" -n "$n" -d "$d" >/dev/null 2>&1
            kib=$(<"$work/peak")
            printf '%-7s records %9d, n=%s d=%s: %d KiB\n' "$many" "$(($(stat -c %s Etape4.bin) / 8))" \
                "$n" "$d" "$kib"
        done
    done
    # Into a pipe.
    cd "$work/long"
    /usr/bin/time -o "$work/peak" -f %M "$bin/etape3" -n "${long_key[0]}" -d "${long_key[1]}" 2>/dev/null |
        cat >/dev/null
    printf 'long    records %9d, n=%s d=%s, into a pipe: %d KiB\n' "$(($(stat -c %s Etape4.bin) / 8))" \
        "${long_key[0]}" "${long_key[1]}" "$(<"$work/peak")"
fi
