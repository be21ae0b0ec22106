#!/usr/bin/env python3
"""corrige --similar on a corpus written for the tests: 30 independent
solutions in C and 30 in Python (similar_corpus.py, and the students'
programs of tests/students), copies of some of them put through each
disguise, a skeleton, a loop the whole class shares, and files that are
no source.

    similar_test.py BUILD_DIR [REGEX]

runs every row, or those whose name REGEX finds."""
import csv
import os
import random
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import similar_corpus  # noqa: E402
from rows import expect, run_rows  # noqa: E402

SEED = 2  # the corpus's draw



class Work:
    def __init__(self, build):
        self.build = build
        self.root = tempfile.mkdtemp(prefix="etape3-similar-")

    def folder(self, name, files):
        path = os.path.join(self.root, name)
        os.makedirs(path)
        for file, text in files.items():
            with open(os.path.join(path, file), "wb") as f:
                f.write(text if isinstance(text, bytes) else text.encode())
        return path

    def corrige(self, *args, cwd=None):
        env = dict(os.environ, LC_ALL="C.UTF-8", LANGUAGE="")
        return subprocess.run([os.path.join(self.build, "corrige"), *args], cwd=cwd or self.root,
                              env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)

    def pairs(self, folder, *options):
        """corrige --similar on a folder: its status, its report, and each
        pair's row, by the two files' names."""
        csv_path = folder + ".csv"
        p = self.corrige("--similar", "--csv", csv_path, *options, folder)
        expect(p.returncode in (0, 1), f"status {p.returncode}: {p.stderr.decode()}")
        with open(csv_path, newline="") as f:
            rows = list(csv.DictReader(f))
        found = {}
        for r in rows:
            key = tuple(sorted(os.path.basename(r[k]) for k in ("first", "second")))
            found[key] = (float(r["similarity"]), r["flagged"] == "yes")
        return p, found


def corpus(language, disguise_names):
    """The 30 independent solutions, and a copy of every third one put
    through each disguise named."""
    ext = "c" if language == "c" else "py"
    originals = similar_corpus.solutions(language, 30, SEED)
    files = {f"{language}{i:02}.{ext}": s.text() for i, s in enumerate(originals)}
    rng = random.Random(SEED)
    copies = {}
    for name in disguise_names:
        for i in range(0, 30, 3):
            copy = f"{language}{i:02}-{name.replace(' ', '_')}.{ext}"
            files[copy] = similar_corpus.DISGUISES[name](originals[i], rng)
            copies[copy] = (f"{language}{i:02}.{ext}", name)
    return files, copies


def row_every_disguised_copy_is_found_and_no_independent_pair_is_flagged(w):
    # Each disguise alone, then all together, in a class of its own: a copy
    # is found beside its original, and two students who worked alone never.
    table = []
    for name in similar_corpus.DISGUISES:
        files, copies = {}, {}
        for language in ("c", "python"):
            f, c = corpus(language, [name])
            files.update(f)
            copies.update(c)
        _, found = w.pairs(w.folder(name.replace(" ", "_"), files))
        caught = sum(found[tuple(sorted((copy, original)))][1] for copy, (original, _) in copies.items())
        independent = [key for key in found if not any(k in copies for k in key)]
        flagged = [key for key in independent if found[key][1]]
        table.append((name, caught, len(copies), len(flagged), len(independent)))
        expect(caught >= 0.95 * len(copies), f"{name}: {caught} of {len(copies)} copies found")
        expect(len(flagged) <= 0.05 * caught, f"{name}: independent pairs flagged: {flagged}")
    for name, caught, copies, flagged, independent in table:
        print(f"  {name:26} {caught}/{copies} copies found, {flagged}/{independent} independent pairs flagged")


