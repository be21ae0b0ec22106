#!/usr/bin/python3
"""The web page in a real browser: headless Chromium, driven by Selenium,
against a server on 127.0.0.1 that the test starts and stops, and held
against what the programs themselves write.

  /usr/bin/python3 tests/scripts/web_test.py WEB_FOLDER BUILD_FOLDER [CASE]

WEB_FOLDER is the page (build/web), BUILD_FOLDER holds etape3, chiffre,
cle and corrige. Every request the browser makes is recorded: the page's
own by its server, anything else by a proxy that answers none of them.
Where no browser can start, the test says why in one line and passes.
CASE, a regular expression, runs the cases whose names it finds alone
("offline", "example|explained").
"""
import functools
import hashlib
import http.server
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

try:
    from selenium import webdriver
    from selenium.common.exceptions import WebDriverException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError as missing:
    print(f"web page tests: skipped, Selenium cannot be imported ({missing})")
    sys.exit(0)
import bidi  # noqa: E402  Firefox, through WebDriver BiDi

WEB, BUILD = (os.path.abspath(a) for a in sys.argv[1:3])
EXAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "example")
WAIT = 60  # seconds for anything the page does

# The page's own words that the cases wait for, in each language.
WORDS = {
    "en": {"decrypted": "68 records decrypted.", "decrypting": "Decrypting..."},
    "fr": {"decrypted": "68 enregistrements déchiffrés.", "decrypting": "Déchiffrement..."},
}


def axe_source():
    """axe-core's script: from ETAPE3_AXE, npm's global folder, or Debian's."""
    places = [os.environ.get("ETAPE3_AXE", "")]
    try:
        root = subprocess.run(["npm", "root", "-g"], capture_output=True, text=True, timeout=30).stdout.strip()
        places.append(os.path.join(root, "axe-core", "axe.min.js"))
    except (OSError, subprocess.SubprocessError):
        pass
    places.append("/usr/share/nodejs/axe-core/axe.min.js")
    for place in places:
        if place and os.path.isfile(place):
            with open(place, encoding="utf-8") as f:
                return f.read()
    return None


class Page(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".conf": "text/plain", ".bin": "application/octet-stream"}
    requests = []

    def log_message(self, *args):
        pass

    def do_GET(self):
        Page.requests.append(self.path)
        super().do_GET()


class Elsewhere(http.server.BaseHTTPRequestHandler):
    """The proxy for every address but the page's: records and refuses."""
    requests = []

    def log_message(self, *args):
        pass

    def refuse(self):
        Elsewhere.requests.append(f"{self.command} {self.path}")
        self.send_error(403)

    do_GET = do_POST = do_HEAD = do_CONNECT = do_PUT = refuse


class Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        pass  # a browser that drops a connection it no longer needs


def serve(handler, **options):
    server = Server(("127.0.0.1", 0), functools.partial(handler, **options))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def run(program, *args, cwd, stdin=b""):
    done = subprocess.run([os.path.join(BUILD, program), *args], cwd=cwd, input=stdin,
                          capture_output=True, env={**os.environ, "LANG": "C.UTF-8", "LC_ALL": "",
                                                    "LANGUAGE": ""})
    return done


