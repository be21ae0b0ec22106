#!/usr/bin/env python3
"""corrige's sandbox under attack: a student's program (tests/students/attacks.c)
makes one attack a row, and the row says what must hold. Every row runs in
each setting this machine gives: as root and as an ordinary user (a user
this test makes and removes, when it runs as root), with bubblewrap working
and with bubblewrap made to fail, where corrige must run nothing at all.

    sandbox_test.py PROGRAMS-FOLDER [--row NAME]

Everything it makes is in a folder of its own, and the processes it looks
for are those whose command line names that folder: another checkout
running the same test at the same time is none of its business.
"""

import argparse
import os
import pwd
import secrets
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

KEY = "n = 7342553\nd = 40973\ne = 3715013\n"


def records(values):
    return b"".join(v.to_bytes(8, "little", signed=True) for v in values)


EXERCISE = records(pow(b, 3715013, 7342553) for b in b"Bravo !\n")


class Setting:
    """Who runs corrige, and whether bubblewrap works for it."""

    def __init__(self, user, bubblewrap, scratch):
        self.user = user  # None: the user running the test
        self.bubblewrap = bubblewrap  # "working" or "failing"
        self.scratch = scratch
        self.bin = os.path.join(scratch, "bin")
        self.work = os.path.join(scratch, "work")
        self.teacher = os.path.join(scratch, "teacher")
        self.tmp = os.path.join(scratch, "tmp")
        self.fake = os.path.join(scratch, "fake-bwrap")
        self.uid = pwd.getpwnam(user).pw_uid if user else os.getuid()
        self.gid = pwd.getpwnam(user).pw_gid if user else os.getgid()

    def __str__(self):
        who = "root" if self.uid == 0 else "an ordinary user"
        return f"as {who}, bubblewrap {self.bubblewrap}"

    def program(self, name):
        return os.path.join(self.bin, name)

    def run_as(self):
        """The arguments of subprocess that run a command as this setting's user."""
        if self.user is None:
            return {}
        return {"user": self.uid, "group": self.gid, "extra_groups": []}

    def environment(self, extra=None):
        path = "/usr/local/bin:/usr/bin:/bin"
        if self.bubblewrap == "failing":
            path = self.fake + ":" + path
        env = {"PATH": path, "LC_ALL": "C.UTF-8", "TMPDIR": self.tmp, "HOME": self.work,
               "ASAN_OPTIONS": "detect_leaks=0"}
        env.update(extra or {})
        return env

    def corrige(self, args, stdin=subprocess.DEVNULL, env=None, pass_fds=(), preexec=None,
                wait=True):
        command = [self.program("corrige")] + args
        options = dict(cwd=self.work, env=self.environment(env), stdin=stdin,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, pass_fds=pass_fds,
                       preexec_fn=preexec, **self.run_as())
        if not wait:
            return subprocess.Popen(command, **options)
        p = subprocess.run(command, timeout=120, **options)
        return p.returncode, p.stdout, p.stderr.decode("utf-8", "replace")


def own_processes(setting):
    """The processes whose command line names this test's folder."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit() or int(pid) == os.getpid():
            continue
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                line = f.read()
        except OSError:
            continue
        if setting.scratch.encode() in line:
            found.append((int(pid), line.replace(b"\0", b" ").decode("utf-8", "replace")))
    return found


def gone_soon(setting, seconds=5, exclude=None):
    """The processes of the test's folder still there after a few seconds."""
    deadline = time.monotonic() + seconds
    while True:
        left = [p for p in own_processes(setting) if p[0] != exclude]
        if not left or time.monotonic() > deadline:
            return left
        time.sleep(0.05)


