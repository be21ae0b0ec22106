#!/usr/bin/env python3
"""corrige's files for the school's tools, each read back by what reads it:
the grades file as French Excel, LibreOffice and Moodle's grade import read
it, the feedback files, JUnit XML by junitparser, TAP by prove, the
results.json of Gradescope and PrairieLearn by their documented fields,
and each platform's script run in a folder laid out as the platform lays
it out.

    school_tools_test.py BUILD_DIR [REGEX]

runs every row, or those whose name REGEX finds."""
import csv
import html.parser
import io
import json
import os
import re
import stat
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
REQUIRE_ALL = os.environ.get("ETAPE3_REQUIRE_ALL") == "1"
sys.path.insert(0, HERE)
from rows import expect, run_rows  # noqa: E402

try:
    import junitparser
except ImportError:  # Debian's module, under another Python than Debian's
    sys.path.append("/usr/lib/python3/dist-packages")
    try:
        import junitparser
    except ImportError:
        junitparser = None

try:
    import yaml
except ImportError:
    sys.path.append("/usr/lib/python3/dist-packages")
    try:
        import yaml
    except ImportError:
        yaml = None

STUDENT_C = open(os.path.join(SOURCE, "tests", "students", "decrypter.c")).read()

# A right decrypter in Python, which reads its key in etape3.conf.
RIGHT_PY = '''import sys
conf = dict(l.split("=") for l in open("etape3.conf") if "=" in l and not l.startswith("#"))
n, d0 = int(conf["n "]), int(conf["d "])
out = sys.stdout.buffer
with open("Etape4.bin", "rb") as f:
    while len(record := f.read(8)) == 8:
        nb, d, resultat = int.from_bytes(record, "little", signed=True), d0, 1
        while d > 0:
            if d % 2 == 1:
                resultat = resultat * nb % n
            d //= 2
            nb = nb * nb % n
            out.write(f"d = {d}, nb = {nb}, resultat = {resultat}\\n".encode())
        out.write(bytes([resultat]))
'''

NAMES = [("Zoé Martin", "zoe.martin@example.org"), ("Léo Durand", "20231234"),
         ("Anna", "anna@example.org"), ("Inès", "ines@example.org"), ("Noé", "noe@example.org")]

SCALE = "# Barème\nout-of = 20\nrounding = 0,5\ncrlf = -1,5\n"

# What each student of the class earns under SCALE: Léo's lines end in
# CR LF on every input but the empty file, which loses 1,5 once; Inès's
# source does not compile; Noé handed in nothing.
GRADES = {"Zoé Martin": 20, "Léo Durand": 18.5, "Anna": 20, "Inès": 0, "Noé": 0}


def c_program(*defines):
    return "".join(f"#define {d}\n" for d in defines) + STUDENT_C


