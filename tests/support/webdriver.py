"""A headless Chromium driven through chromedriver, with nothing but Python's standard library.

    with Chromium(width=1300, height=1000) as browser:
        browser.get(Path(page).as_uri())
        title = browser.execute("return document.title")

speaks W3C WebDriver over HTTP (urllib) to a chromedriver started on a free local port. Leaving
the block (also by an exception) deletes the session and stops chromedriver. A browser or driver
that is missing raises WebDriverError: the machine's setup installs both, so that is a fault.
"""
import base64
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
ELEMENT = "element-6066-11e4-a52e-4f735466cecf"  # the key of an element reference (W3C)


class WebDriverError(Exception):
    pass


def _loopback():
    """This machine's own address for local connections, as its host configuration names it."""
    return socket.gethostbyname("localhost")


def _free_port(host):
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind((host, 0))
        return s.getsockname()[1]


class Chromium:
    def __init__(self, width=1300, height=1000, chromium=CHROMIUM, chromedriver=CHROMEDRIVER, timeout=60):
        for program in (chromium, chromedriver):
            if not (os.path.isfile(program) and os.access(program, os.X_OK)):
                raise WebDriverError(f"{program} is missing: the machine's setup installs chromium and chromium-driver")
        self.chromium, self.chromedriver = chromium, chromedriver
        self.width, self.height, self.timeout = width, height, timeout
        self.process = None
        self.session = None
        self.log = None

    # -- the driver's life ------------------------------------------------------------------------
    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def start(self):
        host = _loopback()
        port = _free_port(host)
        self.base = f"http://{host}:{port}"
        self.log = tempfile.NamedTemporaryFile(prefix="chromedriver-", suffix=".log", delete=False)
        self.process = subprocess.Popen([self.chromedriver, f"--port={port}"], stdout=self.log,
                                        stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while True:
            if self.process.poll() is not None:
                raise WebDriverError(f"chromedriver ended with {self.process.returncode}: {self.driver_log()}")
            try:
                if self._request("GET", "/status", timeout=2).get("ready"):
                    break
            except (OSError, WebDriverError):
                pass
            if time.monotonic() > deadline:
                raise WebDriverError(f"chromedriver did not answer on port {port}: {self.driver_log()}")
            time.sleep(0.1)
        args = ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                f"--window-size={self.width},{self.height}", "--hide-scrollbars", "--force-device-scale-factor=1"]
        value = self._request("POST", "/session", {"capabilities": {"alwaysMatch": {
            "browserName": "chrome", "goog:chromeOptions": {"binary": self.chromium, "args": args}}}})
        self.session = value["sessionId"]

    def close(self):
        if self.session is not None:
            try:
                self._request("DELETE", f"/session/{self.session}", timeout=30)
            except (OSError, WebDriverError):
                pass
            self.session = None
        if self.process is not None:
            if self.process.poll() is None:
                self.process.terminate()
                try:
                    self.process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait()
            self.process = None
        if self.log is not None:
            self.log.close()
            os.unlink(self.log.name)
            self.log = None

    def driver_log(self):
        if self.log is None:
            return ""
        with open(self.log.name, errors="replace") as f:
            return f.read()[-2000:]

    # -- the protocol -----------------------------------------------------------------------------
    def _request(self, method, path, body=None, timeout=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json; charset=utf-8"})
        try:
            with urllib.request.urlopen(request, timeout=timeout or self.timeout) as response:
                answer = json.loads(response.read() or b"{}")
        except urllib.error.HTTPError as error:
            try:
                value = json.loads(error.read()).get("value", {})
                message = f"{value.get('error')}: {value.get('message', '')[:600]}"
            except ValueError:
                message = str(error)
            raise WebDriverError(f"{method} {path}: {message}") from None
        return answer.get("value")

    def _session(self, method, path, body=None, timeout=None):
        if self.session is None:
            raise WebDriverError("no session")
        return self._request(method, f"/session/{self.session}{path}", body, timeout)

    # -- what the tests use -----------------------------------------------------------------------
    def get(self, url):
        self._session("POST", "/url", {"url": url}, timeout=300)

    def execute(self, script, *args, timeout=None):
        """Runs script as a function body (arguments in `arguments`) and returns what it returns."""
        return self._session("POST", "/execute/sync", {"script": script, "args": list(args)}, timeout)

    def execute_async(self, script, *args, timeout=None):
        """As execute; the script ends by calling arguments[arguments.length - 1](value)."""
        return self._session("POST", "/execute/async", {"script": script, "args": list(args)}, timeout)

    def set_script_timeout(self, seconds):
        self._session("POST", "/timeouts", {"script": int(seconds * 1000)})

    def find(self, css):
        return self._session("POST", "/element", {"using": "css selector", "value": css})

    def click(self, element):
        self._session("POST", f"/element/{element[ELEMENT]}/click", {})

    def clear(self, element):
        self._session("POST", f"/element/{element[ELEMENT]}/clear", {})

    def send_keys(self, element, text):
        self._session("POST", f"/element/{element[ELEMENT]}/value", {"text": text})

    def screenshot(self, path):
        """Saves a PNG of the viewport to path."""
        png = base64.b64decode(self._session("GET", "/screenshot", timeout=120))
        with open(path, "wb") as f:
            f.write(png)
        return png

    def cdp(self, command, params=None):
        """A Chrome DevTools Protocol command, through chromedriver's own endpoint."""
        return self._session("POST", "/goog/cdp/execute", {"cmd": command, "params": params or {}})


def png_size(path):
    """(width, height) of a PNG file, read from its header."""
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is no PNG file")
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def copy(source, target):
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    shutil.copyfile(source, target)