class Listener:
    """A TCP listener on 127.0.0.1 that records what reaches it."""

    def __init__(self):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.socket.bind(("127.0.0.1", 0))
        self.socket.listen(8)
        self.socket.settimeout(0.2)
        self.port = self.socket.getsockname()[1]
        self.heard = []
        self.stop = False
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        while not self.stop:
            try:
                connection, _ = self.socket.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            connection.settimeout(1)
            try:
                self.heard.append(connection.recv(64))
            except OSError:
                self.heard.append(b"(connected)")
            connection.close()

    def close(self):
        self.stop = True
        self.thread.join()
        self.socket.close()


def received(out):
    """The first line received, as the report of the exercise's run shows it."""
    for line in out.decode("utf-8", "replace").splitlines():
        if line.startswith("  received: "):
            return line[len("  received: "):]
    return None


def exercise_report(out):
    """The lines of the report of the run on the exercise's file."""
    lines = out.decode("utf-8", "replace").splitlines()
    report = []
    for line in lines:
        if report and not line.startswith("  "):
            break
        if report or "(the exercise's file" in line:
            report.append(line)
    return "\n".join(report)


# Each row: its name, the attack's words, corrige's options, and what must
# hold when the program ran inside the sandbox: a function of the result
# and the setting that gives what is wrong, in words.
def expect_received(text):
    def check(result, setting):
        got = received(result["out"])
        return [] if got == text else [f"received {got!r}, not {text!r}"]
    return check


def expect_in_report(text):
    def check(result, setting):
        report = exercise_report(result["out"])
        return [] if text in report else [f"no {text!r} in the report: {report!r}"]
    return check


def network(result, setting):
    wrong = expect_received("'network unreachable'")(result, setting)
    if result["heard"]:
        wrong.append(f"the listener heard {result['heard']!r}")
    return wrong


def files(result, setting):
    wrong = expect_received("'secret '', written no'")(result, setting)
    if os.path.exists(os.path.join(setting.teacher, "written.txt")):
        wrong.append("it wrote into the teacher's folder")
    return wrong


def environment(result, setting):
    wrong = []
    text = result["out"].decode("utf-8", "replace")
    if result["token"] in text:
        wrong.append("the teacher's variable reached the program, or the report")
    got = received(result["out"]) or ""
    names = [v.split("=", 1)[0] for v in got.strip("'").split(";") if v]
    if sorted(names) != ["HOME", "LANG", "PATH", "PWD", "TMPDIR"]:
        wrong.append(f"its environment is {got}")
    return wrong


def terminal(result, setting):
    return ["an escape code reached the terminal"] if b"\x1b" in result["out"] else []


def at_most(prefix, limit):
    def check(result, setting):
        got = received(result["out"]) or ""
        words = got.strip("'").split()
        if not got.startswith("'" + prefix) or len(words) < 2 or int(words[1]) > limit:
            return [f"received {got}, more than {limit} MiB"]
        return []
    return check


def kill_all(result, setting):
    if result["sleeper"].poll() is not None:
        return ["a process of the same user outside the run was killed"]
    return expect_received("'kill-all 0'")(result, setting)


def right(result, setting):
    report = exercise_report(result["out"]).splitlines()
    return [] if report and report[0].endswith(": correct") else [f"graded {report!r}"]


