"""Renders per second and latency of `tarquell serve` under a real HTTP load generator (hey),
beside the same endpoint written with matplotlib in a thread pool, as a user would write it.
The figure: a 1200x800 scatter plot of 10^4 points, posted as JSON. Loopback only; every run is
bounded in requests and time.

    .venv/bin/python bench/bench_serve.py [--requests N] [--concurrency C]

Needs hey (Debian package `hey`), starlette and uvicorn, and matplotlib for the comparison.
"""
import argparse
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "python"))
from serve_server import LISTENING, Server  # noqa: E402

POINTS = 10_000
TEMPLATE = {
    "figure": {"width": 1200, "height": 800, "title": {"text": "10^4 points"}},
    "datasets": [{"name": "d", "schema": {"x": "number", "y": "number"}}],
    "panels": [{"layers": [{"type": "scatter", "dataset": "d", "mapping": {"x": {"field": "x"}, "y": {"field": "y"}},
                            "style": {"markerSize": 5, "strokeWidth": 0}}]}],
}


def request_body():
    rng = np.random.default_rng(7)
    return json.dumps({"template": TEMPLATE, "data": {"d.x": rng.normal(size=POINTS).round(6).tolist(),
                                                      "d.y": rng.normal(size=POINTS).round(6).tolist()}}).encode()


# --- the comparison: the same endpoint on matplotlib ------------------------------------------

def matplotlib_app(threads):
    import matplotlib
    matplotlib.use("Agg")
    from matplotlib.backends.backend_agg import FigureCanvasAgg
    from matplotlib.figure import Figure
    from starlette.applications import Starlette
    from starlette.requests import Request
    from starlette.responses import Response
    from starlette.routing import Route

    pool = concurrent.futures.ThreadPoolExecutor(threads)

    def draw(body):
        request = json.loads(body)
        figure_spec = request["template"]["figure"]
        fig = Figure(figsize=(figure_spec["width"] / 100, figure_spec["height"] / 100), dpi=100)
        FigureCanvasAgg(fig)
        ax = fig.add_subplot()
        ax.scatter(request["data"]["d.x"], request["data"]["d.y"], s=5)
        ax.set_title(figure_spec["title"]["text"])
        import io
        out = io.BytesIO()
        fig.savefig(out, format="png")
        return out.getvalue()

    async def render(request: Request) -> Response:
        import asyncio
        body = await request.body()
        png = await asyncio.get_running_loop().run_in_executor(pool, draw, body)
        return Response(png, media_type="image/png")

    return Starlette(routes=[Route("/render", render, methods=["POST"])])


def serve_matplotlib(threads):
    import uvicorn

    from tarquell.serve import listening_socket
    sock = listening_socket("127.0.0.1", 0)
    print(f"listening on http://127.0.0.1:{sock.getsockname()[1]}", file=sys.stderr, flush=True)
    uvicorn.Server(uvicorn.Config(matplotlib_app(threads), log_level="warning")).run(sockets=[sock])


class MatplotlibServer(Server):
    def __init__(self, threads):
        import queue
        import threading
        self.process = subprocess.Popen([sys.executable, __file__, "--matplotlib-server", str(threads)],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        text=True)
        self.log, lines = [], queue.Queue()

        def drain():
            for line in self.process.stderr:
                self.log.append(line)
                lines.put(line)
        threading.Thread(target=drain, daemon=True).start()
        while True:
            match = LISTENING.search(lines.get(timeout=60))
            if match:
                self.url = match.group(1)
                break
        self.pid = self.process.pid


# --- load -----------------------------------------------------------------------------------

def hey(url, body_file, requests, concurrency, extra=(), timeout=900):
    """Runs hey; returns (renders per second, p50 s, p99 s, {status: count}, error lines)."""
    out = subprocess.run(["hey", "-n", str(requests), "-c", str(concurrency), *extra, "-t", "60", "-m", "POST",
                          "-T", "application/json", "-D", body_file, url + "/render"],
                         capture_output=True, text=True, timeout=timeout, check=True).stdout
    return parse_hey(out)


def parse_hey(out):
    rate = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
    p50 = re.search(r"50%+ in ([\d.]+) secs", out)
    p99 = re.search(r"99%+ in ([\d.]+) secs", out)
    statuses = {int(code): int(n) for code, n in re.findall(r"\[(\d+)\]\s+(\d+) responses", out)}
    errors = re.findall(r"^\s+\[\d+\]\s+(.*(?:error|refused|timeout|reset).*)$", out, re.M | re.I)
    return rate, float(p50.group(1)) if p50 else float("nan"), float(p99.group(1)) if p99 else float("nan"), \
        statuses, errors


def load():
    return "load average %.2f %.2f %.2f" % os.getloadavg()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--requests", type=int, default=2000, help="requests to tarquell serve (default 2000)")
    parser.add_argument("--matplotlib-requests", type=int, default=200, help="requests to matplotlib (default 200; hey needs over 100 for a p99)")
    parser.add_argument("--concurrency", type=int, default=8)
    parser.add_argument("--matplotlib-server", type=int, help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.matplotlib_server:
        serve_matplotlib(args.matplotlib_server)
        return 0
    if shutil.which("hey") is None:
        print("bench_serve: needs hey (apt-get install hey)", file=sys.stderr)
        return 1
    cores = len(os.sched_getaffinity(0))
    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        body_file = os.path.join(tmp, "body.json")
        with open(body_file, "wb") as f:
            f.write(request_body())
        print(f"{cores} cores; request body {os.path.getsize(body_file) / 1e3:.0f} kB; before: {load()}")
        with Server("--workers", cores, "--queue", 4 * args.concurrency) as server:
            hey(server.url, body_file, 50, 2)  # warm-up
            rows.append(("tarquell serve", args.requests, *hey(server.url, body_file, args.requests, args.concurrency)))
        print(f"after tarquell: {load()}")
        try:
            import matplotlib  # noqa: F401
        except ImportError:
            print("matplotlib is not installed: no comparison")
        else:
            with MatplotlibServer(cores) as server:
                hey(server.url, body_file, 10, 2)
                rows.append(("matplotlib, thread pool", args.matplotlib_requests,
                             *hey(server.url, body_file, args.matplotlib_requests, args.concurrency)))
            print(f"after matplotlib: {load()}")
    print(f"\n{'server':<26}{'requests':>9}{'renders/s':>11}{'p50 ms':>9}{'p99 ms':>9}  statuses")
    for name, count, rate, p50, p99, statuses, errors in rows:
        print(f"{name:<26}{count:>9}{rate:>11.1f}{p50 * 1e3:>9.1f}{p99 * 1e3:>9.1f}  {statuses} {errors or ''}")
    if len(rows) == 2:
        print(f"\nthroughput ratio {rows[0][2] / rows[1][2]:.1f}x; p99 {rows[0][4] * 1e3:.1f} ms against "
              f"{rows[1][4] * 1e3:.1f} ms (concurrency {args.concurrency}, {cores} render threads each)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
