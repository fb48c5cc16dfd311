"""The three browser engines the page test drives, behind one small interface: load a page,
run a script in it, press keys (alone or with a modifier held), move the mouse to a point of
the viewport, press a mouse button or a finger there, size the viewport, read what the
engine's own console shows, and, in Chromium, its accessibility tree.

Chromium and WebKitGTK are driven through Selenium's WebDriver clients (chromedriver, and
WebKitWebDriver with its MiniBrowser), Firefox ESR through WebDriver BiDi over a WebSocket, as
Debian has no geckodriver. Each runs in an empty profile of its own, made for the run, talks
to 127.0.0.1 only and is kept off the network. Firefox and WebKitGTK need an X display."""

import asyncio
import glob
import importlib.util
import json
import os
import re
import signal
import subprocess
import time

ANSWER_TIMEOUT = 30.0  # seconds a browser may take to start or to answer a command
TOUCH, MOUSE = "touch", "mouse"
# WebDriver's codes for keys without a character, the same in classic WebDriver and BiDi.
KEYS = {"SPACE": "\ue00d", "TAB": "\ue004", "F2": "\ue032", "ESC": "\ue00c", "ENTER": "\ue007",
        "SHIFT": "\ue008", "LEFT": "\ue012", "UP": "\ue013", "RIGHT": "\ue014", "DOWN": "\ue015",
        "PAGEDOWN": "\ue00f"}

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
FIREFOX = "/usr/bin/firefox-esr"
WEBKIT_DRIVER = "/usr/bin/WebKitWebDriver"
# In the multiarch folder of libwebkit2gtk-4.1-0, which webkit2gtk-driver depends on.
MINIBROWSER = next(iter(glob.glob("/usr/lib/*/webkit2gtk-4.1/MiniBrowser")),
                   "/usr/lib/webkit2gtk-4.1/MiniBrowser")

# Firefox's services that would reach out on their own: updates, telemetry, safe browsing,
# remote settings, add-on checks, the captive-portal and connectivity probes, prefetching.
FIREFOX_PREFERENCES = {
    "app.update.disabledForTesting": True,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "browser.safebrowsing.downloads.enabled": False,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.aboutwelcome.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "datareporting.healthreport.uploadEnabled": False,
    "toolkit.telemetry.enabled": False,
    "extensions.update.enabled": False,
    "extensions.getAddons.cache.enabled": False,
    "extensions.blocklist.enabled": False,
    "services.settings.server": "http://127.0.0.1:9/",
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "network.dns.disablePrefetch": True,
    "network.prefetch-next": False,
    "network.http.speculative-parallel-limit": 0,
    "media.gmp-manager.updateEnabled": False,
    # Touch events on, as a tablet has them, so that a tap arrives as one.
    "dom.w3c_touch_events.enabled": 1,
}


class EngineFailed(Exception):
    """The engine could not be started or driven; the message is one line."""


