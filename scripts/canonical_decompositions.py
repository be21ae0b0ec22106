#!/usr/bin/env python3
"""Writes src/core/generated/canonical_decompositions.hpp: each code point's full
canonical decomposition (é is e and U+0301), and the canonical combining
class of the marks, by ranges. With them, two names are the same text when
their decompositions, marks put in canonical order, are the same: the test
of Unicode's canonical equivalence, the same as comparing their NFC forms,
which is why macOS's NFD names and everyone else's NFC ones match. Hangul
syllables decompose by Unicode's formula, not by the table. Run it again
when Python's Unicode version moves on.

Why a generated table: a decomposition is Unicode's data for that code
point, and no rule gives it; the C library has no normalisation, and the
programs must say the same everywhere. About 2,000 decompositions and 400
ranges of classes, searched by halves."""
import sys
import unicodedata

HANGUL_FIRST, HANGUL_LAST = 0xAC00, 0xD7A3


def full(c):
    """The full canonical decomposition of c, or None when it has none."""
    if HANGUL_FIRST <= c <= HANGUL_LAST:
        return None
    d = unicodedata.decomposition(chr(c))
    if not d or d.startswith("<"):
        return None
    parts = []
    for p in d.split():
        inner = full(int(p, 16))
        parts += inner if inner else [int(p, 16)]
    return parts


def main():
    decompositions = []
    for c in range(0x110000):
        if 0xD800 <= c <= 0xDFFF:
            continue
        parts = full(c)
        if parts:
            decompositions.append((c, parts))
    longest = max(len(p) for _, p in decompositions)
    classes = []
    for c in range(0x110000):
        k = unicodedata.combining(chr(c)) if not 0xD800 <= c <= 0xDFFF else 0
        if k == 0:
            continue
        if classes and classes[-1][1] == c - 1 and classes[-1][2] == k:
            classes[-1][1] = c
        else:
            classes.append([c, c, k])
    lines = [
        "// Made by scripts/canonical_decompositions.py from Unicode "
        + unicodedata.unidata_version + "; do not edit.",
        "// Each code point's full canonical decomposition, and the canonical",
        "// combining classes of the marks; Hangul syllables are not in it.",
        "#pragma once",
        "",
        "namespace etape3::detail {",
        "",
        "// The rows as the script writes them.",
        "// clang-format off",
        "inline constexpr int decomposition_max = %d;" % longest,
        "",
        "struct canonical_decomposition {",
        "    char32_t code_point;",
        "    char32_t parts[decomposition_max];  // 0 after the last",
        "};",
        "",
        "inline constexpr canonical_decomposition canonical_decompositions[] = {",
    ]
    row = []
    for c, parts in decompositions:
        padded = parts + [0] * (longest - len(parts))
        row.append("{0x%X, {%s}}," % (c, ", ".join("0x%X" % p for p in padded)))
        if len(row) == 2:
            lines.append("    " + " ".join(row))
            row = []
    if row:
        lines.append("    " + " ".join(row))
    lines += [
        "};",
        "",
        "struct combining_class_range {",
        "    char32_t first, last;",
        "    unsigned char value;",
        "};",
        "",
        "inline constexpr combining_class_range combining_classes[] = {",
    ]
    row = []
    for first, last, k in classes:
        row.append("{0x%X, 0x%X, %d}," % (first, last, k))
        if len(row) == 4:
            lines.append("    " + " ".join(row))
            row = []
    if row:
        lines.append("    " + " ".join(row))
    lines += ["};", "// clang-format on", "", "}  // namespace etape3::detail", ""]
    sys.stdout.write("\n".join(lines))


main()
