#!/usr/bin/env bash
# What each file for the school's tools adds to corrige on a class of 30:
# the class's copies checked (5,000 records each) with no file, then with
# --grades, --feedback, --junit, --tap, and all of them at once; then the
# class's programs (C sources, built and run on the battery) with none and
# with all. Medians of interleaved rounds, in seconds.
#   bash bench/corrige_formats.sh [ROUNDS]   (default 7; a third as many for the programs)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
rounds=${1:-7}
# shellcheck source=bench/build.sh
source bench/build.sh
bench_build etape3 corrige corrige-guard cle make_records
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

for i in $(seq -w 1 30); do echo "Eleve $i;eleve$i@example.org"; done >noms.txt
head -c 5000 /dev/urandom | base64 -w 0 | head -c 5000 >texte
"$bin/cle" --names noms.txt --seed bench -o classe texte 2>/dev/null
mkdir copies programmes
for i in $(seq -w 1 30); do
    (cd "classe/Eleve $i" && "$bin/etape3") >"copies/Eleve $i.txt"
    { echo '#define READS_SETTINGS'; cat "$root/tests/students/decrypter.c"; } >"programmes/Eleve $i.c"
done
# A few wrong, as in a class.
sed -i 's/$/\r/' "copies/Eleve 03.txt" "copies/Eleve 17.txt"
{ echo '#define READS_SETTINGS'; echo '#define CRLF'; cat "$root/tests/students/decrypter.c"; } >"programmes/Eleve 05.c"

declare -A options=(
    [none]=""
    [grades]="--grades notes.csv"
    [feedback]="--feedback retours"
    [junit]="--junit junit.xml"
    [tap]="--tap"
    [all]="--scale $root/example/bareme.conf --grades notes.csv --feedback retours --junit junit.xml --tap"
)
order=(none grades feedback junit tap all)
declare -A times
once() {  # once WHAT ARGS...: seconds of one run of corrige --class
    rm -rf notes.csv retours junit.xml
    local start end
    start=$(date +%s%N)
    "$bin/corrige" --class classe "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    echo "scale=4; ($end - $start) / 1000000000" | bc
}
median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

for ((r = 0; r < rounds; r++)); do
    for what in "${order[@]}"; do
        # shellcheck disable=SC2086
        times[$what]+="$(once ${options[$what]} copies/*.txt) "
    done
done
echo "30 copies of 5,000 records, median of $rounds rounds:"
for what in "${order[@]}"; do
    printf '  %-9s %s s\n' "$what" "$(tr ' ' '\n' <<<"${times[$what]}" | grep . | median)"
done

program_rounds=$(((rounds + 2) / 3))
times=()
for ((r = 0; r < program_rounds; r++)); do
    for what in none all; do
        # shellcheck disable=SC2086
        times[$what]+="$(once --with-settings --seed 1 ${options[$what]} --run programmes) "
    done
done
echo "30 programs built and run on the battery, median of $program_rounds rounds:"
for what in none all; do
    printf '  %-9s %s s\n' "$what" "$(tr ' ' '\n' <<<"${times[$what]}" | grep . | median)"
done
