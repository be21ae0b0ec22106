#!/usr/bin/python3
"""How long the web page takes to decrypt a file, beside etape3 itself.

  /usr/bin/python3 bench/web_decrypt.py WEB_FOLDER BUILD_FOLDER [RECORDS] [ROUNDS]

Makes RECORDS records of text (1,000,000 by default) with BUILD_FOLDER's
make_records, then times, in interleaved rounds (5 by default): etape3
writing the trace into a file in /dev/shm, as the page makes a file of it;
etape3 -q; the floor, cp of that trace into another file in /dev/shm; the
page in headless Chromium, from the click on Decrypt to the status that
tells the records decrypted, with the text shown, the trace ready to
download and the first record explained; and the browser's floor, as many
bytes made into a file (a Blob) in the page's parts, the one copy the
page's trace takes. Prints min / median / max.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "scripts"))
import web_test  # noqa: E402  the same browser and server as the tests

WEB, BUILD = (os.path.abspath(a) for a in sys.argv[1:3])
RECORDS = int(sys.argv[3]) if len(sys.argv) > 3 else 1_000_000
ROUNDS = int(sys.argv[4]) if len(sys.argv) > 4 else 5


def timed(command, out):
    with open(out, "wb") as sink:
        start = time.perf_counter()
        subprocess.run(command, stdout=sink, check=True)
        return time.perf_counter() - start


def in_page(page, path):
    page.choose("decrypt-file", path)
    page.driver.execute_script("""
        const status = document.getElementById('decrypt-status');
        window.took = null;
        status.textContent = '';
        new MutationObserver((changes, observer) => {
          if (/records decrypted/.test(status.textContent)) {
            window.took = (performance.now() - window.started) / 1000;
            observer.disconnect();
          }
        }).observe(status, { childList: true, characterData: true, subtree: true });
        window.started = performance.now();
        document.getElementById('decrypt-go').click();""")
    page.until(lambda: page.driver.execute_script("return window.took") is not None, "the decryption")
    return page.driver.execute_script("return window.took")


def blob_floor(page, size):
    """The browser's own floor: as many bytes as the trace made into a file
    in parts of the page's size, the one copy that the page's trace takes."""
    return page.driver.execute_async_script("""
        const [size, done] = arguments;
        const part = new Uint8Array(256 * 1024 / 8 * 660);
        const started = performance.now();
        const parts = [];
        for (let at = 0; at < size; at += part.length) parts.push(new Blob([part.subarray(0, Math.min(part.length, size - at))]));
        const file = new Blob(parts);
        done([(performance.now() - started) / 1000, file.size]);""", size)[0]


def main():
    work = tempfile.mkdtemp(dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
    try:
        records = os.path.join(work, "Etape4.bin")
        with open(records, "wb") as f:
            subprocess.run([os.path.join(BUILD, "make_records"), "text", str(RECORDS)], stdout=f, check=True)
        with open(os.path.join(work, "etape3.conf"), "w") as f:
            f.write("n = 7342553\nd = 40973\n")
        web_test.WEB, web_test.BUILD = WEB, BUILD
        web_test.server = web_test.serve(web_test.Page, directory=WEB)
        web_test.proxy = web_test.serve(web_test.Elsewhere)
        page = web_test.Browser(work, "en-US")
        page.type("decrypt-n", "7342553")
        page.type("decrypt-d", "40973")
        etape3 = os.path.join(BUILD, "etape3")
        trace = os.path.join(work, "trace")
        times = {"etape3 > file": [], "etape3 -q > file": [], "floor: cp of the trace": [], "the page": [],
                 "browser floor: the trace's bytes into a Blob": []}
        for _ in range(ROUNDS):
            times["etape3 > file"].append(timed([etape3, "-c", os.path.join(work, "etape3.conf"), records], trace))
            times["etape3 -q > file"].append(
                timed([etape3, "-q", "-c", os.path.join(work, "etape3.conf"), records], os.path.join(work, "text")))
            times["floor: cp of the trace"].append(timed(["cp", trace, os.path.join(work, "copy")], "/dev/null"))
            os.remove(os.path.join(work, "copy"))
            times["the page"].append(in_page(page, records))
            times["browser floor: the trace's bytes into a Blob"].append(blob_floor(page, os.path.getsize(trace)))
        page.quit()
        size = os.path.getsize(trace)
        print(f"{RECORDS:,} records, {size / 1e6:.0f} MB of trace, {ROUNDS} rounds; seconds, min / median / max")
        for name, values in times.items():
            print(f"  {name:46} {min(values):.3f} / {statistics.median(values):.3f} / {max(values):.3f}")
        page_median = statistics.median(times["the page"])
        print(f"  the page / etape3 > file: {page_median / statistics.median(times['etape3 > file']):.2f}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
