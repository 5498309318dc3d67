"""The render service against a real server process on 127.0.0.1: endpoints, error bodies,
ETags, Arrow bodies, the font sandbox and the work budget."""
import json
import os
import shutil
import signal
import socket
import subprocess
import sys

import httpx
import pyarrow as pa
import pytest

import _tarquell
from serve_server import Server, read_response
from tarquell.serve.engine import missing_features

MISSING = missing_features()
pytestmark = pytest.mark.skipif(bool(MISSING), reason="the engine lacks " + ", ".join(MISSING))

SYSTEM_FONTS = "/usr/share/fonts/truetype/dejavu"
SCATTER = {
    "figure": {"width": 400, "height": 300, "title": {"text": "Served"}},
    "datasets": [{"name": "d", "schema": {"x": "number", "y": "number", "g": "string"}}],
    "panels": [{"layers": [{"type": "scatter", "dataset": "d", "mapping": {"x": {"field": "x"}, "y": {"field": "y"}}}]}],
}
DATA = {"d.x": [1.0, 2.0, 3.0, 4.0], "d.y": [4.0, 1.0, 3.0, 2.0], "d.g": ["a", "b", "a", "b"]}
ARROW = "application/vnd.apache.arrow.stream"


@pytest.fixture(scope="module")
def folders(tmp_path_factory):
    """(font root, template folder): the root holds DejaVu Sans and its bold face, and a link to
    a font outside it; the folder two named templates and files that are not templates."""
    root = tmp_path_factory.mktemp("fonts")
    for name in ("DejaVuSans.ttf", "DejaVuSans-Bold.ttf"):
        shutil.copy(os.path.join(SYSTEM_FONTS, name), root / name)
    (root / "outside.ttf").symlink_to(os.path.join(SYSTEM_FONTS, "DejaVuSans.ttf"))
    templates = tmp_path_factory.mktemp("templates")
    (templates / "scatter.json").write_text(json.dumps(SCATTER))
    (templates / "bold.json").write_text(json.dumps(dict(SCATTER, fonts=[
        {"family": "Default", "weight": 700, "style": "normal", "path": "DejaVuSans-Bold.ttf"}])))
    (templates / "notes.txt").write_text("not a template")
    (templates / "bad name.json").write_text("{}")
    return root, templates


@pytest.fixture(scope="module")
def server(folders):
    root, templates = folders
    with Server("--workers", 2, "--font-dir", root, "--template-dir", templates, "--max-json-body", "1M") as s:
        yield s


@pytest.fixture(scope="module")
def client(server):
    with httpx.Client(base_url=server.url, timeout=60) as c:
        yield c


def local_png(template, data, root, **options):
    """The same figure rendered in this process, as the server should render it."""
    plot = _tarquell.plot_json(json.dumps(template)).set_default_font(str(root / "DejaVuSans.ttf"))
    plot.set_font_root(str(root))
    for key, values in data.items():
        plot.with_data(key, values)
    return plot.to_png(**options)


def post(client, body, **kwargs):
    return client.post("/render", json=body, **kwargs)


def arrow_stream(columns, compression=None):
    table = pa.table(columns)
    sink = pa.BufferOutputStream()
    with pa.ipc.new_stream(sink, table.schema, options=pa.ipc.IpcWriteOptions(compression=compression)) as writer:
        writer.write_table(table)
    return sink.getvalue().to_pybytes()


def test_read_endpoints(client, folders):
    _, templates = folders
    assert client.get("/healthz").json() == {"status": "ok"}
    assert client.get("/readyz").json() == {"status": "ready"}
    schema = client.get("/schema")
    assert schema.headers["content-type"] == "application/schema+json"
    assert schema.text == _tarquell.template_schema()
    assert client.get("/templates").json() == {"templates": ["bold", "scatter"]}
    complete = client.get("/templates/scatter")
    assert complete.headers["content-type"] == "application/json"
    assert complete.text == _tarquell.get_complete_json((templates / "scatter.json").read_text())


