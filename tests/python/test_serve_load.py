"""The render service under pressure, on 127.0.0.1: a full queue, slow clients, a crowd of
connections and a stream of hostile requests. Every loop here is bounded in count and time."""
import json
import os
import resource
import select
import selectors
import shutil
import socket
import sys
import threading
import time

import httpx
import pytest

import hostile_fonts
from serve_server import Server, read_response
from tarquell.serve.engine import missing_features

MISSING = missing_features()
pytestmark = pytest.mark.skipif(bool(MISSING), reason="the engine lacks " + ", ".join(MISSING))

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
import hostile_inputs  # noqa: E402 - the robustness suites' hostile templates

SMALL = {
    "figure": {"width": 300, "height": 200},
    "datasets": [{"name": "d", "schema": {"x": "number", "y": "number"}}],
    "panels": [{"layers": [{"type": "scatter", "dataset": "d", "mapping": {"x": {"field": "x"}, "y": {"field": "y"}}}]}],
}
SMALL_REQUEST = {"template": SMALL, "data": {"d.x": [1.0, 2.0, 3.0], "d.y": [3.0, 1.0, 2.0]}}


def slow_request(points=200_000):
    """A legitimate render of a second or so: many large markers on a large canvas."""
    template = dict(SMALL, figure={"width": 2000, "height": 2000})
    template["panels"] = [{"layers": [dict(SMALL["panels"][0]["layers"][0], style={"markerSize": 60})]}]
    return {"template": template, "data": {"d.x": [float(i % 997) for i in range(points)],
                                           "d.y": [float(i % 991) for i in range(points)]}}


def metric(client, name):
    for line in client.get("/metrics").text.splitlines():
        if line.startswith(name + " "):
            return float(line.split()[-1])
    return 0.0


def wait_for(condition, seconds=30.0):
    deadline = time.monotonic() + seconds
    while not condition():
        assert time.monotonic() < deadline, "condition not reached in time"
        time.sleep(0.02)


def test_full_queue_answers_429_and_not_ready_then_recovers():
    body = json.dumps(slow_request()).encode()
    with Server("--workers", 1, "--queue", 1, "--max-work", "none") as server, \
            httpx.Client(base_url=server.url, timeout=120) as client:
        results = []

        def send():
            results.append(client.post("/render", content=body, headers={"content-type": "application/json"}))
        senders = [threading.Thread(target=send) for _ in range(2)]
        senders[0].start()
        wait_for(lambda: metric(client, "tarquell_renders_in_progress") == 1)
        senders[1].start()
        wait_for(lambda: metric(client, "tarquell_queue_length") == 1)
        busy = client.post("/render", json=SMALL_REQUEST)
        assert (busy.status_code, busy.json()) == (429, {"error": "the server is busy: too many renders queued",
                                                         "path": None})
        assert int(busy.headers["retry-after"]) >= 1
        not_ready = client.get("/readyz")
        assert (not_ready.status_code, not_ready.json()) == (
            503, {"error": "the server is busy: its render queue is full", "path": None})
        assert client.get("/healthz").status_code == 200
        for sender in senders:
            sender.join(timeout=120)
        assert [r.status_code for r in results] == [200, 200]
        assert results[0].content == results[1].content
        assert client.get("/readyz").status_code == 200
        assert client.post("/render", json=SMALL_REQUEST).status_code == 200
        assert metric(client, 'tarquell_errors_total{kind="busy"}') == 1


def test_slow_client_times_out_without_holding_a_render_thread():
    """A body sent a byte a second: the one render thread keeps serving others meanwhile."""
    with Server("--workers", 1, "--body-timeout", 2) as server, \
            httpx.Client(base_url=server.url, timeout=60) as client, \
            socket.create_connection(("127.0.0.1", server.port), timeout=10) as slow:
        slow.sendall(b"POST /render HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n")
        started = time.monotonic()
        for _ in range(20):  # at most 20 s, a byte a second
            slow.sendall(b" ")
            assert client.post("/render", json=SMALL_REQUEST).status_code == 200
            readable, _, _ = select.select([slow], [], [], 1.0)
            if readable:
                break
        waited = time.monotonic() - started
        assert read_response(slow) == (408, b'{"error":"request body not received within 2 s","path":null}')
        assert 2 <= waited < 10
        assert 'tarquell_errors_total{kind="timeout"} 1' in client.get("/metrics").text


