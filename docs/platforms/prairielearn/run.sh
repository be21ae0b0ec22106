#!/usr/bin/env bash
# PrairieLearn: the entrypoint of an externally graded question, in the
# course's serverFilesCourse/corrige/ with Etape4.bin, etape3.conf and
# bareme.conf; its image has etape3, bubblewrap and gcc installed.
set -uo pipefail
root=${GRADE:-/grade}  # where PrairieLearn lays out its folders
results=$root/results/results.json
mkdir -p "$root/results"
cd "$root/serverFilesCourse/corrige" || exit 1
program=$(find "$root/student" -maxdepth 1 -type f \( -name '*.c' -o -name '*.py' \) | sort | head -n 1)
if [[ -z $program ]]; then
    printf '{"gradable": false, "message": "%s"}\n' "No decrypter in the submission: hand in a .c or .py file." >"$results"
    exit 0
fi
run=("$program")
[[ $program == *.py ]] && run=(python3 "$program")
corrige -c etape3.conf -i Etape4.bin --scale bareme.conf --hide-expected \
    --results-json "$results" --results-for prairielearn --run "${run[@]}"
status=$?
((status == 1)) && exit 0
exit "$status"