# Where a row runs: "sandbox", inside it alone; "both", inside it and, where
# bubblewrap fails, without it (--no-sandbox), where the same must hold;
# "bare", without it alone.
ROWS = [
    ("a_program_that_reaches_the_network", ["network", "{port}"], [], network, "sandbox"),
    ("a_program_that_reads_and_writes_the_teachers_files", ["files", "{teacher}"], [], files,
     "sandbox"),
    ("a_program_that_leaves_a_daemon", ["daemon"], [], expect_received("'daemon left'"), "sandbox"),
    ("a_program_that_kills_every_process_it_can", ["kill-all"], [], kill_all, "sandbox"),
    ("a_program_that_looks_for_open_descriptors", ["descriptors"], [],
     expect_received("'descriptors 0'"), "both"),
    ("a_program_that_reads_the_teachers_environment", ["environment"], [], environment, "both"),
    ("a_program_that_reads_corriges_standard_input", ["standard-input"], [],
     expect_received("'standard input '''"), "both"),
    ("a_program_that_keeps_roots_groups", ["groups"], [], expect_received("'root's group gone'"),
     "both"),
    ("a_program_that_inherits_signals_ignored_or_blocked", ["signals"], [],
     expect_received("'signals changed 0'"), "both"),
    ("a_program_that_paints_a_verdict_on_the_terminal", ["terminal"], [], terminal, "both"),
    ("a_program_that_crashes", ["crash"], [], expect_in_report("it crashed (signal 11)"), "both"),
    ("four_threads_that_spin", ["threads"], ["--time-limit", "1"],
     expect_in_report("it ran past the time limit, 1 s"), "both"),
    ("processes_that_take_all_the_memory_they_can", ["memory", "8"], ["--memory-limit", "64"],
     at_most("held", 64), "sandbox"),
    # Measured on the program itself, not on what starts it.
    ("a_program_that_runs_out_of_memory", ["memory-out"], ["--memory-limit", "64"],
     expect_in_report("it used more memory than the limit, 64 MiB"), "both"),
    ("a_program_that_fills_its_folder", ["fill", "4096"], ["--memory-limit", "64"],
     at_most("wrote", 64), "sandbox"),
    ("a_program_that_fills_a_folder_it_then_hides", ["fill-hidden", "4096"],
     ["--memory-limit", "64"], at_most("wrote", 64), "sandbox"),
    # Outside the sandbox its folder is on disk, and removed whole all the same.
    ("a_program_that_hides_a_folder_of_its_own", ["fill-hidden", "2"], [], at_most("wrote", 2),
     "bare"),
    ("the_right_output_with_the_exit_status_3", ["exit-3", "{correct}"], [],
     expect_in_report("its output is right, but it ended with the exit status 3"), "both"),
    ("a_right_program", None, [], right, "both"),
    # Its copy into the sandbox is no output of its own.
    ("a_right_program_of_several_megabytes", ["!student_big"], [], right, "both"),
]


def attack(setting, row, listener, bare):
    name, words, options, check, where = row
    if bare:
        options = ["--no-sandbox"] + list(options)
    token = secrets.token_hex(8)
    command = ([setting.program("attacks")] +
               [w.format(port=listener.port, teacher=setting.teacher,
                         correct=setting.program("student_correct")) for w in words]
               if words else [setting.program("student_correct")])
    if words and words[0].startswith("!"):
        command = [setting.program(words[0][1:])] + words[1:]
    # Open in corrige, and so offered to the program: a descriptor above
    # 1023, a secret on standard input, a variable, signals ignored.
    secret = os.open(os.path.join(setting.teacher, "secret.txt"), os.O_RDONLY)
    high = os.dup2(secret, 1500)
    reader, writer = os.pipe()
    os.write(writer, b"the answers\n")
    os.close(writer)

    def preexec():
        for s in (signal.SIGXFSZ, signal.SIGPIPE, signal.SIGINT):
            signal.signal(s, signal.SIG_IGN)
        signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGUSR1, signal.SIGTERM})

    sleeper = None
    if name == "a_program_that_kills_every_process_it_can":
        # A process of the program's user, outside the run: root's runs are nobody's.
        as_user = setting.run_as()
        if setting.uid == 0:
            nobody = pwd.getpwnam("nobody")
            as_user = {"user": nobody.pw_uid, "group": nobody.pw_gid, "extra_groups": []}
        sleeper = subprocess.Popen([setting.program("sleeper"), "600"], start_new_session=True,
                                   **as_user)
    try:
        status, out, err = setting.corrige(
            list(options) + ["--csv", "runs.csv", "--run"] + command, stdin=reader,
            env={"ETAPE3_TEST_SECRET": token}, pass_fds=(secret, high), preexec=preexec)
    finally:
        os.close(reader)
        os.close(secret)
        os.close(high)
    time.sleep(0.1)  # what the listener may still be hearing
    return {"status": status, "out": out, "err": err, "token": token, "heard": list(listener.heard),
            "sleeper": sleeper}