class Browser:
    def __init__(self, work, language, engine="chromium"):
        self.engine = engine
        self.downloads = tempfile.mkdtemp(dir=work)
        home = tempfile.mkdtemp(dir=work)
        if engine == "firefox":
            self.driver = bidi.FirefoxDriver(os.path.join(home, "profile"), language, self.downloads,
                                             proxy.server_port)
            self.driver.set_window_size(1000, 900)
            self.open()
            return
        options = webdriver.ChromeOptions()
        options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
        for argument in ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                         f"--lang={language}", f"--user-data-dir={home}/profile",
                         f"--proxy-server=http://127.0.0.1:{proxy.server_port}",
                         "--no-first-run", "--no-default-browser-check", "--disable-sync",
                         "--disable-background-networking", "--disable-component-update",
                         "--disable-domain-reliability", "--disable-client-side-phishing-detection",
                         "--no-pings", "--disable-features=AutofillServerCommunication,"
                         "OptimizationHints,Translate,MediaRouter,NetworkTimeServiceQuerying,"
                         "InterestFeedContentSuggestions,SigninInterception",
                         "--window-size=1000,900"]:
            options.add_argument(argument)
        options.add_experimental_option("prefs", {
            "intl.accept_languages": language,
            "download.default_directory": self.downloads,
            "download.prompt_for_download": False,
        })
        options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
        service = Service(shutil.which("chromedriver") or "/usr/bin/chromedriver",
                          env={**os.environ, "HOME": home})
        self.driver = webdriver.Chrome(service=service, options=options)
        self.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                    {"behavior": "allow", "downloadPath": self.downloads})
        self.driver.execute_cdp_cmd("Browser.grantPermissions", {
            "origin": f"http://127.0.0.1:{server.server_port}",
            "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        self.open()

    @property
    def chromium(self):
        return self.engine == "chromium"

    def open(self, fragment="", port=None):
        self.driver.get(f"http://127.0.0.1:{port or server.server_port}/index.html{fragment}")
        self.until(lambda: "ready" in (self.driver.find_element(By.TAG_NAME, "body").get_attribute("class") or ""))
        if not self.chromium:
            # Firefox lets no script read the clipboard: what the page writes there is kept to be read.
            self.driver.execute_script("""
                const write = navigator.clipboard.writeText.bind(navigator.clipboard);
                navigator.clipboard.writeText = text => { window.copied = text; return write(text); };""")

    def from_the_top(self):
        """The focus on the page's first control, at its top."""
        self.driver.execute_script("window.scrollTo(0, 0); document.getElementById('language').focus()")

    def press(self, key):
        """A key pressed where the focus is."""
        if self.chromium:
            ActionChains(self.driver).send_keys(key).perform()
        else:
            self.driver.keys(key)

    def emulate(self, media="", dark=False):
        """Print media, or a dark colour scheme: Chromium's alone."""
        features = [{"name": "prefers-color-scheme", "value": "dark"}] if dark else []
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": media, "features": features})

    def until(self, condition, what="the page"):
        end = time.monotonic() + WAIT
        while time.monotonic() < end:
            try:
                if condition():
                    return
            # Not yet: the page may still be loading, in either driver.
            except (WebDriverException, bidi.BidiError, bidi.NoSuchElement):
                pass
            time.sleep(0.05)
        raise AssertionError(f"{what} did not happen within {WAIT} s")

    def element(self, id):
        return self.driver.find_element(By.ID, id)

    def text(self, id):
        return self.driver.execute_script("return document.getElementById(arguments[0]).textContent", id)

    def type(self, id, value):
        """Replaces what the field holds, as a person does: all of it selected, then typed over."""
        field = self.element(id)
        field.send_keys(Keys.CONTROL, "a")
        field.send_keys(Keys.DELETE)
        field.send_keys(value)

    def leave(self, id, value):
        """A cell filled in and left with Tab: what it then says of it."""
        verdict = f"{id}-verdict"
        self.driver.execute_script("document.getElementById(arguments[0]).textContent = ''", verdict)
        self.type(id, f"{value}\t")
        self.until(lambda: self.text(verdict) != "", f"the verdict on {id}")
        return self.text(verdict)

    def set(self, id, value):
        """A field's value, set without typing."""
        self.driver.execute_script("document.getElementById(arguments[0]).value = arguments[1]", id, value)

    def active(self):
        return self.driver.execute_script(
            "const e = document.activeElement; return e.id || e.getAttribute('href') || e.tagName")

    def shown(self, id):
        return self.driver.execute_script(
            "const e = document.getElementById(arguments[0]); return !!e && e.offsetParent !== null", id)

    def example(self):
        self.driver.execute_script("document.getElementById('decrypt-status').textContent = ''")
        self.click("decrypt-example")
        self.until(lambda: self.text("decrypt-status") == self.words["decrypted"], "the example's decryption")

    def choose(self, id, path):
        self.element(id).send_keys(path)

    def click(self, id):
        self.element(id).click()

    def decrypt(self):
        self.driver.execute_script("document.getElementById('decrypt-status').textContent = ''")
        self.click("decrypt-go")
        self.until(lambda: self.text("decrypt-status") not in ("", self.pending()),
                   "the end of the decryption")

    def submit(self, form, status):
        """Submits a form and waits for its status to say anything."""
        self.driver.execute_script("document.getElementById(arguments[0]).textContent = ''", status)
        self.driver.execute_script("document.getElementById(arguments[0]).requestSubmit()", form)
        self.until(lambda: self.text(status) not in ("", "Checking...", "Vérification..."), f"the end of {form}")

    def check_copy(self, path):
        """The copy at path checked against the example."""
        self.set("check-n", "")
        self.click("check-example")
        self.until(lambda: self.element("check-n").get_attribute("value") == "7342553", "the example's key")
        self.choose("check-copy", path)
        self.submit("check-form", "check-status")

    def language(self):
        return self.driver.execute_script("return document.documentElement.lang")

    @property
    def words(self):
        return WORDS[self.language()]

    def pending(self):
        return self.words["decrypting"]

    def axe(self, state):
        """axe-core's every rule on the page as it is: the violations, each in a line."""
        if not AXE:
            return []
        if not self.driver.execute_script("return !!window.axe"):
            self.driver.execute_script(AXE)
        found = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const rules = axe.getRules().map(rule => rule.ruleId);
            axe.run(document, { runOnly: { type: 'rule', values: rules } })
              .then(r => done(r.violations.map(v => v.id + ': ' + v.help + ' (' +
                    v.nodes.slice(0, 3).map(n => n.target.join(' ')).join(', ') + ')')))
              .catch(e => done(['axe failed: ' + e]));""")
        return [f"{state}: {v}" for v in found]

    def download(self, id, name):
        path = os.path.join(self.downloads, name)
        if os.path.exists(path):
            os.remove(path)
        self.click(id)
        self.until(lambda: os.path.exists(path) and os.path.getsize(path) > 0 and not any(
            n.endswith((".crdownload", ".part")) for n in os.listdir(self.downloads)), f"the download of {name}")
        with open(path, "rb") as f:
            return f.read()

    def clipboard(self):
        if not self.chromium:
            return self.driver.execute_script("return window.copied")
        return self.driver.execute_async_script(
            "const done = arguments[0]; navigator.clipboard.readText().then(done, e => done('failed: ' + e))")

    def warnings(self):
        return [p.text for p in self.element("decrypt-warnings").find_elements(By.TAG_NAME, "p")]

    def requested(self):
        """Every URL the page and its worker asked for."""
        import json
        if not self.chromium:
            return self.driver.requested()
        urls = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                urls.append(message["params"]["request"]["url"])
        return urls

    def quit(self):
        self.driver.quit()


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def same(received, expected, what):
    if received != expected:
        at = next((i for i, (a, b) in enumerate(zip(received, expected)) if a != b),
                  min(len(received), len(expected)))
        raise AssertionError(f"{what} differs at byte {at} of {len(expected)} expected, "
                             f"{len(received)} received: expected {expected[at:at + 60]!r}, "
                             f"received {received[at:at + 60]!r}")


# The cases, each a sentence, run in order on one English browser unless
# they open their own.

def write(work, name, data):
    path = os.path.join(work, name)
    with open(path, "wb") as f:
        f.write(data)
    return path


def the_example_fills_the_key_and_decrypts_to_its_sentence(page, work):
    page.example()
    check(page.active() == "decrypt-example", f"the focus left the example's button for {page.active()}")
    check((page.element("decrypt-n").get_attribute("value"), page.element("decrypt-d").get_attribute("value")) ==
          ("7342553", "40973"), "the key of the example is not in its fields")
    check(page.text("decrypt-file-name") == "Etape4.bin, the example", page.text("decrypt-file-name"))
    check(page.text("decrypt-settings-name") == "No file chosen", page.text("decrypt-settings-name"))
    expected = run("etape3", "-q", cwd=work).stdout.decode()
    same(page.text("decrypt-text"), expected, "the text")
    check(page.warnings() == [], f"warnings: {page.warnings()}")
    trace = run("etape3", cwd=work).stdout
    check(trace.startswith(page.text("decrypt-trace").encode()[:2000]), "the trace shown is not etape3's")


def the_downloaded_trace_is_byte_for_byte_etape3s(page, work):
    same(page.download("decrypt-trace-download", "trace.txt"), run("etape3", cwd=work).stdout,
         "the trace downloaded")
    same(page.download("decrypt-text-download", "text.txt"), run("etape3", "-q", cwd=work).stdout,
         "the text downloaded")


def one_record_is_explained_as_a_table_and_the_buttons_move_between_records(page, work):
    check(page.text("explain-caption").startswith("Record 1: c = 2063657, d = 40973"), page.text("explain-caption"))
    table = page.element("explain-record")
    rows = table.find_elements(By.CSS_SELECTOR, "tbody tr")
    check(len(rows) == 16, f"{len(rows)} steps shown for a d of 16 bits")
    headers = [th.text for th in table.find_elements(By.CSS_SELECTOR, "thead th")]
    check(headers == ["step", "bit", "2k", "d", "nb", "resultat"], f"headers {headers}")
    # 40973 = 1010000000001101: five 1s, five multiplications, each marked.
    marked = [r.find_element(By.TAG_NAME, "th").text for r in table.find_elements(By.CSS_SELECTOR, "tr.multiply")]
    check(marked == ["1", "3", "4", "14", "16"], f"the rows marked as multiplying: {marked}")
    third = rows[2].get_attribute("innerHTML")
    check("c<sup>5</sup>" in third and "×" in third and "^" not in third, f"powers not raised: {third}")
    check(page.text("explain-record").count("m = 66: the byte 'B'") == 1, "no line of the plaintext")
    said = page.text("explain-said")
    check(said == "Record 1 of 68, m = 66: the byte 'B'", f"the line read aloud: {said!r}")
    check(page.element("explain-previous").get_attribute("aria-disabled") == "true", "previous is usable at record 1")
    page.click("explain-next")
    page.until(lambda: page.text("explain-caption").startswith("Record 2:"), "record 2")
    check(page.active() == "explain-next", f"the focus left Next for {page.active()}")
    # Emptied, then typed: 10 is record 10, not 110 clamped to 68.
    page.element("explain-number").clear()
    page.element("explain-number").send_keys("10\n")
    page.until(lambda: page.text("explain-caption").startswith("Record 10:"), "record 10")
    page.type("explain-number", "68\n")
    page.until(lambda: page.text("explain-caption").startswith("Record 68:"), "record 68")
    page.click("explain-next")
    check(page.active() == "explain-next", f"Next at the last record dropped the focus to {page.active()}")
    check(page.element("explain-next").get_attribute("aria-disabled") == "true", "next is usable at the last record")
    explained = run("etape3", "--explain", cwd=work).stdout.decode()
    check(page.element("explain-record").find_element(By.CSS_SELECTOR, ".cost").text in explained,
          "the cost is not etape3's")


def a_wrong_key_gives_etape3s_warning(page, work):
    page.type("decrypt-n", "7342553")
    page.type("decrypt-d", "40971")
    page.decrypt()
    expected = run("etape3", "-n", "7342553", "-d", "40971", cwd=work).stderr.decode().splitlines()
    check(page.warnings() == expected, f"expected {expected}, received {page.warnings()}")


def a_key_that_etape3_refuses_is_refused_and_leaves_nothing_of_the_last_result(page, work):
    page.example()
    page.type("decrypt-n", "0")
    page.decrypt()
    status = page.text("decrypt-status")
    check(status == "n = 0 from the field n is not usable: the modulus n must be from 1 to 3037000500",
          status)
    check("error" in page.element("decrypt-status").get_attribute("class"), "the refusal is not shown as one")
    check(not page.shown("decrypt-result") and page.text("decrypt-text") == "", "the last text stays")
    links = [page.element(i).get_attribute("href") for i in ("decrypt-text-download", "decrypt-trace-download")]
    check(links == [None, None], f"the last downloads stay: {links}")
    page.type("decrypt-n", "")
    page.type("decrypt-d", "")


def a_settings_file_is_read_as_etape3_reads_it(page, work):
    """Notepad's "Unicode" (UTF-16 with its mark), and records given as settings."""
    with open(os.path.join(work, "etape3.conf"), encoding="utf-8") as f:
        settings = f.read()
    cases = [("notepad.conf", b"\xff\xfe" + settings.replace("\n", "\r\n").encode("utf-16-le")),
             ("records.conf", open(os.path.join(work, "Etape4.bin"), "rb").read()),
             ("odd.conf", b"\xff\xfen\x00 \x00=\x00 \x00")]
    for name, data in cases:
        path = write(work, name, data)
        page.choose("decrypt-file", os.path.join(work, "Etape4.bin"))
        page.choose("decrypt-settings", path)
        page.decrypt()
        done = run("etape3", "-c", name, cwd=work)
        if done.returncode == 0:
            check(page.text("decrypt-status") == "68 records decrypted.", f"{name}: {page.text('decrypt-status')}")
            same(page.text("decrypt-text"), run("etape3", "-q", "-c", name, cwd=work).stdout.decode(),
                 f"{name}: the text")
        else:
            expected = done.stderr.decode().strip().removeprefix("etape3: ")
            check(page.text("decrypt-status") == expected,
                  f"{name}: expected {expected!r}, received {page.text('decrypt-status')!r}")
    page.driver.execute_script("document.getElementById('decrypt-settings').value = ''")
    page.open()


def a_file_with_no_whole_record_says_nothing_was_decrypted_as_etape3_warns(page, work):
    with open(os.path.join(work, "Etape4.bin"), "rb") as f:
        seven = f.read(7)
    for name, data in [("empty.bin", b""), ("seven.bin", seven)]:
        page.example()
        page.choose("decrypt-file", write(work, name, data))
        page.decrypt()
        status = page.text("decrypt-status")
        check(status == "Nothing was decrypted: the file holds no whole record.", f"{name}: {status}")
        expected = run("etape3", name, cwd=work).stderr.decode().splitlines()
        check(page.warnings() == expected, f"{name}: expected {expected}, received {page.warnings()}")
        check(not page.shown("decrypt-output") and not page.shown("explain"),
              f"{name}: empty boxes or downloads are shown")


def a_file_of_a_megabyte_shows_its_progress_and_decrypts_whole(page, work):
    text = bytes((i * 7 + i // 251) % 256 for i in range(1 << 17))
    records = run("chiffre", "-n", "7342553", "-e", "65537", cwd=work, stdin=text).stdout
    check(len(records) == 1 << 20, "chiffre made no megabyte")
    page.choose("decrypt-file", write(work, "mega.bin", records))
    page.type("decrypt-n", "7342553")
    page.type("decrypt-d", "40973")
    page.driver.execute_script("""
        window.seen = [];
        const bar = document.getElementById('decrypt-progress');
        const box = document.getElementById('decrypt-progress-box');
        window.watch = setInterval(() => { if (!box.hidden) seen.push(bar.value); }, 2);""")
    page.decrypt()
    seen = page.driver.execute_script("clearInterval(window.watch); return window.seen")
    check(any(0 < v < 1 for v in seen), f"no progress between 0 and 1 was shown: {sorted(set(seen))[:10]}")
    check(not page.element("decrypt-progress-box").is_displayed(), "the bar stays once it is done")
    check(page.text("decrypt-status") == "131,072 records decrypted.", page.text("decrypt-status"))
    check(page.active() != "BODY", "the focus fell to the page after the decryption")
    expected = run("etape3", "mega.bin", cwd=work).stdout
    received = page.download("decrypt-trace-download", "trace.txt")
    check(hashlib.sha256(received).digest() == hashlib.sha256(expected).digest(),
          f"the trace of the megabyte differs ({len(received)} bytes, {len(expected)} expected)")


def a_huge_file_is_weighed_first_and_its_decryption_can_be_cancelled(page, work):
    path = os.path.join(work, "huge.bin")
    with open(path, "wb") as f:
        f.truncate(64 << 20)  # 8 Mi records of 0, sparse: nothing to write
    page.choose("decrypt-file", path)
    page.type("decrypt-n", "7342553")
    page.type("decrypt-d", "40973")
    page.click("decrypt-go")
    page.until(lambda: page.shown("decrypt-ask"), "the question")
    question = page.text("decrypt-ask-text")
    check(question.startswith("This file holds 8,388,608 records: their trace will take about ") and
          " GB, " in question, question)
    page.click("decrypt-ask-no")
    page.until(lambda: page.text("decrypt-status") == "Nothing was decrypted.", "the answer no")
    check(not page.shown("decrypt-result"), "a result without a decryption")
    page.click("decrypt-go")
    page.until(lambda: page.shown("decrypt-ask"), "the question again")
    page.click("decrypt-ask-yes")
    page.until(lambda: page.driver.execute_script(
        "return document.getElementById('decrypt-progress').value > 0"), "the progress")
    page.click("decrypt-cancel")
    page.until(lambda: page.text("decrypt-status") == "The decryption was cancelled: nothing of it was kept.",
               "the cancel")
    check(not page.shown("decrypt-result") and not page.shown("decrypt-progress-box"), "what was cancelled stays")
    os.remove(path)


def encrypting_gives_chiffres_records_and_a_refused_key_takes_them_back(page, work):
    text = "Bonjour, élèves !\n"
    page.type("encrypt-text", text)
    page.type("encrypt-n", "3233")
    page.type("encrypt-e", "17")
    page.submit("encrypt-form", "encrypt-status")
    same(page.download("encrypt-download", "Etape4.bin"),
         run("chiffre", "-n", "3233", "-e", "17", cwd=work, stdin=text.encode()).stdout, "the records")
    page.type("encrypt-n", "0")
    page.submit("encrypt-form", "encrypt-status")
    check("error" in page.element("encrypt-status").get_attribute("class"), page.text("encrypt-status"))
    check(page.element("encrypt-download").get_attribute("href") is None, "the last records can still be downloaded")
    page.type("encrypt-n", "3233")


def a_key_is_made_with_both_settings_files(page, work):
    page.type("key-bits", "20")
    page.submit("key-form", "key-status")
    cells = [td.text for td in page.element("key-table").find_elements(By.CSS_SELECTOR, "td")]
    p, q, n, phi, lam, e, d = map(int, cells)
    check(p * q == n and 1 << 19 <= n < 1 << 20, f"n = {n} from p = {p} and q = {q}")
    check(e * d % phi == 1, f"e = {e} and d = {d} modulo phi = {phi}")
    teacher = page.download("key-teacher", "etape3.conf")
    same(teacher, run("cle", "-p", str(p), "-q", str(q), "-e", str(e), cwd=work).stdout, "the teacher's file")
    students = page.download("key-students", "eleves.conf")
    check(f"n = {n}\nd = {d}\n".encode() in students and b"e =" not in students, students.decode())
    page.click("key-copy")
    check(page.clipboard() == teacher.decode(), f"the key copied: {page.clipboard()!r}")
    page.type("key-bits", "40")
    page.submit("key-form", "key-status")
    check("error" in page.element("key-status").get_attribute("class"), "no refusal")
    check("from 9 to 31" in page.text("key-status"), page.text("key-status"))
    check(not page.shown("key-result"), "the last key stays beside its refusal")


def a_copy_is_checked_as_corrige_checks_it(page, work):
    right = run("etape3", cwd=work).stdout
    with_e = run("etape3", "-d", "3715013", cwd=work).stdout
    cases = [("right.txt", right, "", True), ("crlf.txt", right.replace(b"\n", b"\r\n"), "", False),
             # Decrypted with e: only e tells the wrong key from another mistake.
             ("with-e.txt", with_e, "3715013", False)]
    for name, copy, e, correct in cases:
        page.click("check-example")
        page.until(lambda: page.text("check-records-name") == "Etape4.bin, the example", "the example's choice")
        check(page.element("check-n").get_attribute("value") == "7342553", "the example's n is not in its field")
        page.type("check-e", e)
        page.choose("check-copy", write(work, name, copy))
        page.submit("check-form", "check-status")
        expected = run("corrige", *(["-e", e] if e else []), name, cwd=work).stdout.decode()
        report = page.text("check-report")
        check(expected.startswith(report) and report, f"{name}: expected {expected!r}, received {report!r}")
        check(("differs" not in page.text("check-status")) == correct, page.text("check-status"))
        verdict = page.text("check-verdict")
        check(verdict == ("✓ right" if correct else "✗ differs"), f"{name}: the verdict {verdict!r}")
        if e:
            check("wrong-key:" in report, f"{name}: no wrong key named with e: {report!r}")
    # A copy that changed after it was chosen can no longer be read.
    path = write(work, "gone.txt", right)
    page.choose("check-copy", path)
    os.remove(path)
    page.submit("check-form", "check-status")
    status = page.text("check-status")
    check(status.startswith("The file gone.txt could not be read") and not page.shown("check-result"), status)
    page.type("check-e", "")


def one_ciphertext_is_explained_and_worked_out_by_hand_cell_by_cell(page, work):
    page.click("lesson-example")
    page.type("lesson-character", "B")
    page.submit("lesson-form", "lesson-status")
    check(page.text("lesson-caption").startswith("Record 1: c = 2063657, d = 40973"), page.text("lesson-caption"))
    check(page.text("lesson-status") == "m = 66: the byte 'B'", page.text("lesson-status"))
    # 2063657² mod n, as a student squares it first, and then as the method does.
    square_first = 2063657 * 2063657 % 7342553
    verdict = page.leave("practice-1-resultat", square_first)
    check(verdict.startswith("✗ nb is squared before the multiplication"), verdict)
    check(page.element("practice-1-resultat").get_attribute("aria-invalid") == "true", "no invalid mark")
    verdict = page.leave("practice-1-resultat", 2063657)
    check(verdict == "✓ right.", verdict)
    verdict = page.leave("practice-1-nb", 2063657 * 2063657)
    check("is not reduced modulo n" in verdict, verdict)
    page.click("practice-1-show")
    values = [page.element(f"practice-1-{c}").get_attribute("value") for c in ("d", "nb", "resultat")]
    check(values == ["20486", "6816202", "2063657"], f"the answers shown: {values}")
    # A row wrong from the row above it: the mistake is named where it is.
    page.leave("practice-2-d", 10243)
    page.leave("practice-2-nb", 1)
    page.leave("practice-2-resultat", 2063657)
    verdict = page.leave("practice-3-resultat", 2063657)
    check(verdict == "✗ this follows from your row above, which is wrong: mend that row first.", verdict)
    page.click("lesson-link")
    link = page.clipboard()
    check(link.endswith("/index.html#n=7342553&d=40973&c=2063657"), link)


def a_record_is_worked_out_by_hand_with_etape3s_worksheet_to_print(page, work):
    page.example()
    page.click("explain-practise")
    page.until(lambda: page.text("lesson-caption").startswith("Record 1: c = 2063657"), "the lesson of record 1")
    same(page.download("practice-worksheet", "worksheet.html"),
         run("etape3", "--worksheet=1", cwd=work).stdout, "the worksheet")
    warning = run("etape3", "--worksheet=1", cwd=work).stderr.decode().rstrip("\n")
    check(warning and page.text("practice-warning") == warning,
          f"expected etape3's warning {warning!r}, received {page.text('practice-warning')!r}")
    # A key small enough for a calculator: no warning.
    page.type("lesson-n", "3233")
    page.type("lesson-d", "2753")
    page.type("lesson-c", "855")
    page.submit("lesson-form", "lesson-status")
    check(not page.shown("practice-warning"), page.text("practice-warning"))


def a_link_hands_out_an_exercise_in_its_fragment(page, work):
    page.open("#n=7342553&d=40973&c=2063657")
    page.until(lambda: page.text("lesson-caption").startswith("Record 1: c = 2063657"), "the lesson of the link")
    page.open("#n=7342553&d=40973&record=10")
    check(page.element("decrypt-d").get_attribute("value") == "40973", "the link's d is not in its field")
    page.choose("decrypt-file", os.path.join(work, "Etape4.bin"))
    page.decrypt()
    page.until(lambda: page.text("explain-caption").startswith("Record 10:"), "the link's record")
    page.click("explain-link")
    check(page.clipboard().endswith("#n=7342553&d=40973&record=10"), page.clipboard())
    page.driver.get("about:blank")
    check(not any("#" in p or "n=7342553" in p for p in Page.requests), f"the fragment reached the server: {Page.requests}")
    page.open()


def files_dropped_on_a_section_go_where_their_names_say(page, work):
    page.open()
    with open(os.path.join(work, "etape3.conf")) as f:
        settings = f.read()
    page.driver.execute_script("""
        const [settings] = arguments;
        const drop = new DataTransfer();
        drop.items.add(new File([settings], 'cle.conf'));
        drop.items.add(new File([new Uint8Array(16)], 'devoir.bin'));
        document.getElementById('decrypt').dispatchEvent(
            new DragEvent('drop', { dataTransfer: drop, bubbles: true, cancelable: true }));""", settings)
    check(page.text("decrypt-settings-name") == "cle.conf", page.text("decrypt-settings-name"))
    check(page.text("decrypt-file-name") == "devoir.bin", page.text("decrypt-file-name"))
    page.decrypt()
    check(page.text("decrypt-status") == "2 records decrypted.", page.text("decrypt-status"))


def every_control_is_reached_and_used_with_the_keyboard_alone(page, work):
    french = Browser(work, "fr-FR", page.engine)
    try:
        for browser in (page, french):
            for width in (360, 1366, 1920):
                browser.driver.set_window_size(width + 20, 900)
                try:
                    with_the_keyboard(browser)
                except AssertionError as failed:
                    raise AssertionError(f"{browser.language()} at {width} px: {failed}")
    finally:
        page.driver.set_window_size(1000, 900)
        french.quit()


def with_the_keyboard(page):
    page.open()
    page.from_the_top()
    controls = """
        return [...document.querySelectorAll('a[href], button, input, textarea')]
            .filter(e => !e.disabled && e.offsetParent !== null).map(e => e.id || e.getAttribute('href'));"""
    focusable = page.driver.execute_script(controls)
    reached = [page.active()]
    press = page.press
    # Tab past the last control would leave the page for the browser's own
    # bar, which a headless Firefox never gives back: no further than that.
    for _ in range(len(focusable) + 5):
        if set(focusable) <= set(reached):
            break
        press(Keys.TAB)
        reached.append(page.active())
    missed = [f for f in focusable if f not in reached]
    check(not missed, f"never reached by Tab: {missed}")

    def tab_to(id):
        for _ in range(3 * len(focusable)):
            if page.active() == id:
                return
            order = page.driver.execute_script(controls)
            here = order.index(page.active()) if page.active() in order else -1
            press(Keys.TAB if order.index(id) > here else Keys.SHIFT + Keys.TAB)
        raise AssertionError(f"Tab never reaches {id}")

    decrypted = page.words["decrypted"]
    tab_to("decrypt-example")
    press(Keys.ENTER)
    page.until(lambda: page.text("decrypt-status") == decrypted, "the decryption")
    tab_to("decrypt-go")
    press(Keys.ENTER)
    page.until(lambda: page.text("decrypt-status") == decrypted and
               page.element("decrypt-go").get_attribute("aria-disabled") == "false", "the decryption again")
    check(page.active() == "decrypt-go", f"after Decrypt the focus is on {page.active()}")
    tab_to("explain-next")
    press(Keys.SPACE)
    page.until(lambda: page.element("explain-number").get_attribute("value") == "2", "record 2")
    check(page.active() == "explain-next", f"after Next the focus is on {page.active()}")


def sideways(page):
    return page.driver.execute_script("""
        return [...document.querySelectorAll('body *')].filter(e => e.offsetParent !== null &&
            !e.closest('pre, .table-box') && e.getBoundingClientRect().right > window.innerWidth + 1)
          .map(e => e.id || e.tagName);""")


def small_targets(page):
    """Controls under 24 px a side (WCAG 2.5.8), but for links inside a sentence."""
    return page.driver.execute_script("""
        return [...document.querySelectorAll('a[href], button, input, textarea, select')]
          .filter(e => e.offsetParent !== null && !e.closest('p:not(.downloads)'))
          .filter(e => { const r = e.getBoundingClientRect(); return r.width < 24 || r.height < 24; })
          .map(e => (e.id || e.getAttribute('href') || e.tagName) + ' ' +
               Math.round(e.getBoundingClientRect().width) + 'x' + Math.round(e.getBoundingClientRect().height));""")


def the_page_fits_a_phones_width_with_targets_large_enough_and_prints_its_results_alone(page, work):
    page.open()
    page.example()
    page.type("key-bits", "31")
    page.submit("key-form", "key-status")
    try:
        for width in (360, 320):
            page.driver.set_window_size(width, 800)
            page.until(lambda: page.driver.execute_script("return window.innerWidth") <= width, "the phone's width")
            for language in ("en", "fr"):
                if page.language() != language:
                    page.click("language")
                wider = sideways(page)
                check(not wider, f"wider than a phone of {width} px in {language}: {wider}")
                check(page.driver.execute_script("return document.documentElement.scrollWidth <= window.innerWidth"),
                      f"the page scrolls sideways at {width} px in {language}")
                small = small_targets(page)
                check(not small, f"targets under 24 px at {width} px: {small}")
                # A line of a report or a trace is read whole: it scrolls rather than wraps.
                wrapping = [id for id in ("check-report", "decrypt-trace") if page.driver.execute_script(
                    "return getComputedStyle(document.getElementById(arguments[0])).whiteSpace", id) != "pre"]
                check(not wrapping, f"lines that wrap on a phone: {wrapping}")
            page.click("language")
    finally:
        page.driver.set_window_size(1000, 900)
    if not page.chromium:
        return
    page.open()
    page.example()
    page.emulate("print")
    try:
        shown = lambda id: page.driver.execute_script(
            "return getComputedStyle(document.getElementById(arguments[0])).display !== 'none'", id)
        check(not shown("decrypt-form") and not shown("language"), "the controls are printed")
        check(shown("decrypt-result") and shown("explain-record"), "the results are not printed")
        empty = [s for s in ("lesson", "encrypt", "key", "check") if shown(s)]
        check(not empty, f"sections without results are printed: {empty}")
        lines = page.driver.execute_script("""
            const t = getComputedStyle(document.getElementById('decrypt-trace'));
            return parseFloat(t.maxHeight) / parseFloat(t.lineHeight);""")
        check(abs(lines - round(lines)) < 0.01, f"the printed trace ends inside a line ({lines} lines)")
    finally:
        page.emulate()


def the_projector_size_is_larger_at_1920_px_and_by_its_switch(page, work):
    size = lambda: page.driver.execute_script("return parseFloat(getComputedStyle(document.documentElement).fontSize)")
    page.open()
    normal = size()
    page.click("projector")
    check(size() >= 1.4 * normal and page.element("projector").get_attribute("aria-pressed") == "true",
          f"the switch makes {size()} px of {normal}")
    page.click("projector")
    check(size() == normal, "the switch does not come back")
    try:
        page.driver.set_window_size(1940, 1100)
        page.until(lambda: page.driver.execute_script("return window.innerWidth") >= 1920, "a projector's width")
        check(size() >= 1.3 * normal, f"{size()} px at 1920 px wide, {normal} at 1000")
    finally:
        page.driver.set_window_size(1000, 900)


def contrast_of(page, script):
    return page.driver.execute_script("""
        const rgb = c => c.match(/[\\d.]+/g).slice(0, 3).map(Number);
        const lum = c => { const [r, g, b] = rgb(c).map(v => { v /= 255;
            return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; });
            return 0.2126 * r + 0.7152 * g + 0.0722 * b; };
        const ratio = (a, b) => { const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p); return (x + .05) / (y + .05); };
        """ + script)


def the_page_passes_every_axe_rule_in_each_state_language_and_width(page, work):
    if not AXE:
        check(os.environ.get("ETAPE3_REQUIRE_ALL") != "1", "axe-core is not installed (npm install -g axe-core)")
        print("      axe-core is not installed here: its rules are not run")
    found = []
    browsers = [page, Browser(work, "fr-FR", page.engine)]
    try:
        for browser in browsers:
            for width in (360, 1366, 1920):
                browser.driver.set_window_size(width + 20, 900)
                browser.open()
                found += browser.axe(f"{browser.language()} {width} px, opened")
                browser.example()
                found += browser.axe(f"{browser.language()} {width} px, decrypted")
                browser.type("decrypt-n", "0")
                browser.decrypt()
                browser.click("lesson-example")
                browser.type("lesson-c", "2063657")
                browser.submit("lesson-form", "lesson-status")
                browser.type("practice-1-d", "5\t")
                browser.type("key-bits", "20")
                browser.submit("key-form", "key-status")
                try:
                    browser.check_copy(os.path.join(work, "crlf.txt"))
                except AssertionError as failed:
                    raise AssertionError(f"{browser.language()} at {width} px: {failed}")
                found += browser.axe(f"{browser.language()} {width} px, every form used")
                if browser.chromium:
                    browser.emulate(dark=True)
                    found += browser.axe(f"{browser.language()} {width} px, dark")
                    browser.emulate()
            # What axe does not weigh: the name of each focusable box, the focus ring's contrast.
            unnamed = browser.driver.execute_script("""
                return [...document.querySelectorAll('[tabindex="0"]')].filter(e => e.offsetParent !== null)
                  .map(e => e.id || e.className);""")
            for id in unnamed:
                box = browser.driver.find_element(By.CSS_SELECTOR, f"#{id}" if not id.startswith("table") else "." + id)
                if not box.accessible_name:
                    found.append(f"{browser.language()}: the box {id} has no accessible name")
            # The ring of a button reached with Tab: the projector's switch.
            browser.from_the_top()
            browser.press(Keys.TAB)
            style = browser.driver.execute_script(
                "const s = getComputedStyle(document.activeElement); return [s.outlineStyle, s.outlineWidth]")
            if style[0] == "none" or float(style[1].rstrip("px")) < 2:
                found.append(f"{browser.language()}: the focus on {browser.active()} shows no ring of 2 px: {style}")
            for background in ("body", "#decrypt-trace", "thead th"):
                ratio = contrast_of(browser, f"""
                    const outline = getComputedStyle(document.activeElement).outlineColor;
                    let e = document.querySelector('{background}'), bg = 'rgba(0, 0, 0, 0)';
                    while (e && (bg = getComputedStyle(e).backgroundColor).endsWith(', 0)')) e = e.parentElement;
                    return ratio(outline, bg);""")
                if ratio < 3:
                    found.append(f"{browser.language()}: the focus ring is {ratio:.2f}:1 on {background}")
    finally:
        page.driver.set_window_size(1000, 900)
        browsers[1].quit()
    check(not found, "\n      ".join(["accessibility:"] + found))


def every_status_and_report_follows_the_language_switch(page, work):
    french = Browser(work, "fr-FR", page.engine)
    try:
        check(french.text("decrypt-title") == "Déchiffrer", french.text("decrypt-title"))
        check(french.language() == "fr", "lang is not fr")
        french.example()
        french.type("decrypt-d", "40971")
        french.decrypt()
        env = {**os.environ, "LANG": "fr_FR.UTF-8", "LC_ALL": "", "LANGUAGE": ""}
        expected = subprocess.run([os.path.join(BUILD, "etape3"), "-d", "40971"], cwd=work,
                                  capture_output=True, env=env).stderr.decode().splitlines()
        check(french.warnings() == expected, f"expected {expected}, received {french.warnings()}")
        check(french.text("explain-caption").startswith("Enregistrement 1"), french.text("explain-caption"))
        french.type("encrypt-text", "B")
        french.type("encrypt-n", "3233")
        french.type("encrypt-e", "17")
        french.submit("encrypt-form", "encrypt-status")
        french.type("key-bits", "40")
        french.submit("key-form", "key-status")
        french.check_copy(os.path.join(work, "crlf.txt"))
        french_report = subprocess.run([os.path.join(BUILD, "corrige"), "crlf.txt"], cwd=work,
                                       capture_output=True, env=env).stdout.decode()
        check(french_report.startswith(french.text("check-report")), french.text("check-report"))
        before = {id: french.text(id) for id in ("encrypt-status", "key-status", "check-status", "check-verdict")}
        french.click("language")
        check(french.text("decrypt-title") == "Decrypt", french.text("decrypt-title"))
        french.until(lambda: french.text("explain-caption").startswith("Record 1:"), "the explanation in English")
        english = run("etape3", "-d", "40971", cwd=work).stderr.decode().splitlines()
        french.until(lambda: french.warnings() == english, "the warnings in English")
        english_report = run("corrige", "crlf.txt", cwd=work).stdout.decode()
        french.until(lambda: english_report.startswith(french.text("check-report")) and french.text("check-report"),
                     "the report in English")
        after = {"encrypt-status": "1 record made, one for each byte of the text.",
                 "check-status": "The copy differs: the report below says where and why.",
                 "check-verdict": "✗ differs"}
        for id, text in after.items():
            french.until(lambda: french.text(id) == text, f"{id} in English after {before[id]!r}")
        french.until(lambda: "from 9 to 31" in french.text("key-status"), f"the key's refusal in English after {before['key-status']!r}")
        french.click("language")
        check(french.text("decrypt-title") == "Déchiffrer", "the switch does not come back to French")
        french.until(lambda: french.text("encrypt-status") == before["encrypt-status"], "the status in French again")
    finally:
        french.quit()


def a_page_opened_as_a_file_says_to_serve_its_folder(page, work):
    page.driver.get("file://" + os.path.join(WEB, "index.html"))
    time.sleep(1)
    # Firefox runs a folder's modules from a file too: the page then starts.
    started = "ready" in (page.driver.find_element(By.TAG_NAME, "body").get_attribute("class") or "")
    if page.chromium or not started:
        starting = page.element("starting")
        check(starting.is_displayed() and "serve its folder with a web server" in starting.text, starting.text)
    page.open()
    check(not page.driver.find_elements(By.ID, "starting"), "a page that started still says how to start it")


def the_page_once_opened_works_with_its_server_stopped(page, work):
    own = serve(Page, directory=WEB)
    port = own.server_port
    try:
        page.open(port=port)
        page.until(lambda: page.driver.execute_script(
            "return !!navigator.serviceWorker.controller && navigator.serviceWorker.controller.state === 'activated'"),
            "the page kept for use offline")
        manifest = page.driver.execute_script("return document.querySelector('link[rel=manifest]').href")
        check(manifest.endswith("/manifest.webmanifest"), manifest)
    finally:
        own.shutdown()
        own.server_close()
    page.open(port=port)
    page.example()
    same(page.text("decrypt-text"), run("etape3", "-q", cwd=work).stdout.decode(), "the text offline")
    page.open()


def nothing_is_fetched_from_outside_the_page(page, work):
    ours = ("http://127.0.0.1:", "blob:", "data:", "chrome:", "file://" + WEB + "/", "about:")
    outside = [u for u in page.requested() if not u.startswith(ours)]
    check(not outside, f"requested from outside: {outside}")
    # The browser's own services, which it asks whatever page is open.
    browser_own = ("start.duckduckgo.com", "accounts.google.com", "update.googleapis.com",
                   "firefox.settings.services.mozilla.com", "content-signature-2.cdn.mozilla.net")
    left = [r for r in Elsewhere.requests
            if not any(f" {host}:" in r or f"//{host}/" in r for host in browser_own)]
    check(not left, f"requests that left for elsewhere: {left}")
    files = set(os.listdir(WEB))
    asked = {p.lstrip("/").split("?")[0].split("#")[0] for p in Page.requests}
    check(asked <= files, f"asked for what the folder lacks: {sorted(asked - files)}")


CASES = [
    ("the example fills the key and decrypts to its sentence", the_example_fills_the_key_and_decrypts_to_its_sentence),
    ("the downloaded trace is byte for byte etape3's, and so is the text",
     the_downloaded_trace_is_byte_for_byte_etape3s),
    ("one record is explained as a table, and the buttons move between records",
     one_record_is_explained_as_a_table_and_the_buttons_move_between_records),
    ("a wrong key gives etape3's warning", a_wrong_key_gives_etape3s_warning),
    ("a key that etape3 refuses is refused, and leaves nothing of the last result",
     a_key_that_etape3_refuses_is_refused_and_leaves_nothing_of_the_last_result),
    ("a settings file is read as etape3 reads it", a_settings_file_is_read_as_etape3_reads_it),
    ("a file with no whole record says nothing was decrypted, as etape3 warns",
     a_file_with_no_whole_record_says_nothing_was_decrypted_as_etape3_warns),
    ("a file of a megabyte shows its progress and decrypts whole",
     a_file_of_a_megabyte_shows_its_progress_and_decrypts_whole),
    ("a huge file is weighed first, and its decryption can be cancelled",
     a_huge_file_is_weighed_first_and_its_decryption_can_be_cancelled),
    ("encrypting gives chiffre's records, and a refused key takes them back",
     encrypting_gives_chiffres_records_and_a_refused_key_takes_them_back),
    ("a key is made with both settings files, and a size cle refuses is refused",
     a_key_is_made_with_both_settings_files),
    ("a right copy and wrong ones are checked as corrige checks them", a_copy_is_checked_as_corrige_checks_it),
    ("one ciphertext is explained, and worked out by hand cell by cell",
     one_ciphertext_is_explained_and_worked_out_by_hand_cell_by_cell),
    ("a record is worked out by hand, with etape3's worksheet to print",
     a_record_is_worked_out_by_hand_with_etape3s_worksheet_to_print),
    ("a link hands out an exercise in its fragment", a_link_hands_out_an_exercise_in_its_fragment),
    ("files dropped on a section go where their names say", files_dropped_on_a_section_go_where_their_names_say),
    ("every control is reached and used with the keyboard alone",
     every_control_is_reached_and_used_with_the_keyboard_alone),
    ("the page fits a phone's width with targets large enough, and prints its results alone",
     the_page_fits_a_phones_width_with_targets_large_enough_and_prints_its_results_alone),
    ("the projector size is larger at 1920 px and by its switch",
     the_projector_size_is_larger_at_1920_px_and_by_its_switch),
    ("the page passes every axe rule in each state, language and width",
     the_page_passes_every_axe_rule_in_each_state_language_and_width),
    ("every status and report follows the language switch", every_status_and_report_follows_the_language_switch),
    ("a page opened as a file says to serve its folder", a_page_opened_as_a_file_says_to_serve_its_folder),
    ("the page, once opened, works with its server stopped", the_page_once_opened_works_with_its_server_stopped),
    ("nothing is fetched from outside the page", nothing_is_fetched_from_outside_the_page),
]


def run_table(engine, work, only):
    """The cases in one browser: the number that failed, or None where it cannot start."""
    Page.requests.clear()
    Elsewhere.requests.clear()
    try:
        page = Browser(work, "en-US", engine)
    except (WebDriverException, OSError, bidi.BidiError) as cannot:
        reason = str(cannot).strip().splitlines()[0] if str(cannot).strip() else type(cannot).__name__
        print(f"web page tests in {engine}: skipped, it cannot start here ({reason})")
        return None
    failed = 0
    chosen = [(name, case) for name, case in CASES if not only or re.search(only, name)]
    try:
        for name, case in chosen:
            try:
                case(page, work)
                print(f"ok    {engine}: {name}")
            except Exception as problem:
                failed += 1
                print(f"FAIL  {engine}: {name}: {problem}")
                try:
                    page.open()
                except Exception:
                    pass
    finally:
        page.quit()
    print(f"web page tests in {engine}: {len(chosen) - failed} of {len(chosen)} passed")
    return failed


def main():
    """Chromium's run, then Firefox's where Firefox is installed."""
    global server, proxy, AXE
    only = sys.argv[3] if len(sys.argv) > 3 else None
    AXE = axe_source()
    work = tempfile.mkdtemp()
    try:
        for name in os.listdir(EXAMPLE):
            shutil.copy(os.path.join(EXAMPLE, name), work)
        right = run("etape3", cwd=work).stdout
        write(work, "crlf.txt", right.replace(b"\n", b"\r\n"))
        server = serve(Page, directory=WEB)
        proxy = serve(Elsewhere)
        engines = ["chromium"] + (["firefox"] if shutil.which("firefox-esr") or shutil.which("firefox") else [])
        failed = [run_table(engine, work, only) for engine in engines]
        if failed[0] is None:
            return 0  # no Chromium: no browser to hold the page against
        return 1 if any(f for f in failed if f) else 0
    finally:
        server.shutdown() if "server" in globals() else None
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
