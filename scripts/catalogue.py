#!/usr/bin/env python3
"""The translators' catalogue and the program's copy of it.

  python3 scripts/catalogue.py extract    po/etape3.pot from the sources (xgettext)
  python3 scripts/catalogue.py generate   src/cli/generated/catalogue_fr.cpp from po/fr.po
  python3 scripts/catalogue.py check      fails when either is out of date, or when
                                          po/fr.po leaves a message untranslated or fuzzy

The English texts in the sources are the message ids: xgettext finds them
in tr("...") and translatable("..."), and in the web page's scripts in
tr("...") and trPlural("...", "...", count). The programs carry the French
catalogue compiled in, so that they need no .mo file, no libintl and no
generated locale: the same on Linux, in the static builds and on Windows.
"""
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
POT = os.path.join(ROOT, "po", "etape3.pot")
PO = os.path.join(ROOT, "po", "fr.po")
GENERATED = os.path.join(ROOT, "src", "cli", "generated", "catalogue_fr.cpp")

def sources(endings=(".cpp", ".hpp")):
    files = []
    for top in ("src",):
        for directory, _, names in os.walk(os.path.join(ROOT, top)):
            files += [os.path.relpath(os.path.join(directory, n), ROOT)
                      for n in names if n.endswith(endings)]
    return sorted(files)


def extracted():
    """The catalogue template that the sources give, without its date."""
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "etape3.pot")
        # Quiet unless it fails: it warns of the bug address, which has no use here.
        subprocess.run(
            ["xgettext", "--language=C++", "--from-code=UTF-8", "--keyword=tr",
             "--keyword=translatable", "--keyword=tr_plural:1,2",
             "--keyword=tr_plural_in:1c,2,3", "--keyword=tr_in:1c,2",
             "--add-comments=TRANSLATORS:", "--sort-output",
             "--add-location=file", "--package-name=etape3",
             "--copyright-holder=the etape3 developers", "--msgid-bugs-address=", "-o",
             out] + sources(),
            cwd=ROOT, check=True, stderr=subprocess.DEVNULL)
        # The page's own words, joined to the programs'.
        subprocess.run(
            ["xgettext", "--language=JavaScript", "--from-code=UTF-8", "--keyword=tr",
             "--keyword=trPlural:1,2", "--add-comments=TRANSLATORS:", "--sort-output",
             "--add-location=file", "--join-existing", "--package-name=etape3",
             "--copyright-holder=the etape3 developers", "--msgid-bugs-address=", "-o",
             out] + sources((".js",)),
            cwd=ROOT, check=True, stderr=subprocess.DEVNULL)
        with open(out, encoding="utf-8") as f:
            text = f.read()
    return undated(text)


def undated(text):
    return re.sub(r'"POT-Creation-Date: [^"]*"\n', '"POT-Creation-Date: \\\\n"\n', text)


def unquote(s):
    out, i = [], 0
    escapes = {"n": "\n", "t": "\t", '"': '"', "\\": "\\"}
    while i < len(s):
        if s[i] == "\\" and i + 1 < len(s):
            out.append(escapes.get(s[i + 1], s[i + 1]))
            i += 2
        else:
            out.append(s[i])
            i += 1
    return "".join(out)


def entries(path):
    """(msgid, msgstr, fuzzy) for every live entry of a .po file, header aside.
    For a text with a count, msgstr is its singular form; plurals() has both."""
    return [(m, s[0], f) for m, s, f in entries_with_plurals(path)]


def plurals(path):
    """{msgid: (singular, plural)} for the entries with a count."""
    return {m: s for m, s, _ in entries_with_plurals(path) if len(s) == 2}


def entries_with_plurals(path):
    """(msgid, (msgstr,) or (msgstr[0], msgstr[1]), fuzzy) for every live entry."""
    found, current, field, fuzzy, context = [], None, None, False, None

    def finish():
        if current is not None and current["msgid"] != "":
            forms = current.get("forms")
            found.append((current["prefix"] + current["msgid"],
                          tuple(forms[i] for i in sorted(forms)) if forms else (current["msgstr"],),
                          current["fuzzy"]))

    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("#,") and "fuzzy" in line:
                fuzzy = True
            elif line.startswith("msgctxt "):
                finish()
                current = None
                context = unquote(line[9:-1])
            elif line.startswith("msgid "):
                if current is not None:
                    finish()
                # A text with a context is keyed as gettext keys it: the
                # context, the byte 4, then the text.
                prefix = context + "\x04" if context is not None else ""
                current = {"msgid": unquote(line[7:-1]), "prefix": prefix, "msgstr": "",
                           "fuzzy": fuzzy}
                field, fuzzy, context = "msgid", False, None
            elif line.startswith("msgid_plural "):
                current["msgid_plural"] = unquote(line[14:-1])
                field = "msgid_plural"
            elif line.startswith("msgstr["):
                index = int(line[7:line.index("]")])
                current.setdefault("forms", {})[index] = unquote(line[line.index('"') + 1:-1])
                field = ("forms", index)
            elif line.startswith("msgstr "):
                current["msgstr"] = unquote(line[8:-1])
                field = "msgstr"
            elif line.startswith('"') and current is not None:
                if isinstance(field, tuple):
                    current["forms"][field[1]] += unquote(line[1:-1])
                else:
                    current[field] += unquote(line[1:-1])
    finish()
    return found