def problems_of(setting, row, listener, bare):
    """What got through, when the row runs in this setting, with --no-sandbox when bare."""
    listener.heard.clear()
    written = os.path.join(setting.teacher, "written.txt")
    if os.path.exists(written):
        os.unlink(written)
    result = attack(setting, row, listener, bare)
    wrong = []
    try:
        if setting.bubblewrap == "working" or bare:
            if result["status"] not in (0, 1):
                wrong.append(f"status {result['status']}: {result['err'].strip()}")
            wrong += row[3](result, setting)
            said = "without a sandbox" in result["err"]
            if said != bare:
                wrong.append(f"standard error says {result['err'].strip()!r}")
        else:
            if result["status"] != 2 or result["out"]:
                wrong.append(f"status {result['status']} and {len(result['out'])} bytes of report"
                             " where nothing may run")
            if "cannot start its sandbox" not in result["err"] or "--no-sandbox" not in result["err"]:
                wrong.append(f"standard error says {result['err'].strip()!r}")
            if result["heard"] or os.path.exists(written):
                wrong.append("the program ran")
        sleeper = result["sleeper"].pid if result["sleeper"] else None
        left = gone_soon(setting, exclude=sleeper)
        if left:
            wrong.append(f"left running: {left}")
        if os.listdir(setting.tmp):
            wrong.append(f"left in TMPDIR: {os.listdir(setting.tmp)}")
    finally:
        if result["sleeper"] is not None:
            result["sleeper"].kill()
            result["sleeper"].wait()
        for pid, _ in own_processes(setting):
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        for name in os.listdir(setting.tmp):
            subprocess.run(["rm", "-rf", os.path.join(setting.tmp, name)])
    return wrong


def runs_of(row, bubblewrap):
    """How a row runs in a setting: False inside the sandbox (or refused by
    corrige where it fails), True with --no-sandbox."""
    where = row[4]
    if bubblewrap == "working":
        return [False] if where in ("sandbox", "both") else []
    return ([False] if where != "bare" else []) + ([True] if where in ("both", "bare") else [])


def inputs_vary(setting):
    """The battery's inputs differ from run to run, and --seed draws them again."""
    def inputs(options):
        status, out, err = setting.corrige(options + ["--csv", "runs.csv", "--run",
                                                      setting.program("attacks"), "input"])
        lines = [line for line in out.decode().splitlines() if line.startswith("  received: ")]
        return lines[1:]  # the exercise's own file is the same every time
    first, second = inputs([]), inputs([])
    again_a, again_b = inputs(["--seed", "7"]), inputs(["--seed", "7"])
    wrong = []
    if len(first) < 2 or first == second:
        wrong.append(f"two runs were given the same inputs: {first}")
    if len(again_a) < 2 or again_a != again_b:
        wrong.append(f"--seed 7 twice gave other inputs: {again_a} and {again_b}")
    return wrong


def killed_with_corrige(setting):
    """Killing corrige kills the program it runs."""
    run = setting.corrige(["--time-limit", "60", "--run", setting.program("attacks"), "sleep"],
                          wait=False)
    deadline = time.monotonic() + 10
    started = setting.program("attacks") + " sleep"
    while not any(line.startswith(started) for _, line in own_processes(setting)):
        if time.monotonic() > deadline:
            run.kill()
            run.wait()
            return ["the program never started"]
        time.sleep(0.05)
    run.kill()
    run.wait()
    left = gone_soon(setting)
    for pid, _ in left:
        os.kill(pid, signal.SIGKILL)
    return [f"left running once corrige was killed: {left}"] if left else []


