"""The page's server, scripts/serve-web, as the page test starts it and checks it: that it
hands out the page's own files only, answers on 127.0.0.1 alone, and bounds what any client
can make it hold (the time a request may take, its header's size, the connections at once)."""

import html.parser
import itertools
import os
import select
import socket
import struct
import subprocess
import threading
import time
import urllib.error
import urllib.parse
import urllib.request

from tests.e2e.window_test import STEP_TIMEOUT, TestFailed, expect
from tests.web import browsers

HERE = os.path.dirname(os.path.abspath(__file__))
SERVE = os.path.join(HERE, "..", "..", "scripts", "serve-web")
SERVED_LIST = "served-files.txt"

# The server's bounds, as scripts/serve-web sets them.
REQUEST_SECONDS = 10
MAX_HEADER_BYTES = 16 * 1024
MAX_CONNECTIONS = 64
BURST = 50  # connections made at once, as a page's load makes many
HELD = 100  # silent connections that try the cap
SLOW_READERS = 8  # clients that take the large file 4 KiB at a time
VISITS = 30  # made while the cap is tried
BIG = 16 << 20  # bytes of the large file


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_server(page_dir, stderr=subprocess.DEVNULL):
    """The page's server on a free port; a port taken in between is tried again."""
    for _ in range(3):
        port = free_port()
        server = subprocess.Popen([SERVE, page_dir], env=dict(os.environ, PORT=str(port)),
                                  stdout=subprocess.DEVNULL, stderr=stderr)
        deadline = time.monotonic() + STEP_TIMEOUT
        while server.poll() is None and time.monotonic() < deadline:
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                return server, port
            except OSError:
                time.sleep(0.05)
        browsers.end_processes(browsers.with_descendants(server.pid))
        server.wait()
    raise TestFailed("the page's server did not start")


class Links(html.parser.HTMLParser):
    """The addresses a page links to or shows."""

    def __init__(self):
        super().__init__()
        self.addresses = []

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if (tag, name) in (("a", "href"), ("img", "src")):
                self.addresses.append(value)


def status_of(url):
    try:
        with urllib.request.urlopen(url, timeout=STEP_TIMEOUT) as reply:
            return reply.status, reply.read()
    except urllib.error.HTTPError as error:
        return error.code, b""


def check_server(page_dir, port, note):
    """A second server on the same port says so in one line and exits 1, printing no URL; the
    server answers on 127.0.0.1 only; each page it serves links only to what it serves."""
    second = subprocess.run([SERVE, page_dir], env=dict(os.environ, PORT=str(port)),
                            capture_output=True, text=True, timeout=STEP_TIMEOUT)
    lines = second.stderr.splitlines()
    expect(second.returncode == 1 and not second.stdout and len(lines) == 1 and
           str(port) in lines[0],
           f"serve-web on the busy port {port}: status {second.returncode}, stdout "
           f"{second.stdout!r}, stderr {second.stderr!r}")
    try:
        socket.create_connection(("127.0.0.2", port), timeout=1).close()
        raise TestFailed(f"the server answers on 127.0.0.2:{port}, not on 127.0.0.1 only")
    except ConnectionRefusedError:
        pass
    base = f"http://127.0.0.1:{port}/"
    with open(os.path.join(page_dir, SERVED_LIST)) as f:
        served = f.read().split()
    pages = [name for name in served if name.endswith(".html")]
    dead = []
    for name in pages:
        links = Links()
        links.feed(status_of(base + name)[1].decode())
        for address in links.addresses:
            target = urllib.parse.urljoin(base + name, address)
            if target.startswith(base) and status_of(target.split("#")[0])[0] != 200:
                dead.append(f"{name}: {address}")
    expect(pages and not dead, f"dead links: {dead}")
    note(f"server: a second one on port {port} says {lines[0]!r} and exits 1; nothing on "
         f"127.0.0.2; {len(served)} files served, every link of {pages} answered")
    return served


def server_threads(server):
    with open(f"/proc/{server.pid}/status") as f:
        return int(next(line.split()[1] for line in f if line.startswith("Threads:")))


