#!/usr/bin/env python3
"""Counts the pairs of bytes of running text in French and in English, for
casse's frequency attack, and writes them as src/core/generated/language_statistics.cpp.

The texts are the manual pages of dpkg and dpkg-dev as Debian 12 ships them,
in French (/usr/share/man/fr) and in English: the same pages in both
languages, under the GNU General Public License, version 2 or later (see
/usr/share/doc/dpkg/copyright). Only counts of byte pairs are kept, no text.

Run from the top of the tree, on a machine with those packages and man-db:
    python3 scripts/language_statistics.py
"""

import collections
import os
import re
import subprocess
import sys

PACKAGES = ["dpkg", "dpkg-dev"]
OUTPUT = "src/core/generated/language_statistics.cpp"


def pages(language_folder):
    listed = subprocess.run(["dpkg", "-L"] + PACKAGES, check=True, capture_output=True,
                            text=True).stdout.split("\n")
    prefix = "/usr/share/man/" + (language_folder + "/" if language_folder else "")
    found = []
    for path in listed:
        if not path.endswith(".gz") or not path.startswith(prefix):
            continue
        rest = path[len(prefix):]
        if re.fullmatch(r"man[1-8]/[^/]+\.gz", rest) and not os.path.islink(path):
            found.append(path)
    return sorted(found)


def rendered(path):
    env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", MANWIDTH="10000")
    text = subprocess.run(["man", "-l", path], check=True, capture_output=True, env=env).stdout
    text = subprocess.run(["col", "-b"], input=text, check=True, capture_output=True).stdout
    return text.decode("utf-8")


WORD = re.compile(r"[^\W\d_]+(?:'[^\W\d_]+)?")


def prose(text):
    """The lines of sentences, with their spaces made single, and a blank
    line where a paragraph ends: option lists, commands and headings are
    left out."""
    kept = []
    blank = False
    for line in text.split("\n"):
        line = " ".join(line.split())
        if not line:
            blank = True
            continue
        words = line.split(" ")
        letters = WORD.findall(line)
        if len(words) < 6 or len(letters) < 0.8 * len(words):
            continue
        if not line[0].isupper() or line[-1] not in ".:;!?)":
            continue
        if kept and blank:
            kept.append("")
        kept.append(line)
        blank = False
    return "\n".join(kept) + "\n"


def pair_counts(language_folder):
    counts = collections.Counter()
    size = 0
    for path in pages(language_folder):
        data = prose(rendered(path)).encode("utf-8")
        size += len(data)
        counts.update(zip(data, data[1:]))
    return counts, size


def table(name, counts):
    rows = ["{%d, %d, %d}," % (a, b, c) for (a, b), c in sorted(counts.items())]
    lines = []
    line = ""
    for row in rows:
        if len(line) + len(row) + 1 > 96:
            lines.append(line)
            line = ""
        line += (" " if line else "") + row
    lines.append(line)
    body = "\n".join("    " + l for l in lines)
    return "const byte_pair_count %s[] = {\n%s\n};\n" % (name, body)


def main():
    french, french_size = pair_counts("fr")
    english, english_size = pair_counts("")
    if not french or not english:
        sys.exit("no manual pages of %s found" % " and ".join(PACKAGES))
    with open(OUTPUT, "w", encoding="utf-8") as out:
        out.write("// Made by scripts/language_statistics.py: do not edit.\n"
                  "// How often each pair of bytes follows in running text: %d bytes of\n"
                  "// French and %d of English, the sentences of the manual pages of dpkg\n"
                  "// and dpkg-dev in Debian 12, under the GNU GPL, version 2 or later.\n"
                  % (french_size, english_size))
        out.write('#include "language_statistics.hpp"\n\nnamespace etape3 {\nnamespace {\n\n')
        out.write("// clang-format off\n")
        out.write(table("french", french))
        out.write(table("english", english))
        out.write("// clang-format on\n\n}  // namespace\n\n")
        out.write("std::span<const byte_pair_count> byte_pairs(text_language language) {\n"
                  "    if (language == text_language::french) return french;\n"
                  "    return english;\n}\n\n}  // namespace etape3\n")


if __name__ == "__main__":
    main()