def process_identity(pid):
    """Parent id and start time of a live process, None once it has gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[1]), fields[19]
    except (OSError, IndexError, ValueError):
        return None


def with_descendants(pid):
    """pid and every live descendant, each with its start time, so that a reused id is never
    mistaken for one of them."""
    children = {}
    for entry in filter(str.isdigit, os.listdir("/proc")):
        identity = process_identity(int(entry))
        if identity:
            children.setdefault(identity[0], []).append((int(entry), identity[1]))
    own = process_identity(pid)
    found, todo = ([(pid, own[1])] if own else []), [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child[0])
    return found


def end_processes(processes):
    """Ends by id whatever of the processes is still the one that was found."""
    for pid, start in processes:
        identity = process_identity(pid)
        if identity and identity[1] == start:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass  # ended on its own in between


def require(path, package):
    if not os.access(path, os.X_OK):
        raise EngineFailed(f"{path} is missing; scripts/install-deps installs {package}")


def require_display(engine):
    if not os.environ.get("DISPLAY"):
        raise EngineFailed(f"{engine} needs an X display; run it under tests/with-xvfb")


def require_module(name, package):
    if importlib.util.find_spec(name) is None:
        raise EngineFailed(f"Python's {name} is missing; scripts/install-deps installs {package}")


def first_line(error):
    return (str(error).strip().splitlines() or [type(error).__name__])[0]


class SeleniumEngine:
    """Chromium and WebKitGTK: Selenium's classic WebDriver."""

    # Whether Space and Enter sent to a focused button press it.
    presses_focused_buttons = True
    # Whether a finger's press comes as touch events (pointerType "touch").
    sends_touches = True

    def __init__(self, driver):
        self.driver = driver

    @staticmethod
    def prepare(programs):
        """Checks that the programs, (path, package) each, and Selenium are there; a browser
        that then never starts or answers fails a command instead of hanging it."""
        for path, package in programs:
            require(path, package)
        require_module("selenium", "python3-selenium")
        from selenium.webdriver.remote.remote_connection import RemoteConnection
        RemoteConnection.set_timeout(ANSWER_TIMEOUT)

    def load(self, url):
        self.driver.get(url)

    def run(self, script, *args):
        return self.driver.execute_script(script, *args)

    def keys(self, values):
        from selenium.webdriver.common.action_chains import ActionChains
        ActionChains(self.driver).send_keys(*values).perform()

    def chord(self, modifier, key):
        from selenium.webdriver.common.action_chains import ActionChains
        ActionChains(self.driver).key_down(modifier).send_keys(key).key_up(modifier).perform()

    def press(self, pointer, x, y):
        self.point(pointer, x, y, press=True)

    def move(self, x, y):
        """The mouse to a point of the viewport, no button pressed."""
        self.point(MOUSE, x, y, press=False)

    def point(self, pointer, x, y, press):
        from selenium.webdriver.common.actions import interaction
        from selenium.webdriver.common.actions.action_builder import ActionBuilder
        from selenium.webdriver.common.actions.pointer_input import PointerInput
        kind = interaction.POINTER_TOUCH if pointer == TOUCH else interaction.POINTER_MOUSE
        actions = ActionBuilder(self.driver, mouse=PointerInput(kind, pointer), duration=0)
        moved = actions.pointer_action.move_to_location(x, y)
        if press:
            moved.pointer_down().pointer_up()
        actions.perform()

    def set_width(self, width, height):
        self.driver.set_window_size(width, height)

    def quit(self):
        """Quits through WebDriver, then ends by id whatever of the browser is left."""
        processes = with_descendants(self.driver.service.process.pid)
        try:
            self.stop_driver()
        finally:
            end_processes(processes)

    def stop_driver(self):
        self.driver.quit()  # stops the driver's service too


class Chromium(SeleniumEngine):
    name = "Chromium"

    def __init__(self, profile):
        self.prepare([(CHROMIUM, "chromium"), (CHROMEDRIVER, "chromium-driver")])
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        # SwiftShader through ANGLE: through --use-gl, headless Chromium copies each frame back
        # and warns "GPU stall due to ReadPixels" on the page's console.
        for flag in ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                     "--window-size=1280,1100", f"--user-data-dir={profile}",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--no-first-run", "--disable-quic",
                     "--touch-events=enabled",  # as a tablet has them
                     "--disable-dev-shm-usage"]:  # a container's /dev/shm may be tiny
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        try:
            super().__init__(webdriver.Chrome(service=Service(CHROMEDRIVER), options=options))
        except Exception as error:
            raise EngineFailed(f"cannot start Chromium: {first_line(error)}") from error

    def console_messages(self):
        """What the console has shown since the last call, at any level."""
        return [f'{e["level"]}: {e["message"]}' for e in self.driver.get_log("browser")]

    def accessibility_tree(self):
        return self.driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]


