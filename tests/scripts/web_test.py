#!/usr/bin/python3
"""The web page in a real browser: headless Chromium, driven by Selenium,
against a server on 127.0.0.1 that the test starts and stops, and held
against what the programs themselves write.

  /usr/bin/python3 tests/scripts/web_test.py WEB_FOLDER BUILD_FOLDER

WEB_FOLDER is the page (build/web), BUILD_FOLDER holds etape3, chiffre,
cle and corrige. Every request the browser makes is recorded: the page's
own by its server, anything else by a proxy that answers none of them.
Where no browser can start, the test says why in one line and passes.
"""
import functools
import hashlib
import http.server
import os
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

WEB, BUILD = (os.path.abspath(a) for a in sys.argv[1:3])
EXAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "example")
WAIT = 60  # seconds for anything the page does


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
    def __init__(self, work, language):
        self.downloads = tempfile.mkdtemp(dir=work)
        home = tempfile.mkdtemp(dir=work)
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
        self.open()

    def open(self):
        self.driver.get(f"http://127.0.0.1:{server.server_port}/index.html")
        self.until(lambda: "ready" in self.driver.find_element(By.TAG_NAME, "body").get_attribute("class"))

    def until(self, condition, what="the page"):
        end = time.monotonic() + WAIT
        while time.monotonic() < end:
            try:
                if condition():
                    return
            except WebDriverException:
                pass
            time.sleep(0.05)
        raise AssertionError(f"{what} did not happen within {WAIT} s")

    def element(self, id):
        return self.driver.find_element(By.ID, id)

    def text(self, id):
        return self.driver.execute_script("return document.getElementById(arguments[0]).textContent", id)

    def type(self, id, value):
        field = self.element(id)
        field.clear()
        field.send_keys(value)

    def choose(self, id, path):
        self.element(id).send_keys(path)

    def click(self, id):
        self.element(id).click()

    def decrypt(self):
        before = self.text("decrypt-status")
        self.driver.execute_script("document.getElementById('decrypt-status').textContent = ''")
        self.click("decrypt-go")
        self.until(lambda: self.text("decrypt-status") not in ("", self.pending()),
                   "the end of the decryption")
        return before

    def pending(self):
        return "Déchiffrement..." if self.driver.execute_script("return document.documentElement.lang") == "fr" else "Decrypting..."

    def download(self, id, name):
        path = os.path.join(self.downloads, name)
        if os.path.exists(path):
            os.remove(path)
        self.click(id)
        self.until(lambda: os.path.exists(path) and not any(
            n.endswith(".crdownload") for n in os.listdir(self.downloads)), f"the download of {name}")
        with open(path, "rb") as f:
            return f.read()

    def warnings(self):
        return [p.text for p in self.element("decrypt-warnings").find_elements(By.TAG_NAME, "p")]

    def requested(self):
        """Every URL the page and its worker asked for."""
        import json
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

def the_example_decrypts_to_its_sentence(page, work):
    page.click("decrypt-example")
    page.until(lambda: page.text("decrypt-settings-name") == "etape3.conf", "the example's choice")
    page.decrypt()
    expected = run("etape3", "-q", cwd=work).stdout.decode()
    same(page.text("decrypt-text"), expected, "the text")
    check(page.text("decrypt-status") == "68 records decrypted.", page.text("decrypt-status"))
    check(page.warnings() == [], f"warnings: {page.warnings()}")
    trace = run("etape3", cwd=work).stdout
    check(trace.startswith(page.text("decrypt-trace").encode()[:2000]), "the trace shown is not etape3's")


def the_downloaded_trace_is_byte_for_byte_etape3s(page, work):
    same(page.download("decrypt-trace-download", "trace.txt"), run("etape3", cwd=work).stdout,
         "the trace downloaded")
    same(page.download("decrypt-text-download", "text.txt"), run("etape3", "-q", cwd=work).stdout,
         "the text downloaded")


def one_record_is_explained_as_a_table_and_the_buttons_move_between_records(page, work):
    check(page.text("explain-title").startswith("Record 1: c = 2063657, d = 40973"), page.text("explain-title"))
    rows = page.element("explain-table").find_elements(By.CSS_SELECTOR, "tbody tr")
    check(len(rows) == 16, f"{len(rows)} steps shown for a d of 16 bits")
    headers = [th.text for th in page.element("explain-table").find_elements(By.CSS_SELECTOR, "thead th")]
    check(headers == ["step", "bit", "2^k", "d", "nb", "resultat"], f"headers {headers}")
    check(page.text("explain-plaintext") == "m = 66: the byte 'B'", page.text("explain-plaintext"))
    check(not page.element("explain-previous").is_enabled(), "previous is enabled at record 1")
    page.click("explain-next")
    page.until(lambda: page.text("explain-title").startswith("Record 2:"), "record 2")
    page.type("explain-number", "68\n")
    page.until(lambda: page.text("explain-title").startswith("Record 68:"), "record 68")
    check(not page.element("explain-next").is_enabled(), "next is enabled at the last record")
    explained = run("etape3", "--explain", cwd=work).stdout.decode()
    check(page.text("explain-cost") in explained, "the cost is not etape3's")