def test_renders_what_the_engine_renders(client, folders):
    root, _ = folders
    png = post(client, {"template": SCATTER, "data": DATA})
    assert (png.status_code, png.headers["content-type"]) == (200, "image/png")
    assert png.content == local_png(SCATTER, DATA, root)
    scaled = post(client, {"template": "scatter", "data": DATA, "scale": 2, "antialias": True})
    assert scaled.content == local_png(SCATTER, DATA, root, scale=2, antialias=True)
    svg = post(client, {"template": SCATTER, "data": DATA, "format": "svg"})
    assert svg.headers["content-type"] == "image/svg+xml"
    assert svg.text.startswith("<?xml") and "</svg>" in svg.text


def test_same_request_same_bytes_and_etag(client):
    body = {"template": "scatter", "data": DATA}
    first, second = post(client, body), post(client, body)
    assert first.status_code == second.status_code == 200
    assert first.content == second.content
    tag = first.headers["etag"]
    assert tag == second.headers["etag"] and tag.startswith('"') and not tag.startswith('W/')
    # Any change of the request is another image, and another tag.
    other = post(client, dict(body, scale=2))
    assert other.headers["etag"] != tag and other.content != first.content
    unchanged = post(client, body, headers={"If-None-Match": f'"x", {tag}'})
    assert (unchanged.status_code, unchanged.content, unchanged.headers["etag"]) == (304, b"", tag)


def test_arrow_body_renders_like_json(client):
    columns = {"x": pa.array(DATA["d.x"]), "d.y": pa.array(DATA["d.y"]), "g": pa.array(DATA["d.g"]).dictionary_encode()}
    response = client.post("/render?template=scatter", content=arrow_stream(columns), headers={"content-type": ARROW})
    assert response.status_code == 200, response.text
    assert response.content == post(client, {"template": "scatter", "data": DATA}).content


# (content type, body, status, error, template path)
BAD_REQUESTS = [
    ("application/json", b"{", 400,
     "request body is not valid JSON: Expecting property name enclosed in double quotes: line 1 column 2 (char 1)", None),
    ("application/json", b'{"template": ', 400,
     "request body is not valid JSON: Expecting value: line 1 column 14 (char 13)", None),
    ("application/json", b"\xff\xfe\xfd", 400,
     "request body is not valid JSON: 'utf-8' codec can't decode byte 0xff in position 0: invalid start byte", None),
    ("application/json", b"[" * 100_000 + b"]" * 100_000, 400, "request body is not valid JSON: it nests too deeply", None),
    ("application/json", b"[]", 400, "request body must be a JSON object", None),
    ("application/json", b'{"template": "scatter", "scale": NaN}', 400, "request body is not valid JSON: NaN is not a JSON value",
     None),
    ("application/json", b'{"template": "scatter", "colour": 1}', 400,
     "unknown request key 'colour' (keys: template, data, format, scale, antialias)", None),
    ("application/json", b"{}", 400, '"template" must be a template object or the name of a stored template', None),
    ("application/json", b'{"template": "nope"}', 400, "no template named 'nope'", None),
    ("application/json", b'{"template": "../scatter"}', 400, "no template named '../scatter'", None),
    ("application/json", b'{"template": "scatter", "format": "gif"}', 400, '"format" must be "png" or "svg"', None),
    ("application/json", b'{"template": "scatter", "scale": "2"}', 400, '"scale" must be a number', None),
    ("application/json", b'{"template": "scatter", "antialias": 1}', 400, '"antialias" must be true or false', None),
    ("application/json", b'{"template": "scatter", "data": [1]}', 400,
     '"data" must be an object of "dataset.field": [values]', None),
    ("application/json", b'{"template": "scatter", "data": {"d.x": 1}}', 400,
     "\"data\" value of 'd.x' must be an array", None),
    ("application/json", json.dumps({"template": {"panels": [{"yAxis": {"min": 5, "max": 1}}]}}).encode(), 400,
     "resolvePlotIR: axis min must be <= max at 'panels[0].yAxis'", "panels[0].yAxis"),
    ("application/json", json.dumps({"template": "scatter", "data": dict(DATA, **{"d.x": ["a", "b", "c", "d"]})}).encode(),
     400, "buildBoundIR: type mismatch for 'd.x' (schema='number', provided='string')", None),
    ("application/json", b'{"template": "scatter", "data": {"d.x": [1, "a"]}}', 400,
     "numeric data sequences cannot contain non-numeric values", None),
    ("text/plain", b"{}", 415,
     "content type must be application/json or application/vnd.apache.arrow.stream", None),
    ("", b"{}", 415, "content type must be application/json or application/vnd.apache.arrow.stream", None),
    ("application/json", b" " * (1 << 20) + b"{}", 413, "request body is larger than 1048576 bytes", None),
]


