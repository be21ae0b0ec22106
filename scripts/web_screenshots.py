#!/usr/bin/python3
"""The screenshots of the web page in docs/, made again from the page.

  /usr/bin/python3 scripts/web_screenshots.py WEB_FOLDER BUILD_FOLDER

In French, with the shipped example: the decryption, then its first
record explained. Needs what tests/scripts/web_test.py needs.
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
        page.driver.set_window_size(1250, 1400)
        page.click("decrypt-example")
        page.until(lambda: page.text("decrypt-settings-name") == "etape3.conf", "the example's choice")
        page.decrypt()
        page.until(lambda: page.text("explain-title").startswith("Enregistrement 1"), "the explanation")
        page.element("decrypt").screenshot(os.path.join(ROOT, "docs", "web-decrypt-fr.png"))
        page.driver.execute_script("document.getElementById('explain').scrollIntoView()")
        page.element("explain").screenshot(os.path.join(ROOT, "docs", "web-record-fr.png"))
    finally:
        page.quit()


if __name__ == "__main__":
    main()