def row_the_students_programs_of_the_tests_are_independent_of_the_corpus(w):
    files, _ = corpus("c", [])
    py, _ = corpus("python", [])
    files.update(py)
    for name in ("decrypter.c", "decrypter.py"):
        with open(os.path.join(SOURCE, "tests", "students", name)) as f:
            files["students-" + name] = f.read()
    _, found = w.pairs(w.folder("with-students", files))
    flagged = [key for key, (s, yes) in found.items() if yes]
    expect(not flagged, f"flagged: {flagged}")


def row_the_skeleton_given_to_all_is_no_evidence(w):
    # Two students who filled in the teacher's skeleton, each with a loop of
    # their own: alike without --base, not with it.
    originals = similar_corpus.solutions("c", 2, 11)
    skeleton = "\n".join(originals[0].blocks[:1] + [originals[0].blocks[-1]]) + "\n"
    files = {
        "a.c": originals[0].text(),
        "b.c": "\n".join([originals[0].blocks[0], originals[1].blocks[1] if len(originals[1].blocks) > 2
                          else originals[1].blocks[0], originals[0].blocks[-1]]) + "\n",
    }
    folder = w.folder("skeleton", files)
    with open(os.path.join(w.root, "squelette.c"), "w") as f:
        f.write(skeleton)
    p, found = w.pairs(folder)
    expect(found[("a.c", "b.c")][1] and p.returncode == 1, f"without --base: {found}")
    p, found = w.pairs(folder, "--base", os.path.join(w.root, "squelette.c"))
    expect(not found[("a.c", "b.c")][1] and p.returncode == 0, f"with --base: {found}")


def row_the_loop_the_whole_class_writes_flags_nobody(w):
    # Thirty students who all wrote the same square-and-multiply, word for
    # word, and the rest of their program alone.
    originals = similar_corpus.solutions("c", 30, 5)
    loop = originals[0].blocks[1] if "(" in originals[0].blocks[1] else originals[0].blocks[2]
    files = {}
    for i, s in enumerate(originals):
        blocks = list(s.blocks)
        # The function's name and parameters stay the class's own.
        for j, block in enumerate(blocks[1:-1], 1):
            if s.names[-1] + "(" in block.splitlines()[0]:
                blocks[j] = loop
        files[f"e{i:02}.c"] = "\n".join(blocks) + "\n"
    p, found = w.pairs(w.folder("shared-loop", files))
    flagged = [key for key, (s, yes) in found.items() if yes]
    expect(not flagged and p.returncode == 0, f"flagged: {flagged}")


def row_languages_are_never_compared_with_each_other(w):
    c = similar_corpus.solutions("c", 1, 3)[0].text()
    py = similar_corpus.solutions("python", 1, 3)[0].text()
    p, found = w.pairs(w.folder("mixed", {"a.c": c, "b.py": py, "c.c": c}))
    expect(list(found) == [("a.c", "c.c")] and p.returncode == 1, f"pairs: {found}")


def row_what_is_no_source_is_said_and_the_rest_compared(w):
    c = similar_corpus.solutions("c", 2, 4)
    folder = w.folder("odd", {"a.c": c[0].text(), "b.c": c[1].text(), "vide.c": "",
                              "binaire.c": b"\x7fELF\x02\x01\x01\x00\x00" * 20,
                              "ouvert.c": "int main(void) {\n/* never closed\n", "texte.py": "x = '''\n"})
    # A link to another's file, which would be shown beside the source it is alike.
    with open(os.path.join(w.root, "secret.c"), "w") as f:
        f.write(c[0].text())
    os.symlink(os.path.join(w.root, "secret.c"), os.path.join(folder, "lien.c"))
    p = w.corrige("--similar", folder)
    said = p.stdout.decode()
    expect(p.returncode == 0, f"status {p.returncode}: {said} {p.stderr.decode()}")
    for line in ("vide.c: too short to compare", "binaire.c: not a source",
                 "ouvert.c line 2: a comment or a string that never ends",
                 "texte.py line 1: a comment or a string that never ends",
                 "lien.c: a link, not a source",
                 "1 pair of sources compared, 0 similar"):
        expect(line in said, f"{line!r} not in {said}")