def c_string(text):
    out = []
    for ch in text.encode("utf-8"):
        c = chr(ch)
        if c == "\\":
            out.append("\\\\")
        elif c == '"':
            out.append('\\"')
        elif c == "\n":
            out.append("\\n")
        elif 0x20 <= ch < 0x7F:
            out.append(c)
        else:
            out.append("\\x%02X" % ch)
    literal = "".join(out)
    # A hex escape would swallow a hex digit after it.
    return '"' + re.sub(r'(\\x[0-9A-F]{2})(?=[0-9A-Fa-f])', r'\1" "', literal) + '"'


def generated():
    forms = plurals(PO)
    translated = sorted((m, s) for m, s, fuzzy in entries(PO) if s and not fuzzy)
    # Sorted by the bytes of the English text, as std::string_view compares.
    translated.sort(key=lambda e: e[0].encode("utf-8"))
    lines = [
        "// Generated by scripts/catalogue.py from po/fr.po: do not edit.",
        "// clang-format off",
        '#include "catalogue.hpp"',
        "",
        "namespace etape3 {",
        "",
        "namespace {",
        "",
    ]
    lines.append("constexpr translation french[] = {")
    for msgid, msgstr in translated:
        if msgid in forms:
            lines.append("    {%s,\n     %s,\n     %s}," % (c_string(msgid), c_string(forms[msgid][0]),
                                                       c_string(forms[msgid][1])))
        else:
            lines.append("    {%s,\n     %s}," % (c_string(msgid), c_string(msgstr)))
    lines.append("};")
    lines += [
        "",
        "constexpr std::size_t french_bytes = [] {",
        "    std::size_t bytes = 0;",
        "    for (const translation& t : french) bytes += t.translated.size() + t.translated_plural.size();",
        "    return bytes;",
        "}();",
        "",
        "}  // namespace",
        "",
        "std::span<const translation> french_catalogue(text_encoding encoding) {",
        "    if (encoding == text_encoding::utf8) return french;",
        "    // Folded at the first call, into room of their own.",
        "    static translation folded[std::size(french)];",
        "    static char text[french_bytes * folding_growth_max];",
        "    static const bool made = (fold_catalogue(french, encoding, folded, text), true);",
        "    (void)made;",
        "    return folded;",
        "}",
        "",
        "}  // namespace etape3",
        "",
    ]
    return "\n".join(lines)


def write(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def read(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def check():
    problems = []
    if undated(read(POT)) != extracted():
        problems.append("po/etape3.pot does not match the sources: run "
                        "python3 scripts/catalogue.py extract, then translate what is new")
    known = {m: (s, fuzzy) for m, s, fuzzy in entries(PO)}
    for msgid, _, _ in entries(POT):
        if msgid not in known:
            problems.append("po/fr.po lacks %r" % msgid[:70])
        elif not known[msgid][0]:
            problems.append("po/fr.po leaves %r untranslated" % msgid[:70])
        elif known[msgid][1]:
            problems.append("po/fr.po marks %r fuzzy" % msgid[:70])
    for msgid, msgstr, _ in entries(PO):
        for placeholder in set(re.findall(r"\{[0-9a-z_]+\}", msgid)):
            if msgstr and placeholder not in msgstr:
                problems.append("po/fr.po drops %s from %r" % (placeholder, msgid[:70]))
    if read(GENERATED) != generated():
        problems.append("src/cli/generated/catalogue_fr.cpp is not po/fr.po's: run "
                        "python3 scripts/catalogue.py generate")
    for p in problems:
        print("catalogue: " + p, file=sys.stderr)
    return 1 if problems else 0


def main():
    what = sys.argv[1] if len(sys.argv) > 1 else "check"
    if what == "extract":
        write(POT, extracted())
    elif what == "generate":
        write(GENERATED, generated())
    elif what == "check":
        return check()
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