@pytest.mark.parametrize("sent_first", [b"", b"GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"], ids=["new", "keep-alive"])
def test_headers_sent_a_byte_at_a_time_are_cut_off(sent_first):
    """Each byte would restart the keep-alive timer; the header deadline does not move."""
    with Server("--header-timeout", 2) as server, \
            socket.create_connection(("127.0.0.1", server.port), timeout=10) as slow:
        if sent_first:
            slow.sendall(sent_first)
            assert read_response(slow)[0] == 200
        started = time.monotonic()
        closed = False
        for byte in b"GET /healthz HTTP/1.1\r\nHost: x\r\nX-Slow: " + b"y" * 40:  # at most 20 s
            try:
                slow.sendall(bytes([byte]))
            except OSError:  # reset by the server
                closed = True
                break
            readable, _, _ = select.select([slow], [], [], 0.5)
            if readable:
                try:
                    closed = slow.recv(1024) == b""
                except ConnectionResetError:
                    closed = True
                break
        assert closed
        assert 1.5 <= time.monotonic() - started < 6


def test_crowd_of_connections_is_served_or_refused_never_a_crash():
    """10^4 connections at once, each asking for /healthz: every one is answered (200, or 503
    past the connection limit) or closed; the server then renders as before."""
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    wanted = 10_000
    if soft < wanted + 200:
        try:
            resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, wanted + 200), hard))
        except (ValueError, OSError):
            pass
    count = min(wanted, resource.getrlimit(resource.RLIMIT_NOFILE)[0] - 200)
    if count < 2000:
        pytest.skip(f"only {count} file descriptors for the client")
    with Server("--max-connections", 1000) as server:
        selector = selectors.DefaultSelector()
        sockets, refused = [], 0
        deadline = time.monotonic() + 60
        try:
            for _ in range(count):
                s = socket.socket()
                s.settimeout(5)
                try:
                    s.connect(("127.0.0.1", server.port))
                    s.sendall(b"GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
                except OSError:
                    s.close()
                    refused += 1
                    continue
                s.setblocking(False)
                selector.register(s, selectors.EVENT_READ, bytearray())
                sockets.append(s)
                assert time.monotonic() < deadline
            statuses = {}
            open_count = len(sockets)
            while open_count and time.monotonic() < deadline:
                for key, _ in selector.select(timeout=1.0):
                    try:
                        chunk = key.fileobj.recv(65536)
                    except OSError:
                        chunk = b""
                    if chunk:
                        key.data.extend(chunk)
                        continue
                    status = bytes(key.data[9:12]) or b"closed"
                    statuses[status] = statuses.get(status, 0) + 1
                    selector.unregister(key.fileobj)
                    open_count -= 1
            assert open_count == 0, f"{open_count} connections never answered"
        finally:
            for s in sockets:
                s.close()
            selector.close()
        assert set(statuses) <= {b"200", b"503", b"closed"}, statuses
        assert statuses.get(b"200", 0) >= 1, statuses
        assert server.alive()
        with httpx.Client(base_url=server.url, timeout=60) as client:
            assert client.post("/render", json=SMALL_REQUEST).status_code == 200


def hostile_requests(font_names):
    """(name, content type, body, may render): the robustness suites' templates as JSON requests
    (those the engine can draw within the budget get their image), templates naming hostile
    fonts inside the font root, and broken bodies (always refused)."""
    cases = []
    for name, case in hostile_inputs.CASES.items():
        if isinstance(case, tuple) and len(case) == 2:
            template, data = case
            cases.append((name, "application/json", json.dumps({"template": template, "data": data}).encode(), True))
    title = {"figure": {"width": 200, "height": 100, "title": {"text": "A", "fontSize": 40}}, "panels": [{"visible": False}]}
    for font in font_names:
        template = dict(title, fonts=[{"family": "Default", "weight": 400, "style": "normal", "path": font}])
        cases.append((f"font {font}", "application/json", json.dumps({"template": template}).encode(), False))
    thousand_fonts = dict(title, fonts=[{"family": f"F{i}", "weight": 400, "style": "normal", "path": f"f{i}.ttf"}
                                        for i in range(1000)])
    thousand_copies = dict(title, fonts=[{"family": f"F{i}", "weight": 400, "style": "normal", "path": "DejaVuSans.ttf"}
                                         for i in range(1000)])
    cases.append(("1000 fonts in the root", "application/json", json.dumps({"template": thousand_copies}).encode(), True))
    broken = [
        ("1000 fonts", "application/json", json.dumps({"template": thousand_fonts}).encode()),
        ("truncated JSON", "application/json", json.dumps(SMALL_REQUEST).encode()[:-7]),
        ("deep nesting", "application/json", b'{"template": ' + b"[" * 200_000 + b"]" * 200_000 + b"}"),
        ("deep template", "application/json", b'{"template": {"a": ' + b'{"a": ' * 5000 + b"1" + b"}" * 5001 + b"}"),
        ("huge data array", "application/json",
         b'{"template": "x", "data": {"d.x": [' + b"1," * 5_000_000 + b"1]}}"),
        ("wrong content type", "image/png", b"\x89PNG\r\n"),
        ("form body", "application/x-www-form-urlencoded", b"template=x"),
        ("garbage Arrow", "application/vnd.apache.arrow.stream", os.urandom(4096)),
        ("mixed data", "application/json", json.dumps(dict(SMALL_REQUEST, data={"d.x": [1, "a", None]})).encode()),
        ("NaN scale", "application/json", json.dumps(dict(SMALL_REQUEST, scale=float("nan"))).encode()),
        ("scale 1e6", "application/json", json.dumps(dict(SMALL_REQUEST, scale=1e6)).encode()),
    ]
    cases += [(*case, False) for case in broken]
    return cases


def test_hostile_requests_get_4xx_and_memory_stays_flat(tmp_path):
    """1000 hostile requests in a row: each is refused with a 4xx and a JSON error (or, for a
    template the engine draws within the budget, answered with its image), the server stays up,
    and its resident memory after them is what it was after the first rounds."""
    root = tmp_path / "fonts"
    root.mkdir()
    shutil.copy("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", root / "DejaVuSans.ttf")
    (root / "bomb.ttf").write_bytes(hostile_fonts.cff_subroutine_bomb())
    (root / "composite.ttf").write_bytes(hostile_fonts.truetype_composite(1000, 3000))
    os.mkfifo(root / "fifo.ttf")
    os.symlink("/dev/zero", root / "zero.ttf")
    cases = hostile_requests(["bomb.ttf", "composite.ttf", "fifo.ttf", "zero.ttf", "/dev/urandom", "../../etc/passwd"])
    with Server("--workers", 2, "--font-dir", root, "--max-work", 10**8) as server, \
            httpx.Client(base_url=server.url, timeout=60) as client:
        outcomes = {}
        after_first_round = None
        started = time.monotonic()
        for i in range(1000):
            name, content_type, body, may_render = cases[i % len(cases)]
            response = client.post("/render", content=body, headers={"content-type": content_type})
            outcomes.setdefault(name, set()).add(response.status_code)
            if may_render and response.status_code == 200:
                assert response.content.startswith(b"\x89PNG\r\n"), name
            else:
                assert 400 <= response.status_code < 500, (name, response.status_code, response.text[:300])
                error = response.json()
                assert set(error) == {"error", "path"} and "Traceback" not in error["error"], name
            if i == 2 * len(cases) - 1:
                after_first_round = server.resident_bytes()
            assert time.monotonic() - started < 600, "the hostile requests took too long"
        assert server.alive()
        growth = server.resident_bytes() - after_first_round
        assert growth < 50 * 2**20, f"resident memory grew by {growth / 2**20:.1f} MB: {outcomes}"
        assert client.post("/render", json=SMALL_REQUEST).status_code == 200