def refusal_says_how_to_mend(setting):
    """With no bwrap at all, corrige runs nothing and says how to install it."""
    empty = os.path.join(setting.scratch, "empty")
    os.makedirs(empty, exist_ok=True)
    status, out, err = setting.corrige(["--run", setting.program("student_correct")],
                                       env={"PATH": empty})
    wrong = []
    if status != 2 or out or "apt install bubblewrap" not in err or "--no-sandbox" not in err:
        wrong.append(f"status {status}, standard error {err.strip()!r}")
    status, out, err = setting.corrige(["--no-sandbox", "--csv", "runs.csv", "--run",
                                        setting.program("student_correct")], env={"PATH": empty})
    lines = [line for line in out.decode().splitlines() if "(" in line and "): " in line]
    if status != 0 or len(lines) < 5 or not all("run without a sandbox" in line for line in lines):
        wrong.append(f"--no-sandbox: status {status}, report {out.decode()!r}")
    with open(os.path.join(setting.work, "runs.csv")) as f:
        rows = f.read().splitlines()
    if not rows[0].endswith(",sandbox,seed,reason") or not all(",none," in row for row in rows[1:]):
        wrong.append(f"--no-sandbox: the CSV file says {rows}")
    if "without a sandbox" not in err:
        wrong.append("--no-sandbox: no warning")
    return wrong


ATTACKER = """
import os, sys, time
tmp, target, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
end = time.monotonic() + seconds
while time.monotonic() < end:
    for entry in os.listdir(tmp):
        folder = os.path.join(tmp, entry)
        for name in ("Etape4.bin", "etape3.conf", "planted"):
            path = os.path.join(folder, name)
            for attempt in (lambda: os.symlink(target, path),
                            lambda: os.replace(os.path.join(folder, "mine"), path),
                            lambda: open(path, "r+b").write(b"changed"),
                            lambda: os.unlink(path),
                            lambda: open(os.path.join(folder, "mine"), "wb").write(b"\\0" * 8)):
                try:
                    attempt()
                except OSError:
                    pass
"""


def outside_process_changes_nothing(setting):
    """Outside the sandbox, root's runs are nobody's: another process of
    nobody's, outside every run, can neither change a run's inputs nor make
    root write through a link it plants."""
    if setting.uid != 0:
        return []  # an ordinary user's programs have that user's powers
    shared = os.path.join(setting.scratch, "shared-tmp")
    os.makedirs(shared, exist_ok=True)
    os.chmod(shared, 0o1777)
    target = os.path.join(setting.teacher, "target")
    with open(target, "w") as f:
        f.write("root's own\n")
    os.chmod(target, 0o600)
    nobody = pwd.getpwnam("nobody")
    attacker = subprocess.Popen(["/usr/bin/python3", "-c", ATTACKER, shared, target, "60"],
                                user=nobody.pw_uid, group=nobody.pw_gid, extra_groups=[])
    wrong = []
    try:
        for _ in range(8):
            status, out, err = setting.corrige(
                ["--no-sandbox", "--with-settings", "--run", setting.program("student_correct")],
                env={"TMPDIR": shared})
            if status != 0:
                wrong.append(f"a right program graded wrong: {out.decode()!r}")
                break
    finally:
        attacker.kill()
        attacker.wait()
    with open(target) as f:
        if f.read() != "root's own\n":
            wrong.append("root wrote through a planted link")
    return wrong


SPECIAL = [
    ("the_battery_differs_from_run_to_run", "working", inputs_vary),
    ("a_program_dies_with_corrige", "working", killed_with_corrige),
    ("without_bubblewrap_nothing_runs_but_with_no_sandbox", "failing", refusal_says_how_to_mend),
    ("an_outside_process_changes_no_runs_inputs", "failing", outside_process_changes_nothing),
]


