#!/usr/bin/env bash
# bash tests/scripts/worksheet_print_test.sh ETAPE3 EXAMPLE-FOLDER: prints the
# worksheet of the exercise's first record with Chromium, as a teacher
# prints it from the browser, and checks that it comes out on two A4 pages,
# the sheet and its answers, in each language.
# Exits 77 (skipped) when Chromium is not installed.
set -uo pipefail
etape3=$1
example=$2
browser=$(command -v chromium || command -v chromium-browser || true)
[[ -n $browser ]] || { echo "Chromium is not installed"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
for language in C.UTF-8 fr_FR.UTF-8; do
    sheet="$work/fiche-$language.html"
    LC_ALL=$language "$etape3" -c "$example/etape3.conf" --worksheet "$example/Etape4.bin" >"$sheet" ||
        { echo "FAIL $language: etape3 --worksheet failed"; failures=$((failures + 1)); continue; }
    pdf="$work/fiche-$language.pdf"
    timeout 120 "$browser" --headless --no-sandbox --disable-gpu --no-first-run \
        --user-data-dir="$work/profile" --no-pdf-header-footer --print-to-pdf="$pdf" \
        "file://$sheet" >/dev/null 2>&1
    [[ -s $pdf ]] || { echo "FAIL $language: Chromium printed nothing"; failures=$((failures + 1)); continue; }
    pages=$(grep -a -c -E '/Type ?/Page([^s]|$)' "$pdf")
    # A4 is 210 mm x 297 mm: 595 x 842 points.
    boxes=$(grep -a -o -E '/MediaBox ?\[[^]]*\]' "$pdf" | sort -u)
    if [[ $pages != 2 ]]; then
        echo "FAIL $language: $pages pages, where the sheet and its answers take 2"
        failures=$((failures + 1))
    fi
    if ! [[ $boxes =~ ^/MediaBox\ ?\[0\ 0\ 59[45][.0-9]*\ 84[12][.0-9]*\]$ ]]; then
        echo "FAIL $language: pages of $boxes, not A4"
        failures=$((failures + 1))
    fi
done
[[ $failures == 0 ]] && echo "the worksheet prints on two A4 pages in each language"
exit $((failures != 0))