class WebKit(SeleniumEngine):
    name = "WebKitGTK"
    # WebKitWebDriver presses a touch pointer as the mouse: the page sees mouse events only.
    sends_touches = False

    def __init__(self, profile):
        self.prepare([(WEBKIT_DRIVER, "webkit2gtk-driver"), (MINIBROWSER, "webkit2gtk-driver")])
        require_display(self.name)
        from selenium.webdriver.remote.webdriver import WebDriver
        from selenium.webdriver.webkitgtk.options import Options
        from selenium.webdriver.webkitgtk.service import Service
        options = Options()
        options.binary_location = MINIBROWSER
        options.add_argument("--automation")  # an ephemeral session: nothing is kept
        # Whatever the browser would read or keep of a user's goes to the run's own folder.
        os.makedirs(profile)
        folders = ("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME")
        service = Service(WEBKIT_DRIVER, env=dict(os.environ, **dict.fromkeys(folders, profile)))
        try:
            service.start()  # WebKitWebDriver listens on 127.0.0.1 unless told otherwise
            driver = WebDriver(command_executor=service.service_url, options=options)
        except Exception as error:
            service.stop()
            raise EngineFailed(f"cannot start WebKitGTK: {first_line(error)}") from error
        driver.service = service
        super().__init__(driver)
        self.set_width(1280, 1100)

    def console_messages(self):
        return None  # WebKitWebDriver has neither a log endpoint nor BiDi

    def accessibility_tree(self):
        return None  # nor a way to read it

    def stop_driver(self):
        self.driver.quit()
        self.driver.service.stop()


