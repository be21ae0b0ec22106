"""Students' decrypters for corrige --similar, written for the tests: each
drawn from a seed as one student of many would write it (their own
names, loop, bit test, reading, printing, layout and comments), and the
disguises that a student who copies puts a copy through.

    solutions(language, count, seed)  -> [Solution]
    DISGUISES                          -> {name: function(Solution, random) -> text}
"""
import random
import re

NAMES = [
    {"n": "n", "d": "d", "c": "c", "r": "resultat", "b": "nb", "m": "m", "f": "f", "fn": "calculmodulo"},
    {"n": "mod", "d": "exp", "c": "chiffre", "r": "acc", "b": "base", "m": "octet", "f": "fichier", "fn": "puissance"},
    {"n": "N", "d": "D", "c": "x", "r": "res", "b": "b", "m": "car", "f": "in", "fn": "expmod"},
    {"n": "modulo", "d": "exposant", "c": "valeur", "r": "sortie", "b": "p", "m": "lettre", "f": "entree", "fn": "dechiffre"},
    {"n": "nn", "d": "dd", "c": "cc", "r": "rr", "b": "bb", "m": "mm", "f": "ff", "fn": "mod_pow"},
    {"n": "module", "d": "cle", "c": "code", "r": "total", "b": "carre", "m": "clair", "f": "src", "fn": "rsa"},
    {"n": "k_n", "d": "k_d", "c": "record", "r": "result", "b": "square", "m": "byte", "f": "file", "fn": "decrypt"},
]

KEY = {"n": 7342553, "d": 40973}


class Solution:
    def __init__(self, language, blocks, names, main_index):
        self.language = language
        self.blocks = blocks          # top-level blocks: functions, then the main one
        self.names = names            # the identifiers it chose
        self.main_index = main_index  # which block calls the others

    def text(self, blocks=None):
        return "\n".join(blocks if blocks is not None else self.blocks) + "\n"


def pick(rng, *choices):
    return rng.choice(choices)


# ---------------------------------------------------------------- C

def c_if(rng, cond, body, indent):
    """An if as students write it: braces or none, on one line or two."""
    i = " " * indent
    form = rng.randrange(3)
    if form == 0:
        return [f"{i}if ({cond}) {{"] + [f"{i}    {b}" for b in body] + [f"{i}}}"]
    if form == 1 and len(body) == 1:
        return [f"{i}if ({cond})", f"{i}    {body[0]}"]
    return [f"{i}if ({cond})", f"{i}{{"] + [f"{i}    {b}" for b in body] + [f"{i}}}"]