@pytest.mark.parametrize("content_type, body, status, error, path", BAD_REQUESTS,
                         ids=[f"{c[2]} {c[3][:50]}" for c in BAD_REQUESTS])
def test_bad_request_is_refused_with_its_reason(client, content_type, body, status, error, path):
    response = client.post("/render", content=body, headers={"content-type": content_type})
    assert (response.status_code, response.json()) == (status, {"error": error, "path": path})


# (query, columns, status, error)
BAD_ARROW = [
    ("template=scatter", b"not an arrow stream", 400,
     "Arrow stream: Expected to read 544501614 metadata bytes, but only read 15"),
    ("", {"x": [1.0]}, 400, "an Arrow body needs the template's name: POST /render?template=NAME"),
    ("template=scatter&size=2", {"x": [1.0]}, 400, "unknown query parameter 'size'"),
    ("template=scatter", {"z": [1.0]}, 400,
     "Arrow column 'z': dataset 'd' has no field 'z' (fields: x, y, g)"),
    ("template=scatter", {"e.x": [1.0]}, 400, "Arrow column 'e.x': the template has no dataset 'e' (datasets: d)"),
    ("template=scatter", {"x": ["a"]}, 400, "Arrow column 'x' holds string values, the template declares d.x as 'number'"),
    ("template=scatter", {"g": [1]}, 400, "Arrow column 'g' holds number values, the template declares d.g as 'string'"),
    ("template=scatter", {"x": [1.0], "d.x": [2.0]}, 400, "Arrow stream has two columns for 'd.x'"),
    ("template=scatter&scale=big", {"x": [1.0]}, 400, '"scale" must be a number'),
    ("template=scatter&antialias=maybe", {"x": [1.0]}, 400, '"antialias" must be true or false'),
]


@pytest.mark.parametrize("query, columns, status, error", BAD_ARROW, ids=[c[3][:50] for c in BAD_ARROW])
def test_bad_arrow_body_is_refused_with_its_reason(client, query, columns, status, error):
    body = columns if isinstance(columns, bytes) else arrow_stream({k: pa.array(v) for k, v in columns.items()})
    response = client.post(f"/render?{query}", content=body, headers={"content-type": ARROW})
    assert (response.status_code, response.json()) == (status, {"error": error, "path": None})


@pytest.mark.parametrize("compression", ["zstd", "lz4"])
def test_compressed_arrow_stream_is_refused(client, compression):
    """A compressed buffer states the size it expands to; a small body could claim gigabytes."""
    body = arrow_stream({"x": pa.array([0.0] * 100_000), "g": pa.array(["a"] * 100_000).dictionary_encode()},
                        compression)
    response = client.post("/render?template=scatter", content=body, headers={"content-type": ARROW})
    assert (response.status_code, response.json()) == (
        400, {"error": "Arrow stream: compressed bodies are not accepted; send it uncompressed", "path": None})


def test_truncated_arrow_stream_is_refused(client):
    body = arrow_stream({"x": pa.array([float(i) for i in range(1000)])})
    response = client.post("/render?template=scatter", content=body[:-100], headers={"content-type": ARROW})
    assert response.status_code == 400
    assert response.json()["error"].startswith("Arrow stream: ")


