#!/usr/bin/env python3
"""Runs each program in each of its modes with one call failing at a time,
through the fault-injection library, and checks that every run ends well:
with the documented status (0, 1 or 2), no signal, one message on standard
error for a failure and none for a success, every file whole or as it was,
standard output whole or a prefix of the whole, and no temporary name left.

    fault_sweep.py PROGRAMS-FOLDER FAULT-LIBRARY [--every N] [--mode NAME]

Every call of every mode is failed in turn, once with its family's errno,
once with EINTR where the call can be interrupted, and once made to succeed
and then report failure (link, rename, close, unlink); --every N takes one
call in N of each of those passes, for a quick run.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

TEXT = b"Bonjour, \xc3\xa9l\xc3\xa8ves !\n"
KEY = "n = 3233\ne = 17\nd = 2753\n"


def records(values):
    return b"".join(v.to_bytes(8, "little", signed=True) for v in values)


def encrypted(text, n=3233, e=17):
    return records(pow(b, e, n) for b in text)


# Each mode: its name, the program, its arguments, what its folder holds
# at start, what it reads on standard input, and whether standard output
# goes to a pipe (| cat) rather than a file.
MODES = [
    ("etape3_trace", "etape3", [], {"etape3.conf": KEY}, None, False),
    ("etape3_quiet", "etape3", ["-q"], {"etape3.conf": KEY}, None, False),
    ("etape3_explain", "etape3", ["--explain"], {"etape3.conf": KEY}, None, False),
    ("etape3_standard_input", "etape3", ["-c", "k.conf", "-"], {"k.conf": KEY}, "Etape4.bin", False),
    # d = 2^62 + 1 under the largest n: traces long enough to be lent to a pipe.
    ("etape3_into_a_pipe", "etape3", ["-n", "3037000500", "-d", "4611686018427387905"], {}, None, True),
    ("chiffre_to_standard_output", "chiffre", ["texte"], {"etape3.conf": KEY}, None, False),
    ("chiffre_from_standard_input", "chiffre", ["-n", "3233", "-e", "17"], {}, "texte", False),
    ("chiffre_new_file", "chiffre", ["-o", "out.bin", "texte"], {"etape3.conf": KEY}, None, False),
    ("chiffre_replacing_a_file", "chiffre", ["-o", "old.bin", "texte"],
     {"etape3.conf": KEY, "old.bin": b"old"}, None, False),
    ("chiffre_through_a_link", "chiffre", ["-o", "link.bin", "texte"],
     {"etape3.conf": KEY, "old.bin": b"old", "link.bin": ("link", "old.bin")}, None, False),
    # /dev/fd/1 rather than /dev/stdout, which a fault must never rename over.
    ("chiffre_to_dev_fd_1", "chiffre", ["-o", "/dev/fd/1", "texte"], {"etape3.conf": KEY}, None, True),
    ("cle_to_standard_output", "cle", ["-p", "61", "-q", "53", "-e", "17"], {}, None, False),
    ("cle_key_file", "cle", ["-p", "61", "-q", "53", "-e", "17", "-o", "k.conf"], {}, None, False),
    ("cle_both_files", "cle", ["-p", "61", "-q", "53", "-e", "17", "-o", "k.conf", "--students", "s.conf"],
     {}, None, False),
    ("cle_random_primes", "cle", ["--bits", "23", "-o", "k.conf", "--students", "s.conf"], {}, None, False),
    ("casse_public_key", "casse", ["--explain"], {"etape3.conf": KEY}, None, False),
    ("casse_factor_new_file", "casse", ["--factor", "-o", "k.conf"], {"etape3.conf": KEY}, None, False),
    ("casse_frequencies", "casse", ["--frequencies", "--language", "fr"], {}, None, False),
    # corrige's copies, one after another and four at once; a class's; and a
    # program run in the sandbox, on inputs drawn from a fixed seed.
    ("corrige_copies", "corrige", ["-j", "1", "--csv", "notes.csv", "a.txt", "b.txt"],
     {"etape3.conf": KEY, "a.txt": ("output",), "b.txt": ("output",)}, None, False),
    ("corrige_copies_at_once", "corrige", ["-j", "4", "a.txt", "b.txt", "c.txt", "d.txt"],
     {"etape3.conf": KEY, "a.txt": ("output",), "b.txt": ("output",), "c.txt": ("output",),
      "d.txt": ("output",)}, None, False),
    ("corrige_class", "corrige", ["--class", "classe", "--csv", "notes.csv", "copies/01.txt",
                                  "copies/02.txt"], {"classe": ("class",)}, None, False),
    # The key that the students' programs of the tests decrypt with.
    ("corrige_run", "corrige", ["--seed", "1", "--csv", "runs.csv", "--run", ("program", "student_correct")],
     {"etape3.conf": "n = 7342553\nd = 40973\ne = 3715013\n"}, None, False),
    ("cle_class", "cle", ["--class", "3", "-o", "classe", "texte"], {}, None, False),
    ("cle_class_with_traps", "cle", ["--class", "3", "--bits", "20", "--traps", "--seed", "s",
                                     "-o", "classe", "texte"], {}, None, False),
]

# Modes whose every call, tried in turn, would take too long: one call in so many.
EVERY = {"corrige_run": 9, "cle_class_with_traps": 25}

LIES = {"link": "17", "rename": "4", "close": "4", "unlink": "5"}  # EEXIST, EINTR, EINTR, EIO


def lay_out(folder, files, programs):
    etape4 = encrypted(b"Bravo !\n")
    with open(os.path.join(folder, "Etape4.bin"), "wb") as f:
        f.write(etape4)
    with open(os.path.join(folder, "texte"), "wb") as f:
        f.write(TEXT)
    for name, content in files.items():
        path = os.path.join(folder, name)
        if content == ("output",):
            # The right output of the exercise, as a copy.
            with open(path, "wb") as f:
                subprocess.run([os.path.join(programs, "etape3")], cwd=folder, stdout=f,
                               env=dict(os.environ, LC_ALL="C.UTF-8"), check=True)
        elif content == ("class",):
            # A class of two, and each student's right output as a copy.
            subprocess.run([os.path.join(programs, "cle"), "--class", "2", "--seed", "s", "-o", name,
                            "texte"], cwd=folder, check=True, stderr=subprocess.DEVNULL)
            os.makedirs(os.path.join(folder, "copies"))
            for student in ("01", "02"):
                with open(os.path.join(folder, "copies", student + ".txt"), "wb") as f:
                    subprocess.run([os.path.join(programs, "etape3")],
                                   cwd=os.path.join(folder, name, student), stdout=f, check=True)
        elif isinstance(content, tuple):
            os.symlink(content[1], path)
        else:
            with open(path, "wb") as f:
                f.write(content.encode() if isinstance(content, str) else content)
            if name == "old.bin":
                os.chmod(path, 0o640)


def run(programs, library, mode, fail, folder):
    name, program, args, files, stdin, to_pipe = mode
    env = dict(os.environ, LD_PRELOAD=library, LC_ALL="C.UTF-8", LANGUAGE="",
               ASAN_OPTIONS="verify_asan_link_order=0:detect_leaks=0",
               TMPDIR=os.path.join(folder, "..", "tmp"))
    env.pop("ETAPE3_FAIL", None)
    if fail.startswith("count:"):
        env["ETAPE3_FAIL_COUNT"] = fail[len("count:"):]
    else:
        env["ETAPE3_FAIL"] = fail
    command = [os.path.join(programs, program)] + [
        os.path.join(programs, a[1]) if isinstance(a, tuple) else a for a in args]
    stdin_file = open(os.path.join(folder, stdin), "rb") if stdin else subprocess.DEVNULL
    out_path = os.path.join(folder, "..", "stdout")
    try:
        if to_pipe:
            p = subprocess.run(command, cwd=folder, env=env, stdin=stdin_file,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
            out = p.stdout
        else:
            with open(out_path, "wb") as out_file:
                p = subprocess.run(command, cwd=folder, env=env, stdin=stdin_file,
                                   stdout=out_file, stderr=subprocess.PIPE, timeout=20)
            with open(out_path, "rb") as f:
                out = f.read()
    finally:
        if stdin:
            stdin_file.close()
    return p.returncode, out, p.stderr.decode("utf-8", "replace")


def snapshot(folder, inside=""):
    found = {}
    for entry in os.listdir(os.path.join(folder, inside)):
        name = os.path.join(inside, entry)
        path = os.path.join(folder, name)
        if os.path.islink(path):
            found[name] = ("link", os.readlink(path))
        elif os.path.isdir(path):
            found[name] = (oct(os.stat(path).st_mode & 0o777), "folder")
            found.update(snapshot(folder, name))
        else:
            with open(path, "rb") as f:
                found[name] = (oct(os.stat(path).st_mode & 0o777), f.read())
    return found


def problems(program, mode, status, out, err, before, after, reference, left_in_tmp=()):
    """What is wrong with a run, in words; empty when it ended well."""
    wrong = []
    ref_status, ref_out, ref_err, ref_after = reference
    if status not in (0, 1, 2):
        wrong.append(f"status {status}")
    lines = [line for line in err.splitlines() if line]
    # What a run without faults says of its work (cle: 2 students' folders
    # in classe/ ...) is no message of a failure.
    told = set(ref_err.splitlines()) if ref_status == 0 else set()
    errors = [line for line in lines if ": warning: " not in line and line not in told]
    if any(not line.startswith(program + ": ") for line in lines):
        wrong.append("a line on standard error that is not the program's message")
    if status == 0 and errors:
        wrong.append("a message with status 0")
    # corrige tells of a copy or a run that a failure spoiled in its report,
    # which it finishes with its count: status 1, with no message. (Only the
    # program's own process fails a call: a child that it forks would fail
    # the same call again, before it runs its program.)
    reported = (program == "corrige" and status == 1 and
                b" wrong out of " in out.splitlines()[-1] if out.strip() else False)
    if status in (1, 2) and len(errors) != 1 and not (reported and not errors):
        wrong.append(f"{len(errors)} messages with status {status}")
    if status == 0:
        if out != ref_out:
            wrong.append("standard output differs from a run without faults")
    elif not ref_out.startswith(out) and not reported:
        wrong.append("standard output is not a prefix of a run without faults")
    # Files: those of the start, as they were or as a run without faults
    # leaves them; no other name.
    extra = set(after) - set(before) - set(ref_after)
    if extra:
        wrong.append("left " + ", ".join(sorted(extra)))
    for file, state in after.items():
        allowed = [before.get(file), ref_after.get(file)]
        # corrige's notes hold the verdicts of its report, that copy unreadable too.
        notes = reported and file.endswith(".csv") and state[1].count(b"\r\n") == \
            ref_after.get(file, (None, b""))[1].count(b"\r\n")
        if state not in allowed and not notes:
            wrong.append(f"{file} is neither as it was nor as it should be")
    if status == 0 and set(after) != set(ref_after):
        wrong.append("status 0 without the files of a run without faults")
    if "s.conf" in after and "k.conf" not in after:
        wrong.append("the students' file without the key")
    if left_in_tmp:
        wrong.append("left in TMPDIR: " + ", ".join(left_in_tmp))
    return wrong


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("programs")
    parser.add_argument("library")
    parser.add_argument("--every", type=int, default=1)
    parser.add_argument("--mode")
    options = parser.parse_args()
    options.programs = os.path.abspath(options.programs)
    runs = 0
    failures = []
    scratch = tempfile.mkdtemp(prefix="etape3-faults-")
    try:
        for mode in MODES:
            name, program = mode[0], mode[1]
            if options.mode and name != options.mode:
                continue
            folder = os.path.join(scratch, "work")

            tmp = os.path.join(scratch, "tmp")

            def fresh():
                for made in (folder, tmp):
                    shutil.rmtree(made, ignore_errors=True)
                    os.makedirs(made)

            fresh()
            lay_out(folder, mode[3], options.programs)
            counts_file = os.path.join(scratch, "counts")
            status, out, err = run(options.programs, options.library, mode, "count:" + counts_file, folder)
            reference = (status, out, err, snapshot(folder))
            if status != 0:
                failures.append(f"{name}: fails without a fault ({status}): {err.strip()}")
                continue
            with open(counts_file) as f:
                counts = dict((k, int(v)) for k, v in (line.split() for line in f))
            passes = [("any:{k}:once", counts["any"]), ("any:{k}:once:4", counts["any"])]
            passes += [(family + ":{k}:lie:" + errno, counts.get(family, 0)) for family, errno in LIES.items()]
            every = max(options.every, EVERY.get(name, 1))
            for pattern, total in passes:
                for k in range(1, total + 1, every):
                    fresh()
                    lay_out(folder, mode[3], options.programs)
                    before = snapshot(folder)
                    fail = pattern.format(k=k)
                    try:
                        status, out, err = run(options.programs, options.library, mode, fail, folder)
                    except subprocess.TimeoutExpired:
                        failures.append(f"{name} with {fail}: did not end within 20 s")
                        continue
                    runs += 1
                    wrong = problems(program, mode, status, out, err, before, snapshot(folder), reference,
                                     os.listdir(tmp))
                    if wrong:
                        failures.append(f"{name} with {fail}: " + "; ".join(wrong) +
                                        f" (status {status}, standard error {err.strip()!r})")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    for failure in failures:
        print(failure, file=sys.stderr)
    print(f"{runs} runs with one call failing, {len(failures)} that ended badly")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