def answer_of(connection, limit=4096):
    """What the server sends on the connection until it closes it, or None if it keeps it
    open for a second."""
    connection.settimeout(1)
    got = b""
    try:
        while len(got) < limit:
            part = connection.recv(limit)
            if not part:
                return got
            got += part
    except TimeoutError:
        return None
    except ConnectionResetError:
        return got
    return got


class SlowClient(threading.Thread):
    """Sends a request a byte every 2 s, never whole; notes when the server lets it go."""

    def __init__(self, port):
        super().__init__(daemon=True)
        self.connection = socket.create_connection(("127.0.0.1", port))
        self.started = time.monotonic()
        self.closed_after = None

    def run(self):
        self.connection.settimeout(2)
        for byte in itertools.cycle(b"GET / HTTP/1.0\r\nX-Slow: "):
            try:
                self.connection.send(bytes([byte]))
                if self.connection.recv(1) == b"":
                    break
            except TimeoutError:
                continue
            except OSError:
                break
            if time.monotonic() - self.started > 3 * REQUEST_SECONDS:
                return
        self.closed_after = time.monotonic() - self.started
        self.connection.close()


class Holders(threading.Thread):
    """Keeps HELD connections open without a word, each opened again as soon as the server
    lets it go; and SLOW_READERS that ask for the large file and take 4 KiB of it a tenth of
    a second. Until stopped, for a bounded time."""

    def __init__(self, port):
        super().__init__(daemon=True)
        self.port = port
        self.stop = threading.Event()
        self.renewed = 0
        self.readers = []
        for _ in range(SLOW_READERS):
            reader = socket.socket()
            reader.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
            reader.connect(("127.0.0.1", port))
            reader.sendall(b"GET /big.wasm HTTP/1.0\r\n\r\n")
            reader.setblocking(False)
            self.readers.append(reader)

    def run(self):
        holders = [socket.create_connection(("127.0.0.1", self.port)) for _ in range(HELD)]
        deadline = time.monotonic() + 3 * REQUEST_SECONDS
        while not self.stop.is_set() and time.monotonic() < deadline:
            closed, _, _ = select.select(holders, [], [], 0.1)
            for c in closed:
                c.close()
                holders[holders.index(c)] = socket.create_connection(("127.0.0.1", self.port))
                self.renewed += 1
            for reader in self.readers:
                try:
                    reader.recv(4096)
                except BlockingIOError:
                    pass
        for c in holders + self.readers:
            c.close()


def visits_while_held(port, base):
    """Visits of the page while Holders hold the server as full as they can: each must be
    served, and soon."""
    holders = Holders(port)
    holders.start()
    time.sleep(0.5)  # every slot taken
    latencies, statuses = [], []
    for _ in range(VISITS):
        started = time.monotonic()
        statuses.append(status_of(base)[0])
        latencies.append(time.monotonic() - started)
        time.sleep(0.1)
    holders.stop.set()
    holders.join()
    latencies.sort()
    said = (f"{statuses.count(200)} of {VISITS} visits served while {HELD} holders renewed "
            f"{holders.renewed} times beside {SLOW_READERS} slow readers, in "
            f"{latencies[len(latencies) // 2] * 1000:.0f} ms at the median, "
            f"{latencies[-1] * 1000:.0f} ms at most")
    expect(statuses.count(200) == VISITS and latencies[-1] < 2,
           f"serve-web: {said}; every visit must be served within 2 s")
    return said