class Firefox:
    """Firefox ESR through WebDriver BiDi, its own remote protocol."""

    name = "Firefox ESR"
    # Its keys reach a focused button, but do not press it: under Xvfb, with no window
    # manager, its window never becomes the active one (document.hasFocus() stays false).
    presses_focused_buttons = False
    sends_touches = True

    def __init__(self, profile):
        require(FIREFOX, "firefox-esr")
        require_module("websockets", "python3-websockets")
        require_display(self.name)
        os.makedirs(profile)
        with open(os.path.join(profile, "user.js"), "w") as f:
            for name, value in FIREFOX_PREFERENCES.items():
                f.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        # Port 0: Firefox takes a free port of 127.0.0.1 and names it on its standard error,
        # which goes to a file so that its later output can never block it.
        self.log = os.path.join(profile, "stderr.txt")
        with open(self.log, "w") as log:
            self.process = subprocess.Popen(
                [FIREFOX, "--remote-debugging-port=0", "--profile", profile, "--no-remote",
                 "--new-instance", "about:blank"],
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=log,
                env=dict(os.environ, MOZ_CRASHREPORTER_DISABLE="1"))
        self.loop = asyncio.new_event_loop()
        self.socket = None
        self.next_id = 0
        self.events = []
        try:
            url = self._bidi_url()
            self.socket = self.loop.run_until_complete(self._connect(url + "/session"))
            self.call("session.new", capabilities={})
            self.call("session.subscribe", events=["log.entryAdded"])
            self.context = self.call("browsingContext.getTree")["contexts"][0]["context"]
            self.set_width(1280, 1100)
        except Exception as error:
            self.quit()
            raise EngineFailed(f"cannot start Firefox ESR: {first_line(error)}") from error

    def _bidi_url(self):
        deadline = time.monotonic() + ANSWER_TIMEOUT
        while time.monotonic() < deadline:
            with open(self.log) as f:
                text = f.read()
            found = re.search(r"WebDriver BiDi listening on (ws://127\.0\.0\.1:\d+)", text)
            if found:
                return found.group(1)
            if self.process.poll() is not None:
                raise EngineFailed(f"exited with status {self.process.returncode}: "
                                   + " / ".join(text.strip().splitlines()[-2:]))
            time.sleep(0.05)
        raise EngineFailed(f"named no WebDriver BiDi port within {ANSWER_TIMEOUT:.0f} s")

    @staticmethod
    async def _connect(url):
        import websockets
        # No keep-alive pings: between calls nothing reads the socket to answer them.
        return await websockets.connect(url, max_size=None, ping_interval=None)

    def call(self, method, **params):
        return self.loop.run_until_complete(self._call(method, params))

    async def _call(self, method, params):
        self.next_id += 1
        await self.socket.send(json.dumps({"id": self.next_id, "method": method,
                                           "params": params}))
        while True:
            message = json.loads(await asyncio.wait_for(self.socket.recv(), ANSWER_TIMEOUT))
            if message.get("id") == self.next_id:
                if message.get("type") == "error":
                    raise EngineFailed(f"{method}: {message['error']}: {message['message']}")
                return message["result"]
            if message.get("type") == "event":
                self.events.append(message)

    def load(self, url):
        self.call("browsingContext.navigate", context=self.context, url=url, wait="complete")

    def run(self, script, *args):
        # As WebDriver's executeScript: a function body reading arguments; the result comes
        # back as JSON text.
        wrapped = ("function() { return JSON.stringify((function() {" + script +
                   "\n}).apply(this, arguments)); }")
        values = [{"type": {bool: "boolean", int: "number", float: "number",
                            str: "string"}[type(a)], "value": a} for a in args]
        reply = self.call("script.callFunction", functionDeclaration=wrapped,
                          arguments=values, target={"context": self.context},
                          awaitPromise=False)
        if reply["type"] == "exception":
            raise EngineFailed("script failed: " + reply["exceptionDetails"]["text"])
        result = reply["result"]
        return json.loads(result["value"]) if result["type"] == "string" else None

    def keys(self, values):
        actions = []
        for value in values:
            actions += [{"type": "keyDown", "value": value}, {"type": "keyUp", "value": value}]
        self.perform_keys(actions)

    def chord(self, modifier, key):
        self.perform_keys([{"type": "keyDown", "value": modifier},
                           {"type": "keyDown", "value": key}, {"type": "keyUp", "value": key},
                           {"type": "keyUp", "value": modifier}])

    def perform_keys(self, actions):
        self.call("input.performActions", context=self.context,
                  actions=[{"type": "key", "id": "keyboard", "actions": actions}])

    def press(self, pointer, x, y):
        self.point(pointer, [{"type": "pointerMove", "x": x, "y": y},
                             {"type": "pointerDown", "button": 0},
                             {"type": "pointerUp", "button": 0}])

    def move(self, x, y):
        """The mouse to a point of the viewport, no button pressed."""
        self.point(MOUSE, [{"type": "pointerMove", "x": x, "y": y}])

    def point(self, pointer, actions):
        self.call("input.performActions", context=self.context, actions=[{
            "type": "pointer", "id": pointer, "parameters": {"pointerType": pointer},
            "actions": actions}])

    def set_width(self, width, height):
        self.call("browsingContext.setViewport", context=self.context,
                  viewport={"width": width, "height": height})

    def console_messages(self):
        """What the console has shown since the last call, at any level."""
        self.call("session.status")  # takes in the events sent so far
        shown = [f'{e["params"].get("level")}: {e["params"].get("text")}' for e in self.events
                 if e["method"] == "log.entryAdded"]
        self.events.clear()
        return shown

    def accessibility_tree(self):
        return None  # WebDriver BiDi has no way to read it

    def quit(self):
        processes = with_descendants(self.process.pid)
        try:
            if self.socket is not None:
                try:
                    self.call("browser.close")
                except Exception:
                    pass  # what is left is ended below
                self.loop.run_until_complete(self.socket.close())
            self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            pass
        finally:
            end_processes(processes)
            self.process.wait()
            self.loop.close()


ENGINES = {"chromium": Chromium, "firefox": Firefox, "webkit": WebKit}