def c_solution(rng):
    v = dict(pick(rng, *NAMES))
    t = pick(rng, "long long", "int64_t", "long long int", "signed long long")
    head = ["#include <stdio.h>"]
    if rng.random() < 0.7:
        head.append("#include <stdlib.h>")
    if t == "int64_t":
        head.append(pick(rng, "#include <stdint.h>", "#include <inttypes.h>"))
    inttypes = "#include <inttypes.h>" in head
    key_const = pick(rng, "define", "static", "local", "conf", "args")
    if key_const == "define":
        head += [f"#define {v['n'].upper()}_CLE {KEY['n']}", f"#define {v['d'].upper()}_CLE {KEY['d']}"]
    elif key_const == "static":
        head += pick(rng, [f"static {t} {v['n']} = {KEY['n']}, {v['d']} = {KEY['d']};"],
                     [f"{t} {v['n']} = {KEY['n']};", f"{t} {v['d']} = {KEY['d']};"])
    bit = pick(rng, f"{v['d']} % 2 == 1", f"{v['d']} & 1", f"({v['d']} % 2) != 0", f"{v['d']} % 2",
               f"({v['d']} & 1) == 1", f"{v['d']} % 2 != 0")
    half = pick(rng, f"{v['d']} = {v['d']} / 2;", f"{v['d']} /= 2;", f"{v['d']} >>= 1;",
                f"{v['d']} = {v['d']} >> 1;")
    square = pick(rng, [f"{v['b']} = {v['b']} * {v['b']} % {v['n']};"],
                  [f"{v['b']} = ({v['b']} * {v['b']}) % {v['n']};"],
                  [f"{v['b']} *= {v['b']};", f"{v['b']} %= {v['n']};"],
                  [f"{v['b']} = ({v['b']} % {v['n']}) * ({v['b']} % {v['n']}) % {v['n']};"])
    mult = pick(rng, [f"{v['r']} = {v['r']} * {v['b']} % {v['n']};"],
                [f"{v['r']} = ({v['r']} * {v['b']}) % {v['n']};"],
                [f"{v['r']} *= {v['b']};", f"{v['r']} %= {v['n']};"],
                [f"{v['r']} = ({v['b']} * {v['r']}) % {v['n']};"])
    fmt = "%lld" if t != "int64_t" or not inttypes else pick(rng, "%lld", '%" PRId64 "')
    cast = "(long long)" if fmt == "%lld" and t == "int64_t" else ""
    trace_args = [f"{cast}{v['d']}", f"{cast}{v['b']}", f"{cast}{v['r']}"]
    out = pick(rng, "printf", "fprintf", "snprintf", "function")
    fmt_text = f'"d = {fmt}, nb = {fmt}, resultat = {fmt}\\n"'
    helpers = []
    if out == "printf":
        trace = [f"printf({fmt_text}, {', '.join(trace_args)});"]
    elif out == "fprintf":
        trace = [f"fprintf(stdout, {fmt_text}, {', '.join(trace_args)});"]
    elif out == "snprintf":
        buf = pick(rng, "ligne", "tampon", "buffer", "txt")
        trace = [f"char {buf}[{pick(rng, 64, 80, 100, 128, 256)}];",
                 f"snprintf({buf}, sizeof {buf}, {fmt_text}, {', '.join(trace_args)});",
                 pick(rng, f"fputs({buf}, stdout);", f'printf("%s", {buf});')]
    else:
        show = pick(rng, "afficher", "trace", "print_step", "montrer")
        a, b, c = pick(rng, ("a", "b", "c"), ("x", "y", "z"), ("dd", "bb", "rr"))
        helpers.append("\n".join([f"void {show}({t} {a}, {t} {b}, {t} {c}) {{",
                                  f"    printf({fmt_text}, {cast}{a}, {cast}{b}, {cast}{c});", "}"]))
        trace = [f"{show}({v['d']}, {v['b']}, {v['r']});"]
    step = c_if(rng, bit, mult, 0) + [half] + square + trace
    if rng.random() < 0.3:
        step = [f"{t} bit = {bit};"] + c_if(rng, "bit", mult, 0) + [half] + square + trace
    loop = pick(rng, "while", "for", "whilenz", "do", "forfull")
    if loop == "while":
        loop_lines = [f"while ({v['d']} > 0) {{"] + ["    " + x for x in step] + ["}"]
    elif loop == "whilenz":
        loop_lines = [f"while ({v['d']} != 0) {{"] + ["    " + x for x in step] + ["}"]
    elif loop == "for":
        loop_lines = [f"for (; {v['d']} > 0;) {{"] + ["    " + x for x in step] + ["}"]
    elif loop == "forfull":
        loop_lines = [f"for ({t} k = {v['d']}; k > 0; k = k / 2) {{"] + \
                     ["    " + re.sub(rf"\b{v['d']}\b", "k", x) for x in step if x != half] + ["}"]
    else:
        loop_lines = c_if(rng, f"{v['d']} > 0", ["do {"] + ["    " + x for x in step] +
                          [f"}} while ({v['d']} > 0);"], 0)
    inline = rng.random() < 0.25
    init = pick(rng, f"{t} {v['r']} = 1;", f"{t} {v['r']};\n    {v['r']} = 1;")
    n_expr = {"define": f"{v['n'].upper()}_CLE", "static": v["n"], "local": v["n"], "conf": v["n"],
              "args": v["n"]}[key_const]
    d_expr = {"define": f"{v['d'].upper()}_CLE", "static": v["d"], "local": v["d"], "conf": v["d"],
              "args": v["d"]}[key_const]
    fn = [f"{pick(rng, '', 'static ')}{t} {v['fn']}({t} {v['b']}, {t} {v['d']}, {t} {v['n']}) {{",
          "    " + init] + ["    " + x for x in loop_lines] + [f"    return {v['r']};", "}"]
    main = [pick(rng, "int main(void) {", "int main() {", "int main(int argc, char **argv) {",
                 "int main(int argc, char *argv[]) {")]
    if key_const == "local":
        main += pick(rng, [f"    {t} {v['n']} = {KEY['n']}, {v['d']} = {KEY['d']};"],
                     [f"    {t} {v['n']} = {KEY['n']};", f"    {t} {v['d']} = {KEY['d']};"])
    if key_const == "args":
        main = ["int main(int argc, char **argv) {",
                f"    {t} {v['n']} = {KEY['n']}, {v['d']} = {KEY['d']};",
                "    if (argc == 3) {", f"        {v['n']} = atoll(argv[1]);",
                f"        {v['d']} = atoll(argv[2]);", "    }"]
        if "#include <stdlib.h>" not in head:
            head.insert(1, "#include <stdlib.h>")
    if key_const == "conf":
        conf = pick(rng, "conf", "reglages", "cfg")
        main += [f"    {t} {v['n']} = 0, {v['d']} = 0;",
                 f'    FILE *{conf} = fopen("etape3.conf", "r");'] + \
                c_if(rng, f"{conf} != NULL", pick(
                    rng,
                    [f'fscanf({conf}, " n = %lld d = %lld", &{v["n"]}, &{v["d"]});', f"fclose({conf});"],
                    [f'fscanf({conf}, "n = %lld\\n", &{v["n"]});', f'fscanf({conf}, "d = %lld\\n", &{v["d"]});',
                     f"fclose({conf});"],
                    ["char ligne[64];", f"while (fgets(ligne, sizeof ligne, {conf})) {{",
                     f'    sscanf(ligne, "n = %lld", &{v["n"]});', f'    sscanf(ligne, "d = %lld", &{v["d"]});',
                     "}", f"fclose({conf});"]), 4)
    main.append(f'    FILE *{v["f"]} = fopen("Etape4.bin", "rb");')
    check = pick(rng, "perror", "stderr", "none", "puts")
    if check == "perror":
        main += c_if(rng, f"!{v['f']}", ['perror("Etape4.bin");', "return 1;"], 4)
    elif check == "stderr":
        main += c_if(rng, f"{v['f']} == NULL",
                     ['fprintf(stderr, "impossible d\'ouvrir Etape4.bin\\n");', "exit(EXIT_FAILURE);"], 4)
        if "#include <stdlib.h>" not in head:
            head.insert(1, "#include <stdlib.h>")
    elif check == "puts":
        main += c_if(rng, f"{v['f']} == 0", ['puts("erreur");', "return 2;"], 4)
    putc = pick(rng, f"putchar((int){v['m']});", f"fputc((int){v['m']}, stdout);",
                f'printf("%c", (char){v["m"]});', f"putchar({v['m']});",
                f"{{ char o = (char){v['m']}; fwrite(&o, 1, 1, stdout); }}")
    if inline:
        body = [f"{t} {v['b']} = {v['c']}, {v['d']}2 = {d_expr};", init.replace(v['r'], v['r'])] + \
               [re.sub(rf"\b{v['d']}\b", v['d'] + "2", x) for x in loop_lines] + [f"{t} {v['m']} = {v['r']};"]
        body = [re.sub(rf"% {v['n']}\b", f"% {n_expr}", x) for x in body]
    else:
        call = f"{v['fn']}({v['c']}, {d_expr}, {n_expr})"
        body = pick(rng, [f"{t} {v['m']} = {call};"], [f"int {v['m']} = (int){call};"],
                    [f"{t} {v['m']};", f"{v['m']} = {call};"],
                    [f"{t} {v['m']} = {call};", f"if ({v['m']} < 0 || {v['m']} > 255) continue;"])
    body.append(putc)
    if rng.random() < 0.3:
        body.append("compte++;")
        main.append(pick(rng, "    int compte = 0;", "    long compte = 0;"))
    read = pick(rng, "fread", "bytes", "fread8", "break", "helper")
    if read == "fread":
        main += [f"    {t} {v['c']};", f"    while (fread(&{v['c']}, sizeof {v['c']}, 1, {v['f']}) == 1) {{"] + \
                ["        " + x for x in body] + ["    }"]
    elif read == "fread8":
        main += [f"    {t} {v['c']};", f"    while (fread(&{v['c']}, 8, 1, {v['f']}) > 0) {{"] + \
                ["        " + x for x in body] + ["    }"]
    elif read == "break":
        main += [f"    {t} {v['c']};", "    for (;;) {",
                 f"        size_t lu = fread(&{v['c']}, sizeof({t}), 1, {v['f']});"] + \
                c_if(rng, "lu != 1", ["break;"], 8) + ["        " + x for x in body] + ["    }"]
    elif read == "helper":
        reader = pick(rng, "lire", "lire_record", "next_record")
        helpers.append("\n".join(pick(
            rng,
            [f"int {reader}(FILE *in, {t} *out) {{", "    return fread(out, sizeof *out, 1, in) == 1;", "}"],
            [f"static int {reader}(FILE *fp, {t} *valeur) {{", "    size_t n = fread(valeur, 8, 1, fp);",
             "    if (n != 1)", "        return 0;", "    return 1;", "}"],
            [f"int {reader}(FILE *f, {t} *x) {{", "    unsigned char b[8];",
             "    if (fread(b, 1, 8, f) != 8) return 0;", "    *x = 0;",
             "    for (int i = 0; i < 8; i++) *x |= (" + t + ")b[i] << (8 * i);", "    return 1;", "}"])))
        main += [f"    {t} {v['c']};", f"    while ({reader}({v['f']}, &{v['c']})) {{"] + \
                ["        " + x for x in body] + ["    }"]
    else:
        idx = pick(rng, "i", "j", "k")
        main += ["    unsigned char octets[8];", f"    while (fread(octets, 1, 8, {v['f']}) == 8) {{",
                 f"        {t} {v['c']} = 0;", f"        for (int {idx} = 7; {idx} >= 0; {idx}--) {{",
                 f"            {v['c']} = ({v['c']} << 8) | octets[{idx}];", "        }"] + \
                ["        " + x for x in body] + ["    }"]
    if any("compte" in x for x in body):
        main.append(pick(rng, '    fprintf(stderr, "%d enregistrements\\n", (int)compte);', "    (void)compte;"))
    main += [f"    fclose({v['f']});", pick(rng, "    return 0;", "    return EXIT_SUCCESS;" if "#include <stdlib.h>" in head else "    return 0;"), "}"]
    blocks = ["\n".join(head)] + helpers
    fn_block = [] if inline else ["\n".join(fn)]
    if rng.random() < 0.5:
        blocks += fn_block
    else:
        blocks = blocks[:1] + fn_block + blocks[1:]
    blocks.append("\n".join(main))
    names = [v[k] for k in ("n", "d", "c", "r", "b", "m", "f", "fn")]
    return Solution("c", blocks, names, len(blocks) - 1)


