"""Firefox driven through WebDriver BiDi, which it speaks itself: no
geckodriver. Enough of Selenium's WebDriver for the page's tests (get,
scripts, elements, keys, files, the window's size), over a WebSocket
client of its own, so that nothing but Python's library is needed.
"""
import base64
import json
import os
import re
import select
import shutil
import socket
import struct
import subprocess
import time

# Selenium's names for keys are WebDriver's, which BiDi takes as they are.
RETURN, ENTER, TAB, CONTROL, SHIFT, DELETE = "\ue006", "\ue007", "\ue004", "\ue009", "\ue008", "\ue017"
MODIFIERS = {CONTROL, SHIFT, "\ue00a"}


class NoSuchElement(Exception):
    pass


class BidiError(Exception):
    pass


class WebSocket:
    """A client of RFC 6455: text messages, masked as a client's are."""

    def __init__(self, host, port, path):
        self.sock = socket.create_connection((host, port), timeout=120)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET {path} HTTP/1.1\r\nHost: {host}:{port}\r\nUpgrade: websocket\r\n"
                           f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        head = b""
        while b"\r\n\r\n" not in head:
            more = self.sock.recv(4096)
            if not more:
                raise BidiError("the browser closed the connection")
            head += more
        head, self.pending = head.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            raise BidiError(f"no WebSocket: {head[:200]!r}")

    def _read(self, size):
        while len(self.pending) < size:
            more = self.sock.recv(1 << 16)
            if not more:
                raise BidiError("the browser closed the connection")
            self.pending += more
        data, self.pending = self.pending[:size], self.pending[size:]
        return data

    def send(self, text):
        payload = text.encode()
        mask = os.urandom(4)
        size = len(payload)
        if size < 126:
            head = struct.pack("!BB", 0x81, 0x80 | size)
        elif size < 1 << 16:
            head = struct.pack("!BBH", 0x81, 0x80 | 126, size)
        else:
            head = struct.pack("!BBQ", 0x81, 0x80 | 127, size)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.sock.sendall(head + mask + masked)

    def receive(self):
        message = b""
        while True:
            first, second = self._read(2)
            opcode, size = first & 0x0F, second & 0x7F
            if size == 126:
                size = struct.unpack("!H", self._read(2))[0]
            elif size == 127:
                size = struct.unpack("!Q", self._read(8))[0]
            payload = self._read(size)
            if opcode == 0x9:  # ping
                self.sock.sendall(struct.pack("!BB", 0x8A, 0x80 | len(payload)) + b"\0\0\0\0" + payload)
                continue
            if opcode == 0x8:
                raise BidiError("the browser closed the connection")
            message += payload
            if first & 0x80:
                return message.decode()

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass


# What Firefox does of its own accord, turned off: no request but the page's.
QUIET = {
    "app.update.auto": False, "app.update.enabled": False, "app.normandy.enabled": False,
    "browser.safebrowsing.malware.enabled": False, "browser.safebrowsing.phishing.enabled": False,
    "browser.safebrowsing.downloads.enabled": False, "browser.safebrowsing.provider.mozilla.updateURL": "",
    "browser.safebrowsing.blockedURIs.enabled": False,
    "browser.shell.checkDefaultBrowser": False, "browser.startup.homepage_override.mstone": "ignore",
    "browser.startup.page": 0, "browser.newtabpage.enabled": False, "browser.aboutwelcome.enabled": False,
    "browser.ping-centre.telemetry": False, "browser.region.network.url": "", "browser.region.update.enabled": False,
    "browser.search.update": False, "browser.search.geoip.url": "", "browser.topsites.contile.enabled": False,
    "browser.newtabpage.activity-stream.feeds.section.topstories": False,
    "browser.newtabpage.activity-stream.feeds.system.topstories": False,
    "browser.newtabpage.activity-stream.feeds.snippets": False,
    "datareporting.healthreport.uploadEnabled": False, "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.enabled": False, "toolkit.telemetry.unified": False, "toolkit.telemetry.server": "",
    "extensions.update.enabled": False, "extensions.getAddons.cache.enabled": False,
    "extensions.blocklist.enabled": False, "extensions.systemAddon.update.enabled": False,
    "network.captive-portal-service.enabled": False, "network.connectivity-service.enabled": False,
    "captivedetect.canonicalURL": "", "network.dns.disablePrefetch": True, "network.prefetch-next": False,
    "network.http.speculative-parallel-limit": 0, "services.settings.server": "http://127.0.0.1:9/",
    "dom.push.connection.enabled": False, "dom.push.serverURL": "", "geo.provider.network.url": "",
    "media.gmp-manager.url": "", "media.gmp-gmpopenh264.enabled": False, "identity.fxaccounts.enabled": False,
    "browser.contentblocking.report.lockwise.enabled": False, "signon.rememberSignons": False,
    "security.OCSP.enabled": 0, "security.remote_settings.crlite_filters.enabled": False,
    "privacy.trackingprotection.enabled": False, "browser.discovery.enabled": False,
    "remote.prefs.recommended": True, "datareporting.usage.uploadEnabled": False,
}