def a_wrong_key_gives_etape3s_warning(page, work):
    page.type("decrypt-n", "7342553")
    page.type("decrypt-d", "40971")
    page.decrypt()
    expected = run("etape3", "-n", "7342553", "-d", "40971", cwd=work).stderr.decode().splitlines()
    check(page.warnings() == expected, f"expected {expected}, received {page.warnings()}")


def a_key_the_program_refuses_is_refused_with_its_reason(page, work):
    page.type("decrypt-n", "0")
    page.decrypt()
    status = page.text("decrypt-status")
    check(status == "n = 0 from the field n is not usable: the modulus n must be from 1 to 3037000500",
          status)
    check("error" in page.element("decrypt-status").get_attribute("class"), "the refusal is not shown as one")
    page.type("decrypt-n", "")
    page.type("decrypt-d", "")


def a_file_of_seven_bytes_decrypts_nothing_and_says_so(page, work):
    path = os.path.join(work, "seven.bin")
    with open(os.path.join(work, "Etape4.bin"), "rb") as f, open(path, "wb") as out:
        out.write(f.read(7))
    page.choose("decrypt-file", path)
    page.decrypt()
    check(page.text("decrypt-status") == "0 records decrypted.", page.text("decrypt-status"))
    expected = run("etape3", "seven.bin", cwd=work).stderr.decode().splitlines()
    check(page.warnings() == expected, f"expected {expected}, received {page.warnings()}")
    check(page.text("decrypt-text") == "", "a text from no record")


