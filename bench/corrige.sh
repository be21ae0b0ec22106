#!/usr/bin/env bash
# corrige on a class's copies beside cmp(1) on the same files. COPIES copies
# of the output of RECORDS records of text under the exercise's key (66 MB
# each for 100,000 records), all correct, checked by corrige in one run, on
# one processor and on all of them, and by cmp against the expected output,
# one copy after another; the minimum, median and maximum of interleaved
# rounds, the copies in the page cache, beside cat(1) reading them once, the
# floor. Then the time corrige takes on one
# wrong copy of each kind: its first difference and its diagnosis.
# Then a student's program run in the sandbox, beside bubblewrap's own start,
# and a class's programs run one student at a time and eight at once.
#   bash bench/corrige.sh [RECORDS] [COPIES] [ROUNDS]   (defaults: 100000 30 5)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
records=${1:-100000}
copies=${2:-30}
rounds=${3:-5}
# shellcheck source=bench/build.sh
source bench/build.sh
bench_build etape3 corrige corrige-guard cle make_records
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

key=(-n 7342553 -d 40973 -e 3715013)
"$bin/make_records" text "$records" >Etape4.bin
"$bin/etape3" "${key[@]:0:4}" >expected.txt
for i in $(seq -w 1 "$copies"); do cp expected.txt "copy$i.txt"; done
bytes=$(stat -c %s expected.txt)

seconds() {  # seconds COMMAND...: wall time of one run, its output dropped
    local start=$EPOCHREALTIME
    "$@" >/dev/null
    awk -v start="$start" -v end="$EPOCHREALTIME" 'BEGIN { print end - start }'
}
spread() { sort -g | awk '{v[NR]=$1} END {m=(NR%2)?v[(NR+1)/2]:(v[NR/2]+v[NR/2+1])/2; printf "%.3f / %.3f / %.3f\n", v[1], m, v[NR]}'; }
cmp_all() { for f in copy*.txt; do cmp expected.txt "$f"; done; }
# The floor: the copies read once, into nothing.
cat_all() { cat copy*.txt; }
corrige_one() { "$bin/corrige" "${key[@]}" -j 1 copy*.txt; }
corrige_all() { "$bin/corrige" "${key[@]}" copy*.txt; }

# The verdict first: every copy correct, or the figures mean nothing.
corrige_all | tail -n 1
cmp_all  # and the page cache warm
: >cmp.times
: >cat.times
: >one.times
: >all.times
for _ in $(seq "$rounds"); do
    seconds cmp_all >>cmp.times
    seconds cat_all >>cat.times
    seconds corrige_one >>one.times
    seconds corrige_all >>all.times
done
echo
echo "== $copies correct copies of $bytes bytes ($records records), min / median / max of $rounds interleaved rounds, in seconds"
echo "| | time | median / cmp's |"
echo "|---|---|---|"
cmp_median=$(spread <cmp.times | awk '{print $3}')
for row in "cmp, one copy after another:cmp" "cat, the copies read once (the floor):cat" "corrige -j 1:one" "corrige, $(nproc) processors:all"; do
    label=${row%:*}
    times=$(spread <"${row##*:}.times")
    median=$(awk '{print $3}' <<<"$times")
    echo "| $label | $times | $(awk -v a="$median" -v b="$cmp_median" 'BEGIN { printf "%.2f", a / b }') |"
done

# Wrong copies, each made from the right one as a student's program would
# have written it.
sed 's/$/\r/' expected.txt >crlf.txt
{ echo 'Decrypting Etape4.bin'; cat expected.txt; } >heading.txt
head -c $((bytes / 2)) expected.txt >truncated.txt
middle=$(($(wc -l <expected.txt) / 2))
sed "${middle}s/resultat = [0-9]*/resultat = 1/" expected.txt >one-wrong-line.txt
echo
echo "== one wrong copy: first difference and diagnosis, min / median / max of $rounds runs, in seconds"
echo "| copy | mistake named | time |"
echo "|---|---|---|"
for copy in crlf heading truncated one-wrong-line; do
    named=$("$bin/corrige" "${key[@]}" --csv named.csv "$copy.txt" >/dev/null || true; tail -n 1 named.csv | tr -d '\r' | awk -F, '{print $NF}')
    : >wrong.times
    for _ in $(seq "$rounds"); do seconds "$bin/corrige" "${key[@]}" "$copy.txt" >>wrong.times || true; done
    echo "| $copy | ${named:-(none)} | $(spread <wrong.times) |"
