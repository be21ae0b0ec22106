#!/usr/bin/env bash
# The Windows programs started from bash under Wine, as a Linux user starts
# them: bash, not cmd.exe, makes the redirections, and the Unix side (umask,
# ulimit, closed descriptors) is Linux's.
#
#   bash tests/wine_rows.sh BUILD-WIN
#
# Each row prints its name and fails the run when it goes wrong.
set -uo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failed=0

row() {  # row NAME COMMAND...: the command must succeed
    local name=$1
    shift
    if (rm -rf "$work/row" && mkdir "$work/row" && cd "$work/row" && cp "$build"/example/* . &&
        printf 'Bonjour' > texte && "$@"); then
        echo "ok: $name"
    else
        echo "FAILED: $name" >&2
        failed=1
    fi
}

etape3() { timeout 60 wine "$build/etape3.exe" "$@"; }
chiffre() { timeout 60 wine "$build/chiffre.exe" "$@"; }
cle() { timeout 60 wine "$build/cle.exe" "$@"; }

output_into_its_input_is_refused() {
    cp Etape4.bin before.bin
    etape3 >> Etape4.bin 2> err
    [[ $? == 1 ]] && grep -q 'input file is output file' err && cmp -s Etape4.bin before.bin
}
text_appended_to_itself_is_refused() {
    chiffre -n 7342553 -e 3715013 - < texte >> texte 2> err
    [[ $? == 1 ]] && [[ $(cat texte) == Bonjour ]]
}
text_replaced_by_its_own_records_is_refused() {
    chiffre -n 7342553 -e 3715013 -o texte < texte 2> err
    [[ $? == 1 ]] && [[ $(cat texte) == Bonjour ]]
}
# The students' file, meant to be handed out, takes the mode that Wine
# gives any new file, which the Windows program does not choose.
private_key_is_its_owners_alone() {
    umask 077
    cle -p 61 -q 53 -e 17 -o k.conf --students s.conf &&
        [[ $(stat -c %a k.conf) == 600 && -s s.conf ]]
}
private_key_ignores_a_lax_umask() {
    umask 000
    cle -p 61 -q 53 -e 17 -o k.conf && [[ $(stat -c %a k.conf) == 600 ]]
}
closed_standard_input_gives_no_warning() {
    etape3 -q <&- > out 2> err
    [[ $? == 0 && ! -s err ]]
}
file_size_limit_is_an_error_not_a_signal() {
    (ulimit -f 10; etape3 > big 2> err; [[ $? == 1 ]]) &&
        [[ $(cat err) == 'etape3: standard output: File too large' ]]
}
read_only_output_is_refused() {
    printf old > ro.bin && chmod 444 ro.bin
    chiffre -n 7342553 -e 3715013 -o ro.bin texte 2> err
    [[ $? == 1 && $(cat ro.bin) == old && $(stat -c %a ro.bin) == 444 ]] &&
        grep -q 'ro.bin: Permission denied' err
}
replaced_output_leaves_no_temporary_file() {
    printf old > out.bin
    chiffre -n 7342553 -e 3715013 -o out.bin texte &&
        [[ $(wc -c < out.bin) == 56 && -z $(ls -A | grep '^\.') ]]
}

row "etape3.exe >> Etape4.bin is refused" output_into_its_input_is_refused
row "chiffre.exe - < t >> t is refused" text_appended_to_itself_is_refused
row "chiffre.exe -o t < t is refused" text_replaced_by_its_own_records_is_refused
row "cle.exe -o under umask 077 makes the key a file of mode 0600" private_key_is_its_owners_alone
row "cle.exe -o under umask 000 makes a file of mode 0600" private_key_ignores_a_lax_umask
row "etape3.exe <&- warns of nothing" closed_standard_input_gives_no_warning
row "ulimit -f 10; etape3.exe > f is File too large, status 1" file_size_limit_is_an_error_not_a_signal
row "chiffre.exe -o a read-only file is refused" read_only_output_is_refused
row "chiffre.exe -o replacing a file leaves no temporary file" replaced_output_leaves_no_temporary_file
exit $failed
