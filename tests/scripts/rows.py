"""What the tables of rows of the script tests share: a check that says
what it found, and the loop that runs the rows, or those a pattern finds,
each on the same fixture, saying each row's result."""
import os
import re
import shutil
import sys


def expect(condition, message):
    if not condition:
        raise AssertionError(message)


def run_rows(namespace, fixture):
    """Runs the functions row_NAME of namespace on fixture(BUILD_DIR), whose
    root is removed at the end; sys.argv is BUILD_DIR [REGEX].  Returns the
    exit status."""
    build = os.path.abspath(sys.argv[1])
    wanted = re.compile(sys.argv[2]) if len(sys.argv) > 2 else None
    rows = [(name[4:], f) for name, f in namespace.items() if name.startswith("row_")]
    made = fixture(build)
    failed = []
    try:
        for name, row in rows:
            if wanted and not wanted.search(name):
                continue
            try:
                row(made)
                print(f"ok   {name}")
            except Exception as e:  # a row's failure, said, and the next row run
                failed.append(name)
                print(f"FAIL {name}: {e}")
    finally:
        shutil.rmtree(made.root, ignore_errors=True)
    if failed:
        print(f"{len(failed)} rows failed: {', '.join(failed)}")
        return 1
    return 0