# ---------------------------------------------------------------- Python

def py_solution(rng):
    v = dict(pick(rng, *NAMES))
    for k in v:
        if v[k] in ("in", "file"):
            v[k] = v[k] + "_"
    head = [pick(rng, "import sys", "import sys\nimport struct", "from sys import stdout, stderr\nimport sys",
                 "import sys, os")]
    keys = pick(rng, "top", "main", "conf", "args")
    if keys == "top":
        head.append(pick(rng, f"{v['n'].upper()} = {KEY['n']}\n{v['d'].upper()} = {KEY['d']}",
                         f"{v['n'].upper()}, {v['d'].upper()} = {KEY['n']}, {KEY['d']}"))
    loop = pick(rng, f"while {v['d']} > 0:", f"while {v['d']}:", f"while {v['d']} != 0:",
                f"while {v['d']} >= 1:")
    bit = pick(rng, f"{v['d']} % 2 == 1", f"{v['d']} & 1", f"{v['d']} % 2", f"{v['d']} & 1 == 1",
               f"{v['d']} % 2 != 0")
    half = pick(rng, f"{v['d']} //= 2", f"{v['d']} = {v['d']} // 2", f"{v['d']} >>= 1",
                f"{v['d']} = {v['d']} >> 1")
    square = pick(rng, f"{v['b']} = {v['b']} * {v['b']} % {v['n']}", f"{v['b']} = ({v['b']} * {v['b']}) % {v['n']}",
                  f"{v['b']} = pow({v['b']}, 2, {v['n']})", f"{v['b']} = {v['b']} ** 2 % {v['n']}")
    mult = pick(rng, [f"{v['r']} = {v['r']} * {v['b']} % {v['n']}"], [f"{v['r']} = ({v['r']} * {v['b']}) % {v['n']}"],
                [f"{v['r']} *= {v['b']}", f"{v['r']} %= {v['n']}"], [f"{v['r']} = ({v['b']} * {v['r']}) % {v['n']}"])
    write = pick(rng, "fstring", "percent", "format", "print", "helper")
    helpers = []
    if write == "fstring":
        trace = [f'sys.stdout.buffer.write(f"d = {{{v["d"]}}}, nb = {{{v["b"]}}}, resultat = {{{v["r"]}}}\\n".encode())']
    elif write == "percent":
        trace = [f'sys.stdout.buffer.write(("d = %d, nb = %d, resultat = %d\\n" % ({v["d"]}, {v["b"]}, '
                 f'{v["r"]})).encode("ascii"))']
    elif write == "format":
        trace = [f'ligne = "d = {{}}, nb = {{}}, resultat = {{}}\\n".format({v["d"]}, {v["b"]}, {v["r"]})',
                 'sys.stdout.buffer.write(ligne.encode())']
    elif write == "print":
        trace = [f'sys.stdout.write("d = " + str({v["d"]}) + ", nb = " + str({v["b"]}) + ", resultat = " + '
                 f'str({v["r"]}) + "\\n")', "sys.stdout.flush()"]
    else:
        show = pick(rng, "afficher", "trace", "montrer", "etape")
        helpers.append("\n".join([f"def {show}(a, b, c):",
                                  '    sys.stdout.buffer.write(f"d = {a}, nb = {b}, resultat = {c}\\n".encode())']))
        trace = [f"{show}({v['d']}, {v['b']}, {v['r']})"]
    body = [f"if {bit}:"] + ["    " + m for m in mult] + [half, square] + trace
    if rng.random() < 0.3:
        body = [f"bit = {bit}", "if bit:"] + ["    " + m for m in mult] + [half, square] + trace
    fn = [f"def {v['fn']}({v['b']}, {v['d']}, {v['n']}):", f"    {v['r']} = 1", f"    {loop}"] + \
         ["        " + x for x in body] + [f"    return {v['r']}"]
    n_expr = v["n"].upper() if keys == "top" else v["n"]
    d_expr = v["d"].upper() if keys == "top" else v["d"]
    convert = pick(rng, f'int.from_bytes({v["c"]}_octets, "little", signed=True)',
                   f'int.from_bytes({v["c"]}_octets, byteorder="little", signed=True)',
                   f'struct.unpack("<q", {v["c"]}_octets)[0]')
    if "struct" in convert and "struct" not in "\n".join(head):
        head.append("import struct")
    out = pick(rng, f"sys.stdout.buffer.write(bytes([{v['m']}]))", f"sys.stdout.buffer.write(bytes(({v['m']},)))",
               f"sys.stdout.buffer.write({v['m']}.to_bytes(1, 'little'))")
    main_name = pick(rng, "main", "principal", "run", "dechiffrer_fichier")
    main = [f"def {main_name}():"]
    if keys == "main":
        main.append(f"    {v['n']}, {v['d']} = {KEY['n']}, {KEY['d']}")
    elif keys == "args":
        main += [f"    {v['n']}, {v['d']} = {KEY['n']}, {KEY['d']}", "    if len(sys.argv) == 3:",
                 f"        {v['n']}, {v['d']} = int(sys.argv[1]), int(sys.argv[2])"]
    elif keys == "conf":
        conf = pick(rng, "reglages", "cfg", "valeurs")
        form = rng.randrange(3)
        if form == 0:
            main += [f"    {conf} = {{}}", '    with open("etape3.conf") as conf:', "        for ligne in conf:",
                     '            if "=" in ligne and not ligne.startswith("#"):',
                     '                nom, valeur = ligne.split("=")', f"                {conf}[nom.strip()] = int(valeur)",
                     f'    {v["n"]}, {v["d"]} = {conf}["n"], {conf}["d"]']
        elif form == 1:
            first, second = pick(rng, ("n", "d"), ("d", "n"))
            main += pick(rng, [f"    {v['n']} = {v['d']} = 0"], [f"    {v['n']} = 0", f"    {v['d']} = 0"])
            main += [pick(rng, '    for ligne in open("etape3.conf"):', '    for ligne in open("etape3.conf", encoding="utf-8"):'),
                     pick(rng, '        cle, _, valeur = ligne.partition("=")',
                          '        morceaux = ligne.split("=")\n        if len(morceaux) != 2:\n            continue\n        cle, valeur = morceaux'),
                     f'        if cle.strip() == "{first}":', f"            {v[first]} = int(valeur)",
                     f'        elif cle.strip() == "{second}":', f"            {v[second]} = int(valeur)"]
        else:
            main += ['    texte = open("etape3.conf").read().split()',
                     f'    {v["n"]} = int(texte[texte.index("n") + 2])',
                     f'    {v["d"]} = int(texte[texte.index("d") + 2])']
    call = f"{v['fn']}({v['c']}, {d_expr}, {n_expr})"
    step = pick(rng, [f"{v['c']} = {convert}", f"{v['m']} = {call}", out],
                [f"{v['c']} = {convert}", f"{v['m']} = {call}", f"assert 0 <= {v['m']} < 256", out],
                [f"{v['c']} = {convert}", out.replace(v['m'], call)],
                [f"{v['m']} = {v['fn']}({convert}, {d_expr}, {n_expr})", out],
                [f"{v['c']} = {convert}", f"{v['m']} = {call} & 0xFF", out])
    if rng.random() < 0.3:
        step.append("compte += 1")
        main.append("    compte = 0")
    read = pick(rng, "loop", "walrus", "whole", "iter", "generator")
    opened = pick(rng, 'open("Etape4.bin", "rb")', "open('Etape4.bin', 'rb')", 'open("Etape4.bin", mode="rb")',
                  'open(os.path.join(".", "Etape4.bin"), "rb")' if "os" in head[0] else 'open("./Etape4.bin", "rb")')
    short = pick(rng, "< 8", "!= 8", "< 8 or not {x}")
    stop = pick(rng, "break", "return")
    if read == "loop":
        forever = pick(rng, "while True:", "while 1:")
        cond = short.replace("{x}", f"{v['c']}_octets")
        main += [f'    {v["f"]} = {opened}', f"    {forever}",
                 f"        {v['c']}_octets = {v['f']}.read(8)", f"        if len({v['c']}_octets) {cond}:",
                 f"            {stop}"] + ["        " + x for x in step] + \
                ([f"    {v['f']}.close()"] if stop == "break" else [])
    elif read == "walrus":
        main += [f'    with {opened} as {v["f"]}:',
                 pick(rng, f"        while len({v['c']}_octets := {v['f']}.read(8)) == 8:",
                      f"        while ({v['c']}_octets := {v['f']}.read(8)) and len({v['c']}_octets) == 8:")] + \
                ["            " + x for x in step]
    elif read == "iter":
        main += [f'    with {opened} as {v["f"]}:',
                 pick(rng, f'        for {v["c"]}_octets in iter(lambda: {v["f"]}.read(8), b""):',
                      f'        for {v["c"]}_octets in iter(partial({v["f"]}.read, 8), b""):'),
                 f"            if len({v['c']}_octets) {short.replace('{x}', v['c'] + '_octets')}:",
                 f"                {stop}"] + \
                ["            " + x for x in step]
        if "partial" in main[-len(step) - 3]:
            head.append("from functools import partial")
    elif read == "generator":
        gen = pick(rng, "enregistrements", "records", "lire")
        bloc = pick(rng, "bloc", "morceau", "chunk", "data")
        helpers.append("\n".join(pick(
            rng,
            [f"def {gen}(chemin):", '    with open(chemin, "rb") as f:', "        while True:",
             f"            {bloc} = f.read(8)", f"            if len({bloc}) < 8:", "                return",
             f"            yield {bloc}"],
            [f"def {gen}(nom_fichier):", '    f = open(nom_fichier, "rb")', f"    {bloc} = f.read(8)",
             f"    while len({bloc}) == 8:", f"        yield {bloc}", f"        {bloc} = f.read(8)", "    f.close()"],
            [f"def {gen}(chemin):", '    donnees = open(chemin, "rb").read()',
             "    for debut in range(0, len(donnees) // 8 * 8, 8):", "        yield donnees[debut:debut + 8]"])))
        main += [f'    for {v["c"]}_octets in {gen}("Etape4.bin"):'] + ["        " + x for x in step]
    else:
        idx = pick(rng, "i", "pos", "k")
        main += pick(rng, [f'    with {opened} as {v["f"]}:', f"        contenu = {v['f']}.read()"],
                     [f"    contenu = {opened}.read()"])
        main += pick(rng, [f"    for {idx} in range(0, len(contenu) - 7, 8):",
                           f"        {v['c']}_octets = contenu[{idx}:{idx} + 8]"],
                     [f"    for {idx} in range(len(contenu) // 8):",
                      f"        {v['c']}_octets = contenu[8 * {idx}:8 * {idx} + 8]"]) + \
                ["        " + x for x in step]
    if any("compte" in x for x in step):
        main.append(pick(rng, '    print(compte, "enregistrements", file=sys.stderr)', "    del compte"))
    tail = pick(rng, f'if __name__ == "__main__":\n    {main_name}()', f"{main_name}()",
                f'if __name__ == "__main__":\n    {main_name}()\n    sys.exit(0)')
    blocks = ["\n".join(head)] + helpers
    if rng.random() < 0.5:
        blocks += ["\n".join(fn)]
    else:
        blocks = blocks[:1] + ["\n".join(fn)] + blocks[1:]
    blocks += ["\n".join(main), tail]
    names = [v[k] for k in ("n", "d", "c", "r", "b", "m", "f", "fn")]
    return Solution("python", blocks, names, len(blocks) - 2)


