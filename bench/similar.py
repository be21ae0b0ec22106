#!/usr/bin/python3
"""How well corrige --similar tells copies from students who worked alone,
and how fast it compares a cohort.

  /usr/bin/python3 bench/similar.py BUILD_FOLDER [SEEDS] [ROUNDS]

For each seed (1 to 6 by default), a class of 30 independent solutions in
C and 30 in Python (tests/scripts/similar_corpus.py), and a copy of every
third one through each disguise, a class for each disguise: the copies
found (recall) and the independent pairs flagged. Then 300 C programs,
44,850 pairs, compared on 2 processors: min / median / max of ROUNDS (5)
runs, and the peak memory.
"""
import csv
import os
import random
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "scripts"))
import similar_corpus  # noqa: E402

BUILD = os.path.abspath(sys.argv[1])
SEEDS = int(sys.argv[2]) if len(sys.argv) > 2 else 6
ROUNDS = int(sys.argv[3]) if len(sys.argv) > 3 else 5
CORRIGE = os.path.join(BUILD, "corrige")
work = tempfile.mkdtemp(prefix="etape3-similar-bench-")


def compare(folder, *run_with):
    out = os.path.join(work, "pairs.csv")
    subprocess.run([*run_with, CORRIGE, "--similar", "--csv", out, folder], stdout=subprocess.DEVNULL,
                   check=False)
    with open(out, newline="") as f:
        return list(csv.DictReader(f))


try:
    found, copies, flagged, independent = {}, {}, {}, {}
    for seed in range(1, SEEDS + 1):
        for name, disguise in similar_corpus.DISGUISES.items():
            folder = os.path.join(work, f"{seed}-{name.replace(' ', '_')}")
            os.makedirs(folder)
            is_copy = {}
            for language, ext in (("c", "c"), ("python", "py")):
                originals = similar_corpus.solutions(language, 30, seed)
                rng = random.Random(seed)
                for i, s in enumerate(originals):
                    with open(os.path.join(folder, f"{language}{i:02}.{ext}"), "w") as f:
                        f.write(s.text())
                for i in range(0, 30, 3):
                    copy = f"{language}{i:02}-copy.{ext}"
                    with open(os.path.join(folder, copy), "w") as f:
                        f.write(disguise(originals[i], rng))
                    is_copy[copy] = f"{language}{i:02}.{ext}"
            for r in compare(folder):
                a, b = sorted(os.path.basename(r[k]) for k in ("first", "second"))
                yes = r["flagged"] == "yes"
                if is_copy.get(b) == a or is_copy.get(a) == b:
                    found[name] = found.get(name, 0) + yes
                    copies[name] = copies.get(name, 0) + 1
                elif a not in is_copy and b not in is_copy:
                    flagged[name] = flagged.get(name, 0) + yes
                    independent[name] = independent.get(name, 0) + 1
            shutil.rmtree(folder)
    print(f"{SEEDS} draws of the corpus, 30 independent solutions a language, "
          f"a copy of every third one:")
    print("| disguise | copies found | independent pairs flagged | precision |")
    print("|---|---|---|---|")
    for name in similar_corpus.DISGUISES:
        precision = found[name] / max(1, found[name] + flagged[name])
        print(f"| {name} | {found[name]}/{copies[name]} ({100 * found[name] / copies[name]:.0f} %) | "
              f"{flagged[name]}/{independent[name]} | {100 * precision:.1f} % |")
    cohort = os.path.join(work, "cohort")
    os.makedirs(cohort)
    for i, s in enumerate(similar_corpus.solutions("c", 300, 7)):
        with open(os.path.join(cohort, f"e{i:03}.c"), "w") as f:
            f.write(s.text())
    # Two of the processors this may use.
    two = sorted(os.sched_getaffinity(0))[:2]
    times = []
    for _ in range(ROUNDS):
        start = time.perf_counter()
        compare(cohort, "taskset", "-c", ",".join(map(str, two)))
        times.append(time.perf_counter() - start)
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    print(f"300 programs, 44,850 pairs, 2 processors: {min(times):.3f} / "
          f"{statistics.median(times):.3f} / {max(times):.3f} s, {peak // 1024} MiB at most")
finally:
    shutil.rmtree(work, ignore_errors=True)