class FirefoxDriver:
    """The part of Selenium's WebDriver that the page's tests use."""

    def __init__(self, profile, language, downloads, proxy_port):
        binary = shutil.which("firefox-esr") or shutil.which("firefox")
        if not binary:
            raise OSError("no Firefox")
        prefs = {**QUIET, "intl.accept_languages": language, "intl.locale.requested": language,
                 "browser.download.dir": downloads, "browser.download.folderList": 2,
                 "browser.download.useDownloadDir": True, "browser.download.always_ask_before_handling_new_types": False,
                 "browser.helperApps.neverAsk.saveToDisk": "application/octet-stream,text/plain,text/html",
                 "browser.download.manager.showWhenStarting": False, "browser.download.alwaysOpenPanel": False,
                 "network.proxy.type": 1, "network.proxy.http": "127.0.0.1", "network.proxy.http_port": proxy_port,
                 "network.proxy.ssl": "127.0.0.1", "network.proxy.ssl_port": proxy_port,
                 "network.proxy.no_proxies_on": "", "network.proxy.allow_hijacking_localhost": False}
        os.makedirs(profile, exist_ok=True)
        with open(os.path.join(profile, "user.js"), "w") as f:
            for name, value in prefs.items():
                f.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        self.process = subprocess.Popen(
            [binary, "--headless", "--no-remote", "--profile", profile, "--remote-debugging-port", "0"],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env={**os.environ, "HOME": profile,
                                                                    "MOZ_CRASHREPORTER_DISABLE": "1"},
            start_new_session=True)
        port = self._port()
        self.socket = WebSocket("127.0.0.1", port, "/session")
        self.next_id = 1
        self.events = []
        self.command("session.new", {"capabilities": {"alwaysMatch": {"acceptInsecureCerts": True}}})
        first = self.command("browsingContext.getTree", {})["contexts"][0]["context"]
        # The window Firefox opens first never has the focus when headless, and
        # without it no focus or blur event fires: a tab opened here has it.
        self.context = self.command("browsingContext.create", {"type": "tab"})["context"]
        self.command("browsingContext.close", {"context": first})
        self.command("browsingContext.activate", {"context": self.context})
        self.command("session.subscribe", {"events": ["network.beforeRequestSent"]})

    def _port(self):
        end = time.monotonic() + 60
        said = b""
        while time.monotonic() < end:
            ready, _, _ = select.select([self.process.stderr], [], [], 1)
            if ready:
                line = self.process.stderr.readline()
                if not line and self.process.poll() is not None:
                    break
                said += line
                found = re.search(rb"WebDriver BiDi listening on ws://[\d.]+:(\d+)", line)
                if found:
                    # Firefox goes on writing there: read it away, or it waits.
                    import threading
                    threading.Thread(target=self._drain, daemon=True).start()
                    return int(found.group(1))
        self.quit()
        raise OSError(f"Firefox did not start its WebDriver BiDi: {said[-300:]!r}")

    def _drain(self):
        for _ in iter(self.process.stderr.readline, b""):
            pass

    def command(self, method, params):
        id = self.next_id
        self.next_id += 1
        self.socket.send(json.dumps({"id": id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.receive())
            if message.get("type") == "event":
                self.events.append(message)
                continue
            if message.get("id") != id:
                continue
            if message.get("type") == "error":
                raise BidiError(f"{method}: {message.get('error')}: {message.get('message')}")
            return message["result"]

    # Values to and from the page's scripts.
    def _local(self, value):
        if isinstance(value, Element):
            return {"sharedId": value.id}
        if value is None:
            return {"type": "null"}
        if isinstance(value, bool):
            return {"type": "boolean", "value": value}
        if isinstance(value, (int, float)):
            return {"type": "number", "value": value}
        if isinstance(value, str):
            return {"type": "string", "value": value}
        if isinstance(value, (list, tuple)):
            return {"type": "array", "value": [self._local(v) for v in value]}
        raise TypeError(f"cannot pass {value!r}")

    def _remote(self, value):
        kind = value["type"]
        if kind in ("undefined", "null"):
            return None
        if kind in ("string", "boolean"):
            return value["value"]
        if kind == "number":
            number = value["value"]
            if isinstance(number, str):
                return {"NaN": float("nan"), "-0": 0, "Infinity": float("inf"),
                        "-Infinity": float("-inf")}[number]
            return number
        if kind in ("array", "nodelist", "htmlcollection", "set"):
            return [self._remote(v) for v in value.get("value", [])]
        if kind == "object":
            return {k if isinstance(k, str) else self._remote(k): self._remote(v)
                    for k, v in value.get("value", [])}
        if kind == "node":
            return Element(self, value["sharedId"])
        return None

    def _call(self, declaration, args, await_promise):
        result = self.command("script.callFunction", {
            "functionDeclaration": declaration, "arguments": [self._local(a) for a in args],
            "target": {"context": self.context}, "awaitPromise": await_promise,
            "resultOwnership": "none", "serializationOptions": {"maxDomDepth": 0}})
        if result["type"] == "exception":
            raise BidiError(result["exceptionDetails"]["text"])
        return self._remote(result["result"])

    def execute_script(self, script, *args):
        return self._call(f"function() {{\n{script}\n}}", args, False)

    def execute_async_script(self, script, *args):
        return self._call(
            f"function(...given) {{ return new Promise(resolve => {{ (function() {{\n{script}\n}})"
            ".apply(this, [...given, resolve]); }); }", args, True)

    def get(self, url):
        self.command("browsingContext.navigate", {"context": self.context, "url": url, "wait": "complete"})

    def set_window_size(self, width, height):
        self.command("browsingContext.setViewport",
                     {"context": self.context, "viewport": {"width": width, "height": height}})

    def find_element(self, by, value):
        found = self.find_elements(by, value)
        if not found:
            raise NoSuchElement(f"no element {by} {value}")
        return found[0]

    def find_elements(self, by, value, within=None):
        script = {"id": "return [document.getElementById(arguments[0])].filter(e => e)",
                  "css selector": "return [...(arguments[1] || document).querySelectorAll(arguments[0])]",
                  "tag name": "return [...(arguments[1] || document).getElementsByTagName(arguments[0])]"}[by]
        return self.execute_script(script, value, within)

    def keys(self, text, element=None):
        """Keys typed into the element focused, or into `element` first focused."""
        if element is not None:
            self.execute_script("arguments[0].focus()", element)
        actions, held = [], []
        for key in text:
            # Enter as the main keyboard's Return: Firefox activates no button by
            # the keypad's Enter, which WebDriver's \ue007 is.
            key = {"\n": RETURN, ENTER: RETURN, "\t": TAB}.get(key, key)
            if key in MODIFIERS:
                actions.append({"type": "keyDown", "value": key})
                held.append(key)
            else:
                actions += [{"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]
        actions += [{"type": "keyUp", "value": key} for key in reversed(held)]
        self.command("input.performActions", {"context": self.context,
                                              "actions": [{"type": "key", "id": "keyboard", "actions": actions}]})

    def click(self, element):
        """A click at the middle of the element, scrolled into the view first."""
        # Where the element is once the page has drawn itself after the
        # scroll, and nothing else is there: a click lands where it is seen.
        for _ in range(20):
            x, y, there = self.execute_async_script("""
                const [e, done] = arguments;
                e.scrollIntoView({ block: 'center', inline: 'center', behavior: 'instant' });
                requestAnimationFrame(() => requestAnimationFrame(() => {
                    const r = e.getBoundingClientRect();
                    const x = Math.floor(r.left + r.width / 2), y = Math.floor(r.top + r.height / 2);
                    const at = document.elementFromPoint(x, y);
                    done([x, y, !!at && (at === e || e.contains(at) || (e.labels && [...e.labels].includes(at)))]);
                }));""", element)
            if there:
                break
            time.sleep(0.05)
        self.command("input.performActions", {"context": self.context, "actions": [{
            "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
            "actions": [{"type": "pointerMove", "x": max(0, x), "y": max(0, y), "origin": "viewport"},
                        {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}]})

    def requested(self):
        urls = [e["params"]["request"]["url"] for e in self.events if e.get("method") == "network.beforeRequestSent"]
        return urls

    def quit(self):
        try:
            self.socket.close()
        except AttributeError:
            pass
        try:
            os.killpg(self.process.pid, 9)
        except OSError:
            pass
        self.process.wait()


class Element:
    def __init__(self, driver, id):
        self.driver, self.id = driver, id

    def _script(self, body, *args):
        return self.driver.execute_script(body, self, *args)

    @property
    def text(self):
        return self._script("return arguments[0].innerText")

    def get_attribute(self, name):
        return self._script("""
            const [e, name] = arguments;
            if (name === 'value' || name === 'innerHTML') return e[name];
            if (!e.hasAttribute(name)) return null;
            return name === 'href' ? e.href : e.getAttribute(name);""", name)

    def is_displayed(self):
        return self._script("return arguments[0].getClientRects().length > 0 && "
                            "getComputedStyle(arguments[0]).visibility !== 'hidden'")

    def is_enabled(self):
        return not self._script("return arguments[0].disabled")

    @property
    def accessible_name(self):
        """The name of ARIA's first means alone: enough to tell a box without one."""
        return self._script("""
            const e = arguments[0];
            const by = (e.getAttribute('aria-labelledby') || '').split(' ').filter(id => id)
              .map(id => document.getElementById(id)?.textContent || '').join(' ').trim();
            return by || e.getAttribute('aria-label') || [...(e.labels || [])].map(l => l.textContent).join(' ');""")

    def click(self):
        self.driver.click(self)

    def clear(self):
        self._script("""
            const e = arguments[0]; e.focus(); e.value = '';
            e.dispatchEvent(new Event('input', { bubbles: true }));
            e.dispatchEvent(new Event('change', { bubbles: true }));""")

    def send_keys(self, *text):
        if self._script("return arguments[0].type") == "file":
            self.driver.command("input.setFiles", {"context": self.driver.context,
                                                   "element": {"sharedId": self.id}, "files": list(text)})
            return
        self.driver.keys("".join(text), self)

    def find_element(self, by, value):
        found = self.find_elements(by, value)
        if not found:
            raise NoSuchElement(f"no element {by} {value}")
        return found[0]

    def find_elements(self, by, value):
        return self.driver.find_elements(by, value, self)
