#!/usr/bin/env python3
"""Writes src/core/generated/visible_characters.hpp: the ranges of code points from U+00A0
on that show as themselves in a message. A character is visible when it is
a letter, mark, number, punctuation or symbol, and not one of Unicode's
default-ignorable code points (invisible by definition: variation
selectors, fillers, joiners). Spaces other than U+0020, format and control
characters, separators, private-use, surrogate and unassigned code points
are not. Run it again when Python's Unicode version moves on.

Why a generated table: a character's category is Unicode's data for that
code point, and no shorter rule gives it. A rule by blocks or by ranges of
scripts, the other candidate, lets through the unassigned code points and
the invisible ones scattered inside them, which are what a message must
never show as themselves; the C library's iswprint() depends on the
locale and its Unicode version, and the programs must say the same
everywhere. The table is about 700 ranges, searched by halves."""
import sys
import unicodedata

DEFAULT_IGNORABLE = [
    (0x00AD, 0x00AD), (0x034F, 0x034F), (0x061C, 0x061C), (0x115F, 0x1160),
    (0x17B4, 0x17B5), (0x180B, 0x180F), (0x200B, 0x200F), (0x202A, 0x202E),
    (0x2060, 0x206F), (0x3164, 0x3164), (0xFE00, 0xFE0F), (0xFEFF, 0xFEFF),
    (0xFFA0, 0xFFA0), (0xFFF0, 0xFFF8), (0x1BCA0, 0x1BCA3), (0x1D173, 0x1D17A),
    (0xE0000, 0xE0FFF),
]


def visible(c):
    if any(low <= c <= high for low, high in DEFAULT_IGNORABLE):
        return False
    return unicodedata.category(chr(c))[0] in "LMNPS"


def ranges():
    start = None
    for c in range(0xA0, 0x110001):
        shown = c <= 0x10FFFF and visible(c)
        if shown and start is None:
            start = c
        elif not shown and start is not None:
            yield start, c - 1
            start = None


def main():
    lines = [
        "// Made by scripts/visible_characters.py from Unicode "
        + unicodedata.unidata_version + "; do not edit.",
        "// The code points from U+00A0 on that show as themselves: letters, marks,",
        "// numbers, punctuation and symbols that are not default-ignorable.",
        "#pragma once",
        "",
        "namespace etape3::detail {",
        "",
        "struct code_point_range {",
        "    char32_t first, last;",
        "};",
        "",
        "inline constexpr code_point_range visible_ranges[] = {",
    ]
    row = []
    for first, last in ranges():
        row.append("{0x%X, 0x%X}," % (first, last))
        if len(row) == 4:
            lines.append("    " + " ".join(row))
            row = []
    if row:
        lines.append("    " + " ".join(row))
    lines += ["};", "", "}  // namespace etape3::detail", ""]
    sys.stdout.write("\n".join(lines))


main()