def a_file_of_a_megabyte_shows_its_progress_and_decrypts_whole(page, work):
    text = bytes((i * 7 + i // 251) % 256 for i in range(1 << 17))
    records = run("chiffre", "-n", "7342553", "-e", "65537", cwd=work, stdin=text).stdout
    check(len(records) == 1 << 20, "chiffre made no megabyte")
    path = os.path.join(work, "mega.bin")
    with open(path, "wb") as f:
        f.write(records)
    page.choose("decrypt-file", path)
    page.driver.execute_script("""
        window.seen = [];
        const bar = document.getElementById('decrypt-progress');
        const box = document.getElementById('decrypt-progress-box');
        window.watch = setInterval(() => { if (!box.hidden) seen.push(bar.value); }, 2);""")
    page.decrypt()
    seen = page.driver.execute_script("clearInterval(window.watch); return window.seen")
    check(any(0 < v < 1 for v in seen), f"no progress between 0 and 1 was shown: {sorted(set(seen))[:10]}")
    check(not page.element("decrypt-progress-box").is_displayed(), "the bar stays once it is done")
    check(page.text("decrypt-status") == "131,072 records decrypted." or
          page.text("decrypt-status") == "131072 records decrypted.", page.text("decrypt-status"))
    expected = run("etape3", "mega.bin", cwd=work).stdout
    received = page.download("decrypt-trace-download", "trace.txt")
    check(hashlib.sha256(received).digest() == hashlib.sha256(expected).digest(),
          f"the trace of the megabyte differs ({len(received)} bytes, {len(expected)} expected)")


def encrypting_gives_chiffres_records(page, work):
    text = "Bonjour, élèves !\n"
    page.type("encrypt-text", text)
    page.type("encrypt-n", "3233")
    page.type("encrypt-e", "17")
    page.click("encrypt-go")
    page.until(lambda: page.text("encrypt-status") != "", "the encryption")
    same(page.download("encrypt-download", "Etape4.bin"),
         run("chiffre", "-n", "3233", "-e", "17", cwd=work, stdin=text.encode()).stdout, "the records")


def a_key_is_made_with_both_settings_files(page, work):
    page.type("key-bits", "20")
    page.click("key-go")
    page.until(lambda: page.text("key-status") != "", "the key")
    cells = [td.text for td in page.element("key-table").find_elements(By.CSS_SELECTOR, "td")]
    p, q, n, phi, lam, e, d = map(int, cells)
    check(p * q == n and 1 << 19 <= n < 1 << 20, f"n = {n} from p = {p} and q = {q}")
    check(e * d % phi == 1, f"e = {e} and d = {d} modulo phi = {phi}")
    teacher = page.download("key-teacher", "etape3.conf")
    same(teacher, run("cle", "-p", str(p), "-q", str(q), "-e", str(e), cwd=work).stdout, "the teacher's file")
    students = page.download("key-students", "eleves.conf")
    check(f"n = {n}\nd = {d}\n".encode() in students and b"e =" not in students, students.decode())
    page.type("key-bits", "40")
    page.click("key-go")
    page.until(lambda: "error" in page.element("key-status").get_attribute("class"), "the refusal")
    check("from 9 to 31" in page.text("key-status"), page.text("key-status"))


def a_copy_is_checked_as_corrige_checks_it(page, work):
    right = run("etape3", cwd=work).stdout
    for name, copy, correct in [("right.txt", right, True),
                                ("crlf.txt", right.replace(b"\n", b"\r\n"), False)]:
        path = os.path.join(work, name)
        with open(path, "wb") as f:
            f.write(copy)
        page.click("check-example")
        page.until(lambda: page.text("check-settings-name") == "etape3.conf", "the example's choice")
        page.choose("check-copy", path)
        page.driver.execute_script("document.getElementById('check-status').textContent = ''")
        page.click("check-go")
        page.until(lambda: page.text("check-status") != "", f"the check of {name}")
        expected = run("corrige", name, cwd=work).stdout.decode()
        report = page.text("check-report")
        check(expected.startswith(report), f"{name}: expected {expected!r}, received {report!r}")
        check(("differs" not in page.text("check-status")) == correct, page.text("check-status"))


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
    page.open()
    body = page.driver.find_element(By.TAG_NAME, "body")
    body.click()
    focusable = page.driver.execute_script("""
        return [...document.querySelectorAll('a[href], button, input, textarea')]
            .filter(e => !e.disabled && e.offsetParent !== null).map(e => e.id || e.getAttribute('href'));""")
    reached = []
    active = lambda: page.driver.execute_script(
        "const e = document.activeElement; return e.id || e.getAttribute('href') || e.tagName")
    press = lambda key: ActionChains(page.driver).send_keys(key).perform()
    for _ in range(len(focusable) + 5):
        press(Keys.TAB)
        reached.append(active())
    missed = [f for f in focusable if f not in reached]
    check(not missed, f"never reached by Tab: {missed}")

    def tab_to(id):
        for _ in range(3 * len(focusable)):
            if active() == id:
                return
            press(Keys.TAB)
        raise AssertionError(f"Tab never reaches {id}")

    tab_to("decrypt-example")
    press(Keys.ENTER)
    page.until(lambda: page.text("decrypt-settings-name") == "etape3.conf", "the example's choice")
    tab_to("decrypt-go")
    press(Keys.ENTER)
    page.until(lambda: page.text("decrypt-status") == "68 records decrypted.", "the decryption")
    tab_to("explain-next")
    press(Keys.SPACE)
    page.until(lambda: page.text("explain-title").startswith("Record 2:"), "record 2")


def the_page_fits_a_phones_width_and_prints_its_results(page, work):
    page.driver.set_window_size(360, 800)
    try:
        page.until(lambda: page.driver.execute_script("return window.innerWidth") <= 360, "the phone's width")
        wider = page.driver.execute_script("""
            return [...document.querySelectorAll('body *')].filter(e => e.offsetParent !== null &&
                !e.closest('pre, .table-box') && e.getBoundingClientRect().right > window.innerWidth + 1)
              .map(e => e.id || e.tagName);""")
        check(not wider, f"wider than the phone: {wider}")
        check(page.driver.execute_script("return document.documentElement.scrollWidth <= window.innerWidth"),
              "the page scrolls sideways on a phone")
    finally:
        page.driver.set_window_size(1000, 900)
    page.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
    try:
        shown = lambda id: page.driver.execute_script(
            "return getComputedStyle(document.getElementById(arguments[0])).display !== 'none'", id)
        check(not shown("decrypt-form") and not shown("language"), "the controls are printed")
        check(shown("decrypt-result") and shown("explain-table"), "the results are not printed")
    finally:
        page.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})


def the_page_is_french_for_a_french_browser_and_its_switch_turns_it_to_english(page, work):
    french = Browser(work, "fr-FR")
    try:
        check(french.text("decrypt-title") == "Déchiffrer", french.text("decrypt-title"))
        check(french.driver.execute_script("return document.documentElement.lang") == "fr", "lang is not fr")
        french.click("decrypt-example")
        french.until(lambda: french.text("decrypt-settings-name") == "etape3.conf", "the example's choice")
        french.type("decrypt-d", "40971")
        french.decrypt()
        env = {**os.environ, "LANG": "fr_FR.UTF-8", "LC_ALL": "", "LANGUAGE": ""}
        expected = subprocess.run([os.path.join(BUILD, "etape3"), "-d", "40971"], cwd=work,
                                  capture_output=True, env=env).stderr.decode().splitlines()
        check(french.warnings() == expected, f"expected {expected}, received {french.warnings()}")
        check(french.text("explain-title").startswith("Enregistrement 1") or
              french.text("explain-title") != page.text("explain-title"), french.text("explain-title"))
        french.click("language")
        check(french.text("decrypt-title") == "Decrypt", french.text("decrypt-title"))
        french.until(lambda: french.text("explain-title").startswith("Record 1:"), "the explanation in English")
        english = run("etape3", "-d", "40971", cwd=work).stderr.decode().splitlines()
        french.until(lambda: french.warnings() == english, "the warnings in English")
        french.click("language")
        check(french.text("decrypt-title") == "Déchiffrer", "the switch does not come back to French")
        french.driver.save_screenshot(os.path.join(work, "french.png"))
    finally:
        french.quit()