def class_of_three(w, name):
    """A class of three made by cle, and their sources: Zoé's, Léo's copy
    of it with its names changed, and Anna's own."""
    work = w.folder(name, {"noms.txt": "Zo\u00e9;zoe@example.org\nL\u00e9o;leo@example.org\nAnna\n",
                              "texte": "Bravo !\n"})
    w.corrige_cle = subprocess.run([os.path.join(w.build, "cle"), "--names", "noms.txt", "--seed", "s",
                                    "-o", "classe", "texte"], cwd=work, stderr=subprocess.PIPE, check=True)
    with open(os.path.join(SOURCE, "tests", "students", "decrypter.c")) as f:
        program = "#define READS_SETTINGS\n" + f.read()
    copy = similar_corpus.DISGUISES["renamed"](
        similar_corpus.Solution("c", [program.rstrip("\n")], ["resultat", "nb", "ecrire", "trace"], 0),
        random.Random(1))
    return work, {"Zo\u00e9": program, "L\u00e9o": copy,
                  "Anna": similar_corpus.solutions("c", 1, 9)[0].text()}


def row_a_class_names_both_students_beside_their_verdicts(w):
    work, sources = class_of_three(w, "class")
    os.makedirs(os.path.join(work, "programmes"))
    for name, text in sources.items():
        with open(os.path.join(work, "programmes", name + ".c"), "w") as f:
            f.write(text)
    p = w.corrige("--class", "classe", "--similar", "--with-settings", "--grades", "notes.csv",
                  "--report", "page.html", "--run", "programmes", cwd=work)
    said = p.stdout.decode()
    expect(p.returncode == 1, f"status {p.returncode}: {p.stderr.decode()}")
    expect(re.search(r"L\u00e9o \(programmes/L\u00e9o\.c\) and Zo\u00e9 \(programmes/Zo\u00e9\.c\): alike at", said)
           or re.search(r"Zo\u00e9 \(programmes/Zo\u00e9\.c\) and L\u00e9o \(programmes/L\u00e9o\.c\): alike at", said),
           said)
    expect("  Zo\u00e9: correct, 5 of 5 inputs\n" in said and "  L\u00e9o: correct, 5 of 5 inputs\n" in said, said)
    with open(os.path.join(work, "notes.csv"), newline="") as f:
        rows = {r[0]: r for r in csv.reader(f)}
    expect(rows["Name"][-1] == "Similar to", rows["Name"])
    expect(rows["Zo\u00e9"][-1] == "L\u00e9o" and rows["L\u00e9o"][-1] == "Zo\u00e9" and rows["Anna"][-1] == "",
           rows)
    with open(os.path.join(work, "page.html"), encoding="utf-8") as f:
        page = f.read()
    expect(page.count("<table>") == 1 and "ecrire" in page, page[:300])


def row_a_source_in_its_students_folder_is_named_by_the_folder(w):
    work, sources = class_of_three(w, "folders")
    for name, text in sources.items():
        os.makedirs(os.path.join(work, "rendus", name))
        with open(os.path.join(work, "rendus", name, "decrypteur.c"), "w") as f:
            f.write(text)
    # Named one by one, or as the folder of the students' folders.
    for given in ([f"rendus/{n}/decrypteur.c" for n in sources], ["rendus"]):
        p = w.corrige("--similar", "--class", "classe", *given, cwd=work)
        said = p.stdout.decode()
        expect(p.returncode == 1, f"status {p.returncode}: {p.stderr.decode()}")
        expect("Zo\u00e9 (rendus/Zo\u00e9/decrypteur.c) and L\u00e9o (rendus/L\u00e9o/decrypteur.c): alike at" in said
               or "L\u00e9o (rendus/L\u00e9o/decrypteur.c) and Zo\u00e9 (rendus/Zo\u00e9/decrypteur.c): alike at" in said,
               said)


if __name__ == "__main__":
    sys.exit(run_rows(globals(), Work))
