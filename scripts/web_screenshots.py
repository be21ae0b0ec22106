#!/usr/bin/python3
"""The screenshots of the web page in docs/, made again from the page.

  /usr/bin/python3 scripts/web_screenshots.py WEB_FOLDER BUILD_FOLDER

In French, with the shipped example: the decryption with its first record
explained, then one ciphertext worked out by hand. Needs what
tests/scripts/web_test.py needs.
"""
import os
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "scripts"))
import web_test  # noqa: E402  the same browser and server as the tests


def main():
    web_test.WEB, web_test.BUILD = (os.path.abspath(a) for a in sys.argv[1:3])
    work = tempfile.mkdtemp()
    web_test.server = web_test.serve(web_test.Page, directory=web_test.WEB)
    web_test.proxy = web_test.serve(web_test.Elsewhere)
    page = web_test.Browser(work, "fr-FR")
    try:
        page.driver.set_window_size(1366, 1400)
        page.example()
        page.element("decrypt").screenshot(os.path.join(ROOT, "docs", "web-decrypt-fr.png"))
        page.click("explain-practise")
        page.until(lambda: page.text("lesson-caption").startswith("Enregistrement 1"), "the lesson")
        page.leave("practice-1-d", 20486)
        page.leave("practice-1-nb", 6816202)
        page.leave("practice-1-resultat", 2063657 * 2063657 % 7342553)
        page.element("lesson-result").screenshot(os.path.join(ROOT, "docs", "web-record-fr.png"))
    finally:
        page.quit()


if __name__ == "__main__":
    main()
