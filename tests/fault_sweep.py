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
]

LIES = {"link": "17", "rename": "4", "close": "4", "unlink": "5"}  # EEXIST, EINTR, EINTR, EIO


def lay_out(folder, files):
    etape4 = encrypted(b"Bravo !\n")
    with open(os.path.join(folder, "Etape4.bin"), "wb") as f:
        f.write(etape4)
    with open(os.path.join(folder, "texte"), "wb") as f:
        f.write(TEXT)
    for name, content in files.items():
        path = os.path.join(folder, name)
        if isinstance(content, tuple):
            os.symlink(content[1], path)
        else:
            with open(path, "wb") as f:
                f.write(content.encode() if isinstance(content, str) else content)
            if name == "old.bin":
                os.chmod(path, 0o640)


def run(programs, library, mode, fail, folder):
    name, program, args, files, stdin, to_pipe = mode
    env = dict(os.environ, LD_PRELOAD=library, LC_ALL="C.UTF-8", LANGUAGE="",
               ASAN_OPTIONS="verify_asan_link_order=0:detect_leaks=0")
    env.pop("ETAPE3_FAIL", None)
    if fail.startswith("count:"):
        env["ETAPE3_FAIL_COUNT"] = fail[len("count:"):]
    else:
        env["ETAPE3_FAIL"] = fail
    command = [os.path.join(programs, program)] + args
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


def snapshot(folder):
    found = {}
    for entry in os.listdir(folder):
        path = os.path.join(folder, entry)
        if os.path.islink(path):
            found[entry] = ("link", os.readlink(path))
        else:
            with open(path, "rb") as f:
                found[entry] = (oct(os.stat(path).st_mode & 0o777), f.read())
    return found


def problems(program, mode, status, out, err, before, after, reference):
    """What is wrong with a run, in words; empty when it ended well."""
    wrong = []
    ref_status, ref_out, _, ref_after = reference
    if status not in (0, 1, 2):
        wrong.append(f"status {status}")
    lines = [line for line in err.splitlines() if line]
    errors = [line for line in lines if ": warning: " not in line]
    if any(not line.startswith(program + ": ") for line in lines):
        wrong.append("a line on standard error that is not the program's message")
    if status == 0 and errors:
        wrong.append("a message with status 0")
    if status in (1, 2) and len(errors) != 1:
        wrong.append(f"{len(errors)} messages with status {status}")
    if status == 0:
        if out != ref_out:
            wrong.append("standard output differs from a run without faults")
    elif not ref_out.startswith(out):
        wrong.append("standard output is not a prefix of a run without faults")
    # Files: those of the start, as they were or as a run without faults
    # leaves them; no other name.
    extra = set(after) - set(before) - set(ref_after)
    if extra:
        wrong.append("left " + ", ".join(sorted(extra)))
    for file, state in after.items():
        allowed = [before.get(file), ref_after.get(file)]
        if state not in allowed:
            wrong.append(f"{file} is neither as it was nor as it should be")
    if status == 0 and set(after) != set(ref_after):
        wrong.append("status 0 without the files of a run without faults")
    if "s.conf" in after and "k.conf" not in after:
        wrong.append("the students' file without the key")
    return wrong


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("programs")
    parser.add_argument("library")
    parser.add_argument("--every", type=int, default=1)
    parser.add_argument("--mode")
    options = parser.parse_args()
    runs = 0
    failures = []
    scratch = tempfile.mkdtemp(prefix="etape3-faults-")
    try:
        for mode in MODES:
            name, program = mode[0], mode[1]
            if options.mode and name != options.mode:
                continue
            folder = os.path.join(scratch, "work")

            def fresh():
                shutil.rmtree(folder, ignore_errors=True)
                os.makedirs(folder)

            fresh()
            lay_out(folder, mode[3])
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
            for pattern, total in passes:
                for k in range(1, total + 1, options.every):
                    fresh()
                    lay_out(folder, mode[3])
                    before = snapshot(folder)
                    fail = pattern.format(k=k)
                    try:
                        status, out, err = run(options.programs, options.library, mode, fail, folder)
                    except subprocess.TimeoutExpired:
                        failures.append(f"{name} with {fail}: did not end within 20 s")
                        continue
                    runs += 1
                    wrong = problems(program, mode, status, out, err, before, snapshot(folder), reference)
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