def check_server_holds(directory, note):
    """Against a small folder of its own: a listed name that leads out of the folder, or to no
    regular file, or a file's name with a slash after it, gets 404 however it is reached; one
    inside it is served, whole as it was read even if it changes meanwhile; an idle connection
    is closed after 10 s, and so is one whose request is not whole 10 s after its first byte;
    a header over 16 KiB gets 431; past 64 connections a newcomer takes the place of the one
    that has waited longest without a request, on the server's one thread, so that visits are
    served while more than 64 holders renew their connections and slow readers take their
    answers; a burst of connections is taken at once; a client gone mid-answer is one line at
    most on the server's stderr."""
    folder = os.path.join(directory, "served")
    os.mkdir(folder)
    outside = os.path.join(directory, "secret.txt")
    with open(outside, "w") as f:
        f.write("not the page's")
    with open(os.path.join(folder, "index.html"), "w") as f:
        f.write("<p>page</p>")
    big = os.path.join(folder, "big.wasm")
    with open(big, "wb") as f:
        f.write(bytes(BIG))
    os.mkdir(os.path.join(folder, "sub"))
    os.symlink("index.html", os.path.join(folder, "inside.html"))
    os.symlink(outside, os.path.join(folder, "out.txt"))
    os.symlink("../../secret.txt", os.path.join(folder, "sub", "up.txt"))
    os.symlink(os.path.dirname(outside), os.path.join(folder, "there"))
    os.mkfifo(os.path.join(folder, "fifo.js"))
    listed = ["index.html", "big.wasm", "inside.html", "out.txt", "sub/up.txt",
              "there/secret.txt", "fifo.js", "sub"]
    with open(os.path.join(folder, SERVED_LIST), "w") as f:
        f.write("\n".join(listed) + "\n")
    log = open(os.path.join(directory, "served.log"), "w+")
    server, port = start_server(folder, stderr=log)
    figures = {}
    try:
        base = f"http://127.0.0.1:{port}/"
        idle = socket.create_connection(("127.0.0.1", port))  # says nothing at all
        idle_since = time.monotonic()
        slow = SlowClient(port)
        slow.start()
        # Each listed name as it is, then with index.html, which was a file inside, swapped
        # for a symlink out of the folder.
        swapped = {"": 404, "index.html": 404, "inside.html": 404}
        cases = {"": 200, "index.html": 200, "inside.html": 200, "out.txt": 404,
                 "sub/up.txt": 404, "there/secret.txt": 404, "fifo.js": 404, "sub": 404,
                 "sub/../out.txt": 404, "sub/../index.html": 200, "index.html/": 404,
                 "big.wasm/": 404}
        wrong = {}

        def ask(name, want, when):
            got, body = status_of(base + name)
            if got != want or b"not the page's" in body:
                wrong[f"{name or '/'} {when}"] = got

        for name, want in cases.items():
            ask(name, want, "as made")
        os.rename(os.path.join(folder, "index.html"), os.path.join(folder, "was.html"))
        os.symlink(outside, os.path.join(folder, "index.html"))
        for name, want in swapped.items():
            ask(name, want, "swapped for a symlink out")
        os.remove(os.path.join(folder, "index.html"))
        os.rename(os.path.join(folder, "was.html"), os.path.join(folder, "index.html"))
        expect(not wrong, f"serve-web: statuses {wrong}; a listed name that leads out of its "
                          "folder or to no regular file, or a file's with a slash after it, "
                          "must get 404, one inside 200")

        # A header over the cap.
        with socket.create_connection(("127.0.0.1", port)) as large:
            large.sendall(b"GET / HTTP/1.0\r\nX-Large: " + b"a" * (MAX_HEADER_BYTES + 4096) +
                          b"\r\n\r\n")
            answer = answer_of(large) or b""
        expect(answer.startswith(b"HTTP/1.0 431 "),
               f"serve-web: a header of {MAX_HEADER_BYTES + 4096} bytes answered "
               f"{answer[:40]!r}, not 431")

        # The large file, rewritten shorter while it is sent: the body is the file as it was
        # read, of the length it was sent with, or the connection ends short.
        with socket.create_connection(("127.0.0.1", port)) as reader:
            reader.sendall(b"GET /big.wasm HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n")
            got = reader.recv(1024)
            with open(big, "r+b") as f:
                f.write(b"x" * 4096)
                f.truncate(1 << 20)
            reader.settimeout(STEP_TIMEOUT)
            while True:
                part = reader.recv(1 << 20)
                if not part:
                    break
                got += part
        head, _, body = got.partition(b"\r\n\r\n")
        length = next(int(line.split(b":")[1]) for line in head.split(b"\r\n")
                      if line.lower().startswith(b"content-length:"))
        expect(length == BIG and (body == bytes(BIG) or len(body) < length),
               f"serve-web: a file rewritten while it was sent came as {len(body)} bytes of "
               f"{length} said, {'not ' if body.strip(bytes(1)) else ''}all of them as read")
        with open(big, "wb") as f:
            f.write(bytes(BIG))

        # A client that asks for a large file and goes away with its answer half read.
        aborted = socket.create_connection(("127.0.0.1", port))
        aborted_at = f"127.0.0.1:{aborted.getsockname()[1]}"
        aborted.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        aborted.sendall(b"GET /big.wasm HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
        aborted.recv(1024)
        aborted.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))  # reset
        aborted.close()

        # A burst of connections, as a page's load makes: each taken at once.
        burst_from = time.monotonic()
        burst = [socket.create_connection(("127.0.0.1", port), timeout=STEP_TIMEOUT)
                 for _ in range(BURST)]
        burst_took = time.monotonic() - burst_from
        for c in burst:
            c.close()
        figures["burst"] = f"{BURST} connections in {burst_took:.2f} s"
        expect(burst_took < 1, f"serve-web: {figures['burst']}; a burst must not wait")

        # The idle connection is let go after 10 s, and not long before; the slow one 10 s
        # after its first byte.
        idle.settimeout(20)
        try:
            closed = idle.recv(1) == b""
        except ConnectionResetError:
            closed = True
        except TimeoutError:
            closed = False
        waited = time.monotonic() - idle_since
        idle.close()
        expect(closed and 9 <= waited <= 14,
               f"serve-web: a connection idle for {waited:.1f} s is "
               f"{'closed' if closed else 'still open'}; it must be closed after 10 s")
        slow.join(3 * REQUEST_SECONDS)
        expect(slow.closed_after is not None and
               REQUEST_SECONDS - 1 <= slow.closed_after <= REQUEST_SECONDS + 4,
               f"serve-web: a request sent a byte every 2 s was let go after "
               f"{slow.closed_after} s; it must be after {REQUEST_SECONDS} s")
        # Silent connections past the cap: each newcomer takes the place of the one that has
        # waited longest without a request, which is told 503; all on one thread.
        held = [socket.create_connection(("127.0.0.1", port)) for _ in range(HELD)]
        time.sleep(0.5)
        answered, _, _ = select.select(held, [], [], 0)
        refused = sum((answer_of(c, 64) or b"").startswith(b"HTTP/1.0 503 ") for c in answered)
        oldest_let_go = set(answered) == set(held[:HELD - MAX_CONNECTIONS])
        waiting = HELD - len(answered)
        threads = server_threads(server)
        for c in held:
            c.close()
        figures["held"] = f"{waiting} held, {refused} answered 503, {threads} thread(s)"
        expect(waiting == MAX_CONNECTIONS and refused == HELD - MAX_CONNECTIONS and
               oldest_let_go and threads == 1,
               f"serve-web: of {HELD} silent connections {figures['held']}; the "
               f"{MAX_CONNECTIONS} newest must be held, each older one answered 503, by one "
               "thread")
        figures["visits"] = visits_while_held(port, base)
        expect(status_of(base)[0] == 200, "serve-web stopped answering")
    finally:
        browsers.end_processes(browsers.with_descendants(server.pid))
        server.wait()
    log.seek(0)
    said = log.read().splitlines()
    log.close()
    about = [line for line in said if aborted_at in line or "idle" in line or "timed out" in line]
    expect(not any("Traceback" in line for line in said) and len(about) <= 2,
           f"serve-web said more than a line for each of two troubled clients: {said}")
    note(f"server: {len(cases) + len(swapped)} listed names, those leading out of its folder, "
         f"to no regular file or with a slash after a file 404; a header over "
         f"{MAX_HEADER_BYTES} bytes 431; a file rewritten while sent sent whole as read; of "
         f"{HELD} silent connections {figures['held']}; {figures['visits']}; "
         f"{figures['burst']}; the idle "
         f"connection closed after {waited:.1f} s, the slow one {slow.closed_after:.1f} s "
         f"after its first byte; the aborted and the idle client told in {len(about)} "
         f"line(s): {about}")