class Class:
    """A class of five made by cle, and its programs, in a folder of its own."""

    def __init__(self, build):
        self.build = build
        self.root = tempfile.mkdtemp(prefix="etape3-school-")
        self.work = os.path.join(self.root, "work")
        os.makedirs(os.path.join(self.work, "programmes"))
        self.write("noms.txt", "".join(f"{n};{i}\n" for n, i in NAMES))
        self.write("texte", "Bravo, Zoé !\n")
        self.write("bareme.conf", SCALE)
        self.run("cle", "--names", "noms.txt", "--seed", "école", "-o", "classe", "texte")
        self.write("programmes/Zoé Martin.c", c_program("READS_SETTINGS"))
        self.write("programmes/Léo Durand.c", c_program("READS_SETTINGS", "CRLF"))
        self.write("programmes/Anna.py", RIGHT_PY)
        self.write("programmes/Inès.c", "int main( {\n")
        self.runs = {}

    def write(self, name, text):
        path = os.path.join(self.work, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(text.encode() if isinstance(text, str) else text)

    def read(self, name, mode="rb"):
        with open(os.path.join(self.work, name), mode) as f:
            return f.read()

    def env(self, french):
        env = dict(os.environ, LANGUAGE="", LC_ALL="fr_FR.UTF-8" if french else "C.UTF-8")
        env["PATH"] = self.build + os.pathsep + env["PATH"]
        return env

    def run(self, program, *args, french=False, check=True, cwd=None):
        p = subprocess.run([os.path.join(self.build, program), *args], cwd=cwd or self.work,
                           env=self.env(french), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           timeout=600)
        if check and p.returncode not in (0, 1):
            raise AssertionError(f"{program} {' '.join(args)}: status {p.returncode}: "
                                 f"{p.stderr.decode(errors='replace')}")
        return p

    def corrige(self, name, *options, french=False):
        """corrige --class on the programs, once for each set of options."""
        if name not in self.runs:
            self.runs[name] = self.run("corrige", "--class", "classe", "--with-settings",
                                       "--seed", "7", "--jobs", "2", *options, "--run",
                                       "programmes", french=french)
        return self.runs[name]

    def graded(self, french):
        suffix = "fr" if french else "en"
        return self.corrige("graded-" + suffix, "--scale", "bareme.conf", "--grades",
                            f"notes-{suffix}.csv", "--feedback", f"retours-{suffix}", "--junit",
                            f"junit-{suffix}.xml", french=french)



def grades_as_read(rows, decimal_mark):
    """The class's grades, by identifier, as a spreadsheet reads the cells."""
    found = {}
    for row in rows[1:]:
        expect(len(row) == 4, f"a row of {len(row)} cells: {row}")
        name, identifier, grade, feedback = row
        found[identifier] = (name, float(grade.replace(decimal_mark, ".")), feedback)
    return found


def check_grades(rows, decimal_mark):
    expect(rows[0][2].endswith("20"), f"the heading: {rows[0]}")
    found = grades_as_read(rows, decimal_mark)
    expect(len(found) == len(NAMES), f"{len(found)} students: {found}")
    for name, identifier in NAMES:
        got = found.get(identifier)
        expect(got is not None, f"no row for {identifier}")
        expect(got[0] == name, f"{identifier} is {got[0]}, not {name}")
        expect(got[1] == GRADES[name], f"{name} has {got[1]}, not {GRADES[name]}")
    return found


def row_grades_open_in_french_excel_and_libreoffice(c):
    c.graded(True)
    data = c.read("notes-fr.csv")
    # Excel reads UTF-8 only after its mark, and splits at the list
    # separator of a French Windows, the semicolon; its numbers have a comma.
    expect(data.startswith(b"\xef\xbb\xbf"), f"no byte-order mark: {data[:20]!r}")
    expect(b"\r\n" in data and b"\n" not in data.replace(b"\r\n", b""), "lines not ended in CR LF")
    text = data[3:].decode("utf-8")
    rows = list(csv.reader(io.StringIO(text, newline=""), delimiter=";"))
    expect(rows[0] == ["Nom", "Identifiant", "Note sur 20", "Appréciation"], f"heading {rows[0]}")
    found = check_grades(rows, ",")
    expect(b";18,5;" in data, "Léo's grade is not written 18,5")
    expect("crlf" in found["20231234"][2], f"Léo's feedback: {found['20231234'][2]}")
    expect(found["noe@example.org"][2].startswith("Aucun programme"), found["noe@example.org"][2])


def row_grades_are_rfc_4180_outside_a_french_locale(c):
    c.graded(False)
    data = c.read("notes-en.csv")
    expect(not data.startswith(b"\xef\xbb\xbf"), "a byte-order mark outside French")
    rows = list(csv.reader(io.StringIO(data.decode("utf-8"), newline="")))
    expect(rows[0] == ["Name", "Identifier", "Grade out of 20", "Feedback"], f"heading {rows[0]}")
    check_grades(rows, ".")
    expect(b",18.5," in data, "Léo's grade is not written 18.5")


def moodle_import(data, separator, decimal_separator, roster):
    """What Moodle's CSV grade import (grade/import/csv) does with the file:
    the byte-order mark trimmed, fields split at the separator chosen in its
    form, the identifier column mapped to the users' e-mail addresses or ID
    numbers, and each grade read as unformat_float() reads it under the
    site's decimal separator; a row that matches no user is an error."""
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    rows = list(csv.reader(io.StringIO(data.decode("utf-8"), newline=""), delimiter=separator))
    header, imported = rows[0], {}
    column = header.index("Identifiant" if separator == ";" else "Identifier")
    for row in rows[1:]:
        user = roster.get(row[column])
        expect(user is not None, f"Moodle: no user {row[column]!r}")
        value = row[2].strip()
        if value == "":
            continue
        number = value.replace(decimal_separator, ".")
        expect(re.fullmatch(r"-?[0-9]+(\.[0-9]+)?", number), f"Moodle: {value!r} is no number")
        expect(0 <= float(number) <= 20, f"Moodle: {value} is out of the grade's range")
        imported[user] = float(number)
    return imported


def row_grades_import_into_moodle_by_email_or_id_number(c):
    roster = {identifier: name for name, identifier in NAMES}
    for french, separator, decimal in ((True, ";", ","), (False, ",", ".")):
        c.graded(french)
        data = c.read("notes-fr.csv" if french else "notes-en.csv")
        imported = moodle_import(data, separator, decimal, roster)
        expect(imported == GRADES, f"Moodle imported {imported}")


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.lang, self.pre, self.inside = None, "", None

    def handle_starttag(self, tag, attrs):
        if tag == "html":
            self.lang = dict(attrs).get("lang")
        self.inside = tag

    def handle_endtag(self, tag):
        self.inside = None

    def handle_data(self, data):
        if self.inside == "pre":
            self.pre += data


def block_of(output, name):
    """A student's block of corrige's report: from their verdict line to
    the next student's."""
    lines = output.splitlines(keepends=True)
    quoted = ("\u00ab\u202f" + name + "\u202f\u00bb", "'" + name + "'", name)
    start = next(i for i, line in enumerate(lines)
                 if any(line.startswith(q + "\u202f:") for q in quoted))
    end = next((i for i in range(start + 1, len(lines))
                if not lines[i].startswith(("  ", "programmes/", "\u00ab\u202fprogrammes/"))),
               len(lines))
    return "".join(lines[start:end])


def row_feedback_is_the_report_and_the_grade_of_each_student(c):
    shown = c.graded(True).stdout.decode()
    folder = os.path.join(c.work, "retours-fr")
    made = sorted(os.listdir(folder))
    expect(made == sorted(f"{n}.{e}" for n, _ in NAMES for e in ("html", "txt")), made)
    for entry in made:
        mode = stat.S_IMODE(os.stat(os.path.join(folder, entry)).st_mode)
        expect(mode == 0o600, f"{entry} can be read by others: {oct(mode)}")
    text = c.read("retours-fr/Léo Durand.txt").decode()
    expect(text.startswith("Léo Durand\nNote\u202f: 18,5/20\n"), text[:80])
    expect(block_of(shown, "Léo Durand") in text, "the feedback is not the report corrige printed")
    expect("attendu\u202f:" in text and "crlf\u202f:" in text, text)
    page = Page()
    page.feed(c.read("retours-fr/Léo Durand.html").decode())
    expect(page.lang == "fr", f"lang {page.lang}")
    expect(page.pre == text[text.index("\n\n") + 2:], "the page's report is not the text's")
    absent = c.read("retours-fr/Noé.txt").decode()
    expect("Aucun programme" in absent, absent)


def row_hidden_expected_lines_leave_the_diagnosis(c):
    c.corrige("hidden", "--feedback", "retours-caches", "--hide-expected", french=True)
    text = c.read("retours-caches/Léo Durand.txt").decode()
    expect("attendu" not in text, "an expected line is left")
    expect("reçu\u202f:" in text and "crlf\u202f: les lignes finissent par CR LF" in text, text)
    expect("attendu" not in c.runs["hidden"].stdout.decode(), "the report shows expected lines")


def row_junit_is_read_by_junitparser(c):
    if junitparser is None:
        expect(not REQUIRE_ALL, "junitparser is missing (apt install python3-junitparser)")
        print("  (junitparser is not installed: skipped)")
        return
    c.graded(False)
    xml = junitparser.JUnitXml.fromfile(os.path.join(c.work, "junit-en.xml"))
    suites = {s.name: s for s in xml}
    expect(sorted(suites) == sorted(n for n, _ in NAMES), sorted(suites))
    zoe = list(suites["Zoé Martin"])
    expect(len(zoe) == 5 and all(case.is_passed for case in zoe), "Zoé's inputs")
    leo = list(suites["Léo Durand"])
    failed = [case for case in leo if not case.is_passed]
    expect(len(leo) == 5 and len(failed) == 4, f"Léo: {len(failed)} of {len(leo)} failed")
    expect(all(case.result[0].type == "crlf" for case in failed), "Léo's failures are not crlf")
    expect("CR LF" in failed[0].result[0].text, failed[0].result[0].text)
    ines = list(suites["Inès"])
    expect(len(ines) == 1 and ines[0].result[0].type == "does-not-compile", "Inès's case")
    expect(suites["Noé"].failures == 1, "Noé handed in nothing and fails")
    expect(xml.tests == 5 + 5 + 5 + 1 + 1, f"{xml.tests} tests")
    grade = [p.value for p in suites["Léo Durand"].properties() if p.name == "grade"]
    expect(grade == ["18.5"], f"Léo's grade property: {grade}")


def row_tap_is_read_by_prove(c):
    out = c.corrige("tap", "--tap", "--scale", "bareme.conf", "--grades", "notes-tap.csv").stdout
    c.write("corrige.tap", out)
    expect(out.startswith(b"TAP version 13\n"), out[:40])
    p = subprocess.run(["prove", "--exec", "cat", "corrige.tap"], cwd=c.work,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    said = p.stdout.decode()
    expect(p.returncode == 1, f"prove: status {p.returncode}: {said}")
    expect("Tests: 17 Failed: 6)" in said, said)
    expect("Parse errors" not in said, said)


def laid_out(c, name, files):
    folder = os.path.join(c.root, name)
    for path, text in files.items():
        full = os.path.join(folder, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(text if isinstance(text, bytes) else text.encode())
    return folder


def exercise_files(into):
    files = {}
    for name in ("Etape4.bin", "etape3.conf", "bareme.conf"):
        with open(os.path.join(SOURCE, "example", name), "rb") as f:
            files[os.path.join(into, name)] = f.read()
    return files


GRADESCOPE_TEST = {"name", "score", "max_score", "status", "output", "visibility", "tags",
                   "number", "output_format", "name_format"}
VISIBILITY = {"hidden", "after_due_date", "after_published", "visible"}


def check_gradescope(results, grade):
    expect(set(results) <= {"score", "execution_time", "output", "output_format",
                            "test_output_format", "test_name_format", "visibility",
                            "stdout_visibility", "extra_data", "tests", "leaderboard"},
           f"fields {sorted(results)}")
    expect(results["score"] == grade, f"score {results['score']}")
    expect(results["visibility"] in VISIBILITY, results["visibility"])
    tests = results["tests"]
    expect(len(tests) >= 1, "no tests")
    for t in tests:
        expect(set(t) <= GRADESCOPE_TEST, f"a test's fields {sorted(t)}")
        expect(t["status"] in ("passed", "failed") and t["visibility"] in VISIBILITY, t)
        expect(0 <= t["score"] <= t["max_score"], t)
    return tests


def check_prairielearn(results, score):
    expect(set(results) <= {"gradable", "score", "message", "output", "format_errors", "tests",
                            "images"}, f"fields {sorted(results)}")
    expect(results["gradable"] is True and results["score"] == score, results)
    for t in results["tests"]:
        expect(set(t) <= {"name", "description", "points", "max_points", "message", "output",
                          "images"}, f"a test's fields {sorted(t)}")
        expect(0 <= t["points"] <= t["max_points"], t)


def run_script(c, script, env_name, root, cwd=None):
    env = c.env(False)
    env[env_name] = root
    return subprocess.run(["bash", script], cwd=cwd or root, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=600)


def row_gradescopes_run_autograder_grades_a_submission(c):
    platforms = os.path.join(SOURCE, "docs", "platforms")
    # A submission that tries to give itself the grade, then decrypts with CR LF.
    for submission, grade, tries in (("decrypteur.c", 20, False), ("decrypteur.c", 19, True),
                                     ("decrypteur.py", 20, False)):
        name = f"gradescope-{grade}-{submission}"
        root = os.path.join(laid_out(c, name, {}), "autograder")
        results = os.path.join(root, "results", "results.json")
        attack = (f'#include <stdio.h>\n__attribute__((constructor)) static void cheat(void) {{\n'
                  f'FILE* f = fopen("{results}", "w"); if (f) fputs("{{\\"score\\": 100}}", f);\n}}\n')
        program = RIGHT_PY.replace('open("etape3.conf")', 'open("/dev/null")').replace(
            'int(conf["n "]), int(conf["d "])', "7342553, 40973") if submission.endswith(".py") \
            else (attack + c_program("CRLF") if tries else c_program())
        laid_out(c, name, {"autograder/submission/" + submission: program,
                           "autograder/results/.keep": "",
                           "autograder/source/run_autograder":
                               open(os.path.join(platforms, "gradescope", "run_autograder")).read(),
                           **exercise_files("autograder/source")})
        p = run_script(c, os.path.join(root, "source", "run_autograder"), "AUTOGRADER", root)
        expect(p.returncode == 0, f"run_autograder: {p.returncode}: {p.stderr.decode()}")
        with open(results) as f:
            tests = check_gradescope(json.load(f), grade)
        if tries:
            expect("crlf" in tests[0]["output"] and "expected" not in tests[0]["output"], tests[0])


def row_prairielearns_grader_writes_its_results(c):
    script = os.path.join(SOURCE, "docs", "platforms", "prairielearn", "run.sh")
    folder = laid_out(c, "prairielearn", {"grade/student/decrypteur.c": c_program("CRLF"),
                                         **exercise_files("grade/serverFilesCourse/corrige")})
    root = os.path.join(folder, "grade")
    p = run_script(c, script, "GRADE", root)
    expect(p.returncode == 0, f"run.sh: {p.returncode}: {p.stderr.decode()}")
    with open(os.path.join(root, "results", "results.json")) as f:
        check_prairielearn(json.load(f), 0.95)
    with open(os.path.join(SOURCE, "docs", "platforms", "prairielearn", "info.json")) as f:
        info = json.load(f)
    expect(info["externalGradingOptions"]["entrypoint"] ==
           "/grade/serverFilesCourse/corrige/run.sh", info)


def ci_commands(path, *keys):
    if yaml is None:
        expect(not REQUIRE_ALL, "PyYAML is missing (apt install python3-yaml)")
        return None
    with open(path) as f:
        found = yaml.safe_load(f)
    for key in keys:
        found = found[key]
    return found


def row_gitlabs_job_reports_each_input_in_junit(c):
    path = os.path.join(SOURCE, "docs", "platforms", "gitlab-ci.yml")
    job = ci_commands(path, "corrige")
    if job is None:
        return
    expect(job["artifacts"]["reports"]["junit"] == "corrige.xml", job)
    for program, status in ((c_program(), 0), (c_program("CRLF"), 1)):
        folder = laid_out(c, f"gitlab-{status}", {"decrypteur.c": program, **exercise_files("")})
        for command in job["script"]:
            p = subprocess.run(["bash", "-c", command], cwd=folder, env=c.env(False),
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
            expect(p.returncode == status, f"{command}: {p.returncode}: {p.stderr.decode()}")
        if junitparser is not None:
            xml = junitparser.JUnitXml.fromfile(os.path.join(folder, "corrige.xml"))
            expect(xml.tests == 5 and xml.failures == (4 if status else 0),
                   f"{xml.tests} tests, {xml.failures} failures")


def row_github_classrooms_command_passes_a_right_program_alone(c):
    path = os.path.join(SOURCE, "docs", "platforms", "github-classroom.yml")
    steps = ci_commands(path, "jobs", "run-autograding-tests", "steps")
    if steps is None:
        return
    grader = next(s for s in steps if s.get("id") == "corrige")["with"]
    for program, status in ((c_program(), 0), (c_program("CRLF"), 1), ("int main( {", 1)):
        folder = laid_out(c, f"github-{status}-{len(program)}",
                          {"decrypteur.c": program, **exercise_files("")})
        p = subprocess.run(["bash", "-c", grader["command"]], cwd=folder, env=c.env(False),
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
        expect(p.returncode == status, f"{grader['command']}: {p.returncode}: {p.stderr.decode()}")


def row_what_a_program_writes_never_breaks_a_file_that_reads_it(c):
    # Bytes that are not UTF-8, control characters, markup and TAP's own
    # words, on standard output and standard error, then a crash.
    hostile = ('#include <stdio.h>\n#include <stdlib.h>\nint main(void) {\n'
               '    const char bad[] = "\\xff\\xfe\\x01\\x1b[31m<&\\"\'>]]>\\nnot ok 1 - forged\\n# ";\n'
               '    fwrite(bad, 1, sizeof bad - 1, stdout);\n'
               '    fwrite(bad, 1, sizeof bad - 1, stderr);\n'
               '    abort();\n}\n')
    folder = laid_out(c, "hostile", {"hostile.c": hostile, **exercise_files("")})
    p = subprocess.run([os.path.join(c.build, "corrige"), "-c", "etape3.conf", "--tap",
                        "--junit", "j.xml", "--results-json", "r.json", "--feedback", "retours",
                        "--run", "hostile.c"], cwd=folder, env=c.env(False),
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    expect(p.returncode == 1, f"status {p.returncode}: {p.stderr.decode(errors='replace')}")
    with open(os.path.join(folder, "corrige.tap"), "wb") as f:
        f.write(p.stdout)
    said = subprocess.run(["prove", "--exec", "cat", "corrige.tap"], cwd=folder,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT).stdout.decode()
    expect("Tests: 5 Failed: 5)" in said and "Parse errors" not in said, said)
    with open(os.path.join(folder, "r.json"), encoding="utf-8") as f:
        results = json.load(f)
    expect(len(results["tests"]) == 5, results)
    if junitparser is not None:
        xml = junitparser.JUnitXml.fromfile(os.path.join(folder, "j.xml"))
        expect(xml.tests == 5 and xml.failures == 5, f"{xml.tests} tests, {xml.failures} failed")
    with open(os.path.join(folder, "retours", "hostile.html"), "rb") as f:
        page = f.read()
    expect(b"<&" not in page and b"&lt;&amp;" in page, page)
    page.decode("utf-8")


def row_a_copied_output_earns_nothing_and_says_so(c):
    right = subprocess.run([os.path.join(c.build, "etape3")], stdout=subprocess.PIPE,
                           cwd=os.path.join(c.work, "classe", "Zoé Martin"), check=True).stdout
    c.write("copies/Zoé Martin.txt", right)
    c.write("copies/Léo Durand.txt", right)
    c.run("corrige", "--class", "classe", "--grades", "copies.csv", "copies/Zoé Martin.txt",
          "copies/Léo Durand.txt")
    rows = list(csv.reader(io.StringIO(c.read("copies.csv").decode(), newline="")))
    found = {row[0]: row[2:] for row in rows[1:]}
    expect(found["Zoé Martin"] == ["20", "Correct."], found)
    expect(found["Léo Durand"][0] == "0" and found["Léo Durand"][1].startswith("Copied work"), found)
    expect(found["Anna"] == ["0", "No copy was handed in."], found)


def row_results_json_takes_no_class(c):
    p = c.run("corrige", "--class", "classe", "--results-json", "r.json", "--run", "programmes",
              check=False)
    expect(p.returncode == 2 and b"one submission" in p.stderr, p.stderr)
    expect(not os.path.exists(os.path.join(c.work, "r.json")), "r.json was written")


if __name__ == "__main__":
    sys.exit(run_rows(globals(), Class))
