#!/usr/bin/env bash
# bash tests/completion_test.sh COMPLETION-SCRIPT: loads the script with the
# bash-completion package and checks what a table of command lines offers.
# Exits 77 (skipped) when bash-completion is not installed.
set -uo pipefail
script=$1
framework=/usr/share/bash-completion/bash_completion
[[ -r $framework ]] || { echo "bash-completion is not installed: $framework"; exit 77; }
# shellcheck source=/dev/null
source "$framework"
# shellcheck source=/dev/null
source "$script"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/with/dossier" "$work/without" "$work/dash"
touch "$work/with/cle.conf" "$work/with/eleves.conf" "$work/with/Etape4.bin" "$work/with/texte"
touch "$work/without/Etape4.bin" "$work/without/k.txt" "$work/dash/-moins.bin"

failures=0
# offers ROW FOLDER LINE EXPECTED...: completing LINE (the cursor at its end)
# in FOLDER offers exactly EXPECTED, in any order.
offers() {
    local row=$1 folder=$2 line=$3
    shift 3
    local expected got
    expected=$(printf '%s\n' "$@" | sort)
    got=$(
        cd "$work/$folder" || exit 1
        read -r -a COMP_WORDS <<<"$line"
        [[ $line == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMP_LINE=$line
        COMP_POINT=${#line}
        COMPREPLY=()
        "$(complete -p "${COMP_WORDS[0]}" | sed -n 's/.*-F \([^ ]*\) .*/\1/p')" \
            "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort
    )
    if [[ $got != "$expected" ]]; then
        printf 'row "%s": completing "%s" offers\n%s\ninstead of\n%s\n\n' "$row" "$line" "$got" "$expected"
        failures=$((failures + 1))
    fi
}

offers "a long option from its start" with "etape3 --qu" --quiet
offers "the option that explains" with "etape3 --ex" --explain
offers "the lesson" with "etape3 --le" --lesson
offers "the worksheet" with "etape3 --wo" --worksheet
offers "every option of chiffre" with "chiffre -" -n -e -c --config -o -h --help --version --
offers "settings files first after -c" with "etape3 -c " cle.conf eleves.conf dossier
offers "settings files after --config=" with "chiffre --config=" cle.conf eleves.conf dossier
offers "every file after -c where no .conf is" without "etape3 -c " Etape4.bin k.txt
offers "files for the ciphertext" with "etape3 " cle.conf eleves.conf Etape4.bin texte dossier
offers "files, not options, after the end of the options" dash "etape3 -- -" -moins.bin
offers "nothing for a number" with "etape3 -n " 
offers "files for chiffre's output" without "chiffre -o " Etape4.bin k.txt
offers "a long option of cle" with "cle --b" --bits
offers "the limits of corrige" with "corrige --time" --time-limit
offers "the sandbox option of corrige" with "corrige --no" --no-sandbox
offers "nothing for the seed of corrige" with "corrige --seed "
offers "files for the CSV file of corrige" with "corrige --csv " cle.conf eleves.conf Etape4.bin texte dossier
offers "the lambda option" with "cle --la" --lambda
offers "the options of a class" with "cle --t" --texts --traps
offers "the instructions of a class" with "cle --in" --instructions
offers "files for the instructions of a class" with "cle --instructions " cle.conf eleves.conf Etape4.bin texte dossier
offers "nothing for the size of a class" with "cle --class "
offers "folders for the class of corrige" with "corrige --class " dossier
offers "the files for the school's tools" with "corrige --res" --results-json --results-for
offers "the platforms of the results" with "corrige --results-for " gradescope prairielearn
offers "settings files first for the scale" with "corrige --scale " cle.conf eleves.conf dossier
offers "folders for the feedback" with "corrige --feedback " dossier
offers "the comparison of sources" with "corrige --si" --similar
offers "files for the skeleton of the sources" with "corrige --base " cle.conf eleves.conf Etape4.bin texte dossier
offers "files for the grades" with "corrige --grades " cle.conf eleves.conf Etape4.bin texte dossier
offers "files for the students' key" without "cle --students " Etape4.bin k.txt
offers "nothing for a prime" with "cle -p " 
offers "the attacks of casse" with "casse --f" --factor --frequencies
offers "the languages of casse" with "casse --frequencies --language " fr en
offers "files for the settings that casse finds" without "casse --factor -o " Etape4.bin k.txt

if ((failures)); then
    echo "$failures rows failed"
    exit 1
fi
echo "every completion row passed"