def a_page_opened_as_a_file_says_to_serve_its_folder(page, work):
    page.driver.get("file://" + os.path.join(WEB, "index.html"))
    time.sleep(1)
    starting = page.element("starting")
    check(starting.is_displayed() and "serve its folder with a web server" in starting.text, starting.text)
    page.open()
    check(not page.driver.find_elements(By.ID, "starting"), "a page that started still says how to start it")


def nothing_is_fetched_from_outside_the_page(page, work):
    origin = f"http://127.0.0.1:{server.server_port}/"
    # chrome:// is the browser's own interface, data: its blank first page,
    # and the folder itself was opened as a file once.
    ours = (origin, "blob:", "data:", "chrome:", "file://" + WEB + "/")
    outside = [u for u in page.requested() if not u.startswith(ours)]
    check(not outside, f"requested from outside: {outside}")
    # The browser's own services, which it asks whatever page is open.
    browser_own = ("start.duckduckgo.com", "accounts.google.com", "update.googleapis.com")
    left = [r for r in Elsewhere.requests
            if not any(f" {host}:" in r or f"//{host}/" in r for host in browser_own)]
    check(not left, f"requests that left for elsewhere: {left}")
    files = set(os.listdir(WEB))
    asked = {p.lstrip("/").split("?")[0] for p in Page.requests}
    check(asked <= files, f"asked for what the folder lacks: {sorted(asked - files)}")


CASES = [
    ("the example decrypts to its sentence", the_example_decrypts_to_its_sentence),
    ("the downloaded trace is byte for byte etape3's, and so is the text",
     the_downloaded_trace_is_byte_for_byte_etape3s),
    ("one record is explained as a table, and the buttons move between records",
     one_record_is_explained_as_a_table_and_the_buttons_move_between_records),
    ("a wrong key gives etape3's warning", a_wrong_key_gives_etape3s_warning),
    ("a key that etape3 refuses is refused with its reason",
     a_key_the_program_refuses_is_refused_with_its_reason),
    ("a file of 7 bytes decrypts nothing and says so", a_file_of_seven_bytes_decrypts_nothing_and_says_so),
    ("a file of a megabyte shows its progress and decrypts whole",
     a_file_of_a_megabyte_shows_its_progress_and_decrypts_whole),
    ("encrypting gives chiffre's records", encrypting_gives_chiffres_records),
    ("a key is made with both settings files, and a size cle refuses is refused",
     a_key_is_made_with_both_settings_files),
    ("a right copy and a wrong one are checked as corrige checks them", a_copy_is_checked_as_corrige_checks_it),
    ("files dropped on a section go where their names say", files_dropped_on_a_section_go_where_their_names_say),
    ("every control is reached and used with the keyboard alone",
     every_control_is_reached_and_used_with_the_keyboard_alone),
    ("the page fits a phone's width, and prints its results without its controls",
     the_page_fits_a_phones_width_and_prints_its_results),
    ("the page is French for a French browser, and its switch turns it to English and back",
     the_page_is_french_for_a_french_browser_and_its_switch_turns_it_to_english),
    ("a page opened as a file says to serve its folder", a_page_opened_as_a_file_says_to_serve_its_folder),
    ("nothing is fetched from outside the page", nothing_is_fetched_from_outside_the_page),
]


def main():
    global server, proxy
    work = tempfile.mkdtemp()
    try:
        for name in os.listdir(EXAMPLE):
            shutil.copy(os.path.join(EXAMPLE, name), work)
        server = serve(Page, directory=WEB)
        proxy = serve(Elsewhere)
        try:
            page = Browser(work, "en-US")
        except (WebDriverException, OSError) as cannot:
            reason = str(cannot).strip().splitlines()[0] if str(cannot).strip() else type(cannot).__name__
            print(f"web page tests: skipped, no browser can start here ({reason})")
            return 0
        failed = 0
        try:
            for name, case in CASES:
                try:
                    case(page, work)
                    print(f"ok    {name}")
                except Exception as problem:
                    failed += 1
                    print(f"FAIL  {name}: {problem}")
        finally:
            page.quit()
        print(f"web page tests: {len(CASES) - failed} of {len(CASES)} passed")
        return 1 if failed else 0
    finally:
        server.shutdown() if "server" in globals() else None
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