@pytest.mark.parametrize("method, url, status, error", [
    ("GET", "/templates/nope", 404, "no template named 'nope'"),
    ("GET", "/templates/..%2Fscatter", 404, "Not Found"),
    ("GET", "/templates/.hidden", 404, "no template named '.hidden'"),
    ("GET", "/templates/notes", 404, "no template named 'notes'"),
    ("GET", "/nowhere", 404, "Not Found"),
    ("GET", "/render", 405, "Method Not Allowed"),
    ("DELETE", "/templates", 405, "Method Not Allowed"),
])
def test_unknown_routes_and_methods(client, method, url, status, error):
    response = client.request(method, url)
    assert (response.status_code, response.json()) == (status, {"error": error, "path": None})


def test_body_announced_too_large_is_refused_before_it_is_sent(server):
    """A client announcing 100 MB gets 413 at once, without sending a byte of it."""
    with socket.create_connection(("127.0.0.1", server.port), timeout=10) as s:
        s.sendall(b"POST /render HTTP/1.1\r\nHost: x\r\nContent-Type: application/vnd.apache.arrow.stream\r\n"
                  b"Content-Length: 104857600\r\n\r\n")
        answer = read_response(s)
    assert answer == (413, b'{"error":"request body is larger than 67108864 bytes","path":null}')