def solutions(language, count, seed):
    rng = random.Random(f"{language}:{seed}")
    make = c_solution if language == "c" else py_solution
    return [make(rng) for _ in range(count)]


# ---------------------------------------------------------------- disguises

def renamed(s, rng):
    """Every name the student chose given another, strings left as they are."""
    fresh = ["alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota", "kappa"]
    rng.shuffle(fresh)
    mapping = {old: new + "_v" for old, new in zip(sorted(set(s.names)), fresh)}
    literal = r"""(?:\b[rRbBfF]{1,2})?(?:"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*')"""
    return re.sub(rf"({literal})|\b(\w+)\b",
                  lambda m: m.group(1) or mapping.get(m.group(2), m.group(2)), s.text())


def commented(s, rng):
    comment = "//" if s.language == "c" else "#"
    lines = []
    for line in s.text().splitlines():
        stripped = line.strip()
        if stripped.startswith(("//", "/*")) or (s.language == "python" and stripped.startswith("#")):
            continue
        lines.append(line)
        if rng.random() < 0.3:
            indent = line[:len(line) - len(line.lstrip())]
            lines.append(f"{indent}{comment} {pick(rng, 'ici on calcule', 'etape suivante', 'a verifier', 'ok')}")
        if rng.random() < 0.2:
            lines.append("")
    return "\n".join(lines) + "\n"