done

# A student's program run in the sandbox: corrige --run on the exercise and
# its battery (5 runs, and the probe of the sandbox before them), beside
# bubblewrap's own start of /bin/true as the same user (nobody, when root
# runs corrige), the floor of any run.
if command -v bwrap >/dev/null && command -v cc >/dev/null; then
    # The shipped exercise: what a run costs beside bubblewrap, not what the
    # program's own work does.
    mkdir run && cp "$root/example/Etape4.bin" run/
    cc -O2 -DSTUDENT_CORRECT -o run/student "$root/tests/students/decrypter.c"
    as_runner=()
    ((EUID == 0)) && as_runner=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    bare_bwrap() {
        "${as_runner[@]}" bwrap --unshare-all --die-with-parent --ro-bind /usr /usr --ro-bind-try /lib /lib \
            --ro-bind-try /lib64 /lib64 --ro-bind-try /bin /bin --proc /proc --dev /dev /bin/true
    }
    run_all() { (cd run && "$bin/corrige" -n 7342553 -d 40973 -e 3715013 --seed 1 --run ./student); }
    run_all | tail -n 1
    : >runs.times
    : >bwrap.times
    for _ in $(seq $((rounds * 4))); do
        seconds run_all >>runs.times
        seconds bare_bwrap >>bwrap.times
    done
    ms() { sort -g | awk '{v[NR]=$1 * 1000} END {m=(NR%2)?v[(NR+1)/2]:(v[NR/2]+v[NR/2+1])/2; printf "%.1f %.1f %.1f\n", v[1], m, v[NR]}'; }
    read -r b_min b_med b_max < <(ms <bwrap.times)
    read -r r_min r_med r_max < <(ms <runs.times)
    echo
    echo "== corrige --run, min / median / max of $((rounds * 4)) interleaved rounds, in milliseconds"
    echo "| | time | median / bwrap's |"
    echo "|---|---|---|"
    echo "| bwrap starting /bin/true (the floor) | $b_min / $b_med / $b_max | 1.00 |"
    echo "| corrige --run: 5 runs and the probe | $r_min / $r_med / $r_max | |"
    awk -v r="$r_med" -v b="$b_med" 'BEGIN { printf "| one run, with corrige'"'"'s start and probe shared out | %.1f | %.2f |\n", r / 6, r / 6 / b }'
fi

# A class's programs: 24 students, one in four of whom hands in a program
# that loops past the time limit of 1 s, run by corrige --class -j 1 and -j 8;
# the wall time of each, and the speed-up.
if command -v bwrap >/dev/null && command -v cc >/dev/null; then
    mkdir class && cd class
    printf 'Bravo, vous avez déchiffré le message !\n' >texte
    "$bin/cle" --class 24 --seed bench -o classe texte
    mkdir programmes
    cc -O2 -DREADS_SETTINGS -o reads_settings "$root/tests/students/decrypter.c"
    cc -O2 -DENDLESS_LOOP -o loops "$root/tests/students/hostile.c"
    for i in $(seq -w 1 24); do
        if ((10#$i % 4 == 0)); then cp loops "programmes/$i"; else cp reads_settings "programmes/$i"; fi
    done
    class_run() { "$bin/corrige" --class classe --with-settings --time-limit 1 --seed 1 -j "$1" --run programmes; }
    class_run 8 | tail -n 1 || true
    : >j1.times
    : >j8.times
    for _ in $(seq "$rounds"); do
        seconds class_run 1 >>j1.times || true
        seconds class_run 8 >>j8.times || true
    done
    j1=$(spread <j1.times)
    j8=$(spread <j8.times)
    echo
    echo "== corrige --class --run, 24 students, 6 of them past the time limit of 1 s, min / median / max of $rounds interleaved rounds, in seconds"
    echo "| | time | median / -j 8's |"
    echo "|---|---|---|"
    m1=$(awk '{print $3}' <<<"$j1")
    m8=$(awk '{print $3}' <<<"$j8")
    echo "| -j 1 | $j1 | $(awk -v a="$m1" -v b="$m8" 'BEGIN { printf "%.2f", a / b }') |"
    echo "| -j 8 | $j8 | 1.00 |"
    cd ..
fi