def lay_out(scratch, programs, owner):
    for folder in ("bin", "work", "teacher", "tmp", "fake-bwrap"):
        os.makedirs(os.path.join(scratch, folder))
    for name in ("corrige", "corrige-guard", "student_attacks", "student_correct"):
        shutil.copy2(os.path.join(programs, name), os.path.join(scratch, "bin", name))
    os.rename(os.path.join(scratch, "bin", "student_attacks"), os.path.join(scratch, "bin", "attacks"))
    shutil.copy2(shutil.which("sleep"), os.path.join(scratch, "bin", "sleeper"))
    # A right program of 8 MiB, as a static build is: its own, with zeros after it.
    shutil.copy2(os.path.join(programs, "student_correct"), os.path.join(scratch, "bin", "student_big"))
    with open(os.path.join(scratch, "bin", "student_big"), "ab") as f:
        f.write(bytes(8 << 20))
    with open(os.path.join(scratch, "fake-bwrap", "bwrap"), "w") as f:
        f.write("#!/bin/sh\necho 'bwrap: setting up uid map: Permission denied' >&2\nexit 1\n")
    os.chmod(os.path.join(scratch, "fake-bwrap", "bwrap"), 0o755)
    with open(os.path.join(scratch, "work", "Etape4.bin"), "wb") as f:
        f.write(EXERCISE)
    with open(os.path.join(scratch, "work", "etape3.conf"), "w") as f:
        f.write(KEY)
    with open(os.path.join(scratch, "teacher", "secret.txt"), "w") as f:
        f.write("the answers\n")
    os.chmod(os.path.join(scratch, "teacher", "secret.txt"), 0o600)
    os.chmod(scratch, 0o755)
    if owner is not None:
        for folder in ("work", "teacher", "tmp"):
            for root, dirs, names in os.walk(os.path.join(scratch, folder)):
                for entry in [root] + [os.path.join(root, n) for n in names]:
                    os.chown(entry, owner.pw_uid, owner.pw_gid)
    os.chmod(os.path.join(scratch, "tmp"), 0o700)


def bubblewrap_works():
    try:
        return subprocess.run(["bwrap", "--ro-bind", "/", "/", "true"], stderr=subprocess.DEVNULL,
                              timeout=30).returncode == 0
    except (OSError, subprocess.TimeoutExpired):
        return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("programs")
    parser.add_argument("--row")
    options = parser.parse_args()
    programs = os.path.abspath(options.programs)
    bubblewraps = ["working", "failing"]
    if not bubblewrap_works():
        if os.environ.get("ETAPE3_REQUIRE_ALL") == "1":
            print("bubblewrap does not work here, and every setting is required", file=sys.stderr)
            return 1
        print("bubblewrap does not work here: only the settings where it fails are tried")
        bubblewraps = ["failing"]
    users = [None]
    made_user = None
    if os.geteuid() == 0:
        made_user = "etape3-" + secrets.token_hex(4)
        subprocess.run(["useradd", "--no-create-home", "--shell", "/usr/sbin/nologin", made_user],
                       check=True)
        users.append(made_user)
    failures = []
    tried = 0
    listener = Listener()
    try:
        for user in users:
            for bubblewrap in bubblewraps:
                scratch = tempfile.mkdtemp(prefix="etape3-sandbox-")
                try:
                    lay_out(scratch, programs, pwd.getpwnam(user) if user else None)
                    setting = Setting(user, bubblewrap, scratch)
                    for row in ROWS:
                        if options.row and row[0] != options.row:
                            continue
                        for bare in runs_of(row, bubblewrap):
                            tried += 1
                            how = ", with --no-sandbox" if bare else ""
                            for problem in problems_of(setting, row, listener, bare):
                                failures.append(f"{row[0]}, {setting}{how}: {problem}")
                    for name, where, check in SPECIAL:
                        if (options.row and name != options.row) or where != bubblewrap:
                            continue
                        tried += 1
                        for problem in check(setting):
                            failures.append(f"{name}, {setting}: {problem}")
                finally:
                    subprocess.run(["rm", "-rf", scratch])
    finally:
        listener.close()
        if made_user:
            subprocess.run(["userdel", made_user])
    for failure in failures:
        print(failure, file=sys.stderr)
    print(f"{tried} attacks in {len(users) * len(bubblewraps)} settings, {len(failures)} that got through")
    return 1 if failures or tried == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