def reformatted(s, rng):
    text = s.text()
    if s.language == "c":
        text = re.sub(r"\) \{\n", ")\n{\n", text)
        text = re.sub(r" = ", "=", text)
        text = re.sub(r"\n    ", "\n\t", text)
        text = text.replace(", ", ",")
    else:
        text = re.sub(r"(\w) = (\w)", r"\1=\2", text)
        text = text.replace(", ", ",").replace(" % ", "%").replace(" * ", "*")
    return text


def reordered(s, rng):
    """The functions in another order; in C, declared first, so that it still compiles."""
    head, rest = s.blocks[0], list(s.blocks[1:])
    if s.language == "c":
        functions, main = rest[:-1], rest[-1]
        prototypes = [f.splitlines()[0].replace(" {", ";") for f in functions]
        return "\n".join([head] + prototypes + [main] + functions[::-1]) + "\n"
    functions, main, tail = rest[:-2], rest[-2], rest[-1]
    return "\n".join([head, main] + functions[::-1] + [tail]) + "\n"


def with_statements(s):
    """The solution with two statements of its own in its main block."""
    blocks = list(s.blocks)
    main = blocks[s.main_index].splitlines()
    if s.language == "c":
        main.insert(1, "    int ajout = 0;")
        main.insert(len(main) - 2, '    fprintf(stderr, "%d\\n", ajout);')
    else:
        main.insert(1, "    ajout = 0")
        main.append("    print(ajout, file=sys.stderr)")
    blocks[s.main_index] = "\n".join(main)
    return Solution(s.language, blocks, s.names, s.main_index)


def added(s, rng):
    return with_statements(s).text()


def together(s, rng):
    text = reordered(with_statements(s), rng)
    for disguise in (renamed, commented, reformatted):
        text = disguise(Solution(s.language, [text.rstrip("\n")], s.names, 0), rng)
    return text


DISGUISES = {
    "renamed": renamed,
    "comments and blank lines": commented,
    "reformatted": reformatted,
    "functions reordered": reordered,
    "statements added": added,
    "all together": together,
}