def test_chunked_body_is_cut_at_the_limit(server):
    with socket.create_connection(("127.0.0.1", server.port), timeout=10) as s:
        s.sendall(b"POST /render HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                  b"Transfer-Encoding: chunked\r\n\r\n")
        chunk = b" " * 65536
        for _ in range(17):  # 1.06 MB, past the 1 MiB JSON limit
            s.sendall(b"%x\r\n%s\r\n" % (len(chunk), chunk))
        answer = read_response(s)
    assert answer == (413, b'{"error":"request body is larger than 1048576 bytes","path":null}')


def font_template(path):
    return dict(SCATTER, fonts=[{"family": "Default", "weight": 400, "style": "normal", "path": path}])


@pytest.mark.parametrize("path", ["/etc/passwd", "../x.ttf", os.path.join(SYSTEM_FONTS, "DejaVuSans.ttf"),
                                  "outside.ttf", "missing.ttf", "/dev/zero"])
def test_font_sandbox_refuses_fonts_outside_the_root(client, folders, path):
    root, _ = folders
    response = post(client, {"template": font_template(path), "data": DATA})
    assert response.status_code == 422
    error = response.json()
    assert error["path"] == "fonts[0].path"
    assert error["error"].endswith(("font path leaves the font root at 'fonts[0].path'",
                                    "font file not available at 'fonts[0].path'"))
    assert str(root) not in error["error"] and "/tmp" not in error["error"]


def test_font_inside_the_root_is_used(client, folders):
    root, templates = folders
    bold = post(client, {"template": "bold", "data": DATA})
    assert bold.status_code == 200
    assert bold.content != post(client, {"template": "scatter", "data": DATA}).content
    assert bold.content == local_png(json.loads((templates / "bold.json").read_text()), DATA, root)


def metric(text, name):
    for line in text.splitlines():
        if line.startswith(name + " "):
            return float(line.split()[-1])
    return 0.0


def test_metrics_count_renders_and_errors(client):
    before = client.get("/metrics").text
    post(client, {"template": "scatter", "data": DATA})
    post(client, {"template": "scatter", "format": "svg", "data": DATA})
    post(client, {"template": "nope"})
    client.post("/render", content=b"{}", headers={"content-type": "text/csv"})
    after = client.get("/metrics")
    assert after.headers["content-type"] == "text/plain; version=0.0.4; charset=utf-8"
    for name, added in [('tarquell_renders_total{format="png"}', 1), ('tarquell_renders_total{format="svg"}', 1),
                        ('tarquell_errors_total{kind="template"}', 1), ('tarquell_errors_total{kind="body"}', 1),
                        ("tarquell_request_seconds_count", 2), ("tarquell_render_seconds_count", 2)]:
        assert metric(after.text, name) - metric(before, name) == added, name
    assert metric(after.text, "tarquell_queue_length") == 0
    assert metric(after.text, 'tarquell_request_seconds_bucket{le="+Inf"}') == metric(
        after.text, "tarquell_request_seconds_count")
    assert metric(after.text, "process_resident_memory_bytes") > 0


def test_work_budget_refuses_a_costly_template_and_the_server_goes_on(folders):
    root, templates = folders
    costly = {"template": dict(SCATTER, figure={"width": 2000, "height": 2000}), "data": {
        "d.x": [float(i) for i in range(2000)], "d.y": [float(i) for i in range(2000)]}}
    costly["template"]["panels"] = [{"layers": [dict(SCATTER["panels"][0]["layers"][0], style={"markerSize": 500})]}]
    with Server("--workers", 1, "--font-dir", root, "--template-dir", templates, "--max-work", 10**6) as server, \
            httpx.Client(base_url=server.url, timeout=60) as client:
        refused = post(client, costly)
        assert refused.status_code == 422
        assert "render work budget exceeded (1000000 units)" in refused.json()["error"]
        assert refused.elapsed.total_seconds() < 5  # on a busy machine; unbounded, it takes minutes
        assert post(client, {"template": "scatter", "data": DATA}).status_code == 200
        assert 'tarquell_errors_total{kind="budget"} 1' in client.get("/metrics").text


def run_cli(*args):
    return subprocess.run([sys.executable, "-m", "tarquell", *args], capture_output=True, text=True, timeout=60)


@pytest.mark.parametrize("args, message", [
    (["--max-body", "0"], "argument --max-body: '0' must be positive"),
    (["--max-body", "lots"], "argument --max-body: 'lots' is not a size (bytes, or with k, M or G)"),
    (["--workers", "0"], "argument --workers: '0' must be at least 1"),
    (["--port", "70000"], "argument --port: '70000' is not a port number"),
    (["--body-timeout", "-1"], "argument --body-timeout: '-1' must be positive"),
    (["--font-dir", "/nonexistent"], "--font-dir /nonexistent: not a folder"),
    (["--template-dir", "/etc/passwd"], "--template-dir /etc/passwd: not a folder"),
])
def test_bad_options_are_one_line_errors(args, message):
    result = run_cli("serve", "--port", "0", *args)
    assert (result.returncode, result.stdout, result.stderr) == (1, "", f"tarquell: error: {message}\n")


def test_port_in_use_is_a_one_line_error(server):
    result = run_cli("serve", "--port", str(server.port))
    assert result.returncode == 1
    assert result.stderr == f"tarquell: error: cannot listen on 127.0.0.1:{server.port}: Address already in use\n"


def test_stops_cleanly_on_sigterm(folders):
    root, _ = folders
    server = Server("--font-dir", root)
    # uvicorn finishes its open requests, then ends by the signal it was sent.
    assert server.stop() in (0, -signal.SIGTERM)
    assert "Traceback" not in "".join(server.log)



def test_connections_to_the_listening_socket_do_not_wait_for_acknowledgements():
    """Without TCP_NODELAY on its connections, every response waits ~40 ms for the client's
    delayed acknowledgement between the header and body writes."""
    import asyncio

    from tarquell.serve import listening_socket

    async def accepted_nodelay():
        flags = []

        def made(transport):
            flags.append(transport.get_extra_info("socket").getsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY))
            transport.close()
        protocol = type("P", (asyncio.Protocol,), {"connection_made": lambda self, t: made(t)})
        sock = listening_socket("127.0.0.1", 0)
        server = await asyncio.get_running_loop().create_server(protocol, sock=sock)
        async with server:
            _, writer = await asyncio.open_connection(*sock.getsockname()[:2])
            for _ in range(500):
                if flags:
                    break
                await asyncio.sleep(0.01)
            writer.close()
        return flags

    assert asyncio.run(accepted_nodelay()) == [1]
