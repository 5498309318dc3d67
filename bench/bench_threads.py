"""Throughput of PNG renders of 10^6-point scatter plots: one thread against two threads, each
rendering its own Plot. The render and the PNG encoding run without the GIL, so on two free
cores two threads should come close to twice the renders per second.

    .venv/bin/python bench/bench_threads.py [points] [renders per thread]
"""
import json
import os
import sys
import tempfile
import threading
import time

import numpy as np

import _tarquell

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def make_plot(directory, seed, points):
    path = os.path.join(directory, "scatter.json")
    with open(path, "w") as f:
        json.dump({
            "figure": {"width": 1200, "height": 800},
            "datasets": [{"name": "d", "schema": {"x": "number", "y": "number"}}],
            "panels": [{"layers": [{"type": "scatter", "dataset": "d",
                                     "mapping": {"x": {"field": "x"}, "y": {"field": "y"}},
                                     "style": {"markerSize": 6, "strokeWidth": 0}}]}],
        }, f)
    rng = np.random.default_rng(seed)
    return (_tarquell.plot(path).set_default_font(FONT)
            .with_data("d.x", rng.normal(size=points)).with_data("d.y", rng.normal(size=points)))


def renders_per_second(plots, renders):
    """Each plot rendered `renders` times in its own thread, all at once."""
    def work(plot):
        for _ in range(renders):
            plot.to_png()

    threads = [threading.Thread(target=work, args=(p,)) for p in plots]
    start = time.perf_counter()
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    elapsed = time.perf_counter() - start
    return len(plots) * renders / elapsed, elapsed


def loops_per_ms_beside(work):
    """How far a pure-Python loop gets per millisecond while `work` runs in another thread."""
    done = threading.Event()

    def run():
        work()
        done.set()

    thread = threading.Thread(target=run)
    loops = 0
    start = time.perf_counter()
    thread.start()
    while not done.is_set():
        loops += 1
    elapsed = time.perf_counter() - start
    thread.join()
    return loops / (elapsed * 1000)


def main():
    points = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
    renders = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    with tempfile.TemporaryDirectory() as directory:
        plots = [make_plot(directory, seed, points) for seed in (1, 2)]
        for p in plots:
            p.to_png()  # warm-up: fonts, caches, page faults
        one, one_time = renders_per_second(plots[:1], renders)
        two, two_time = renders_per_second(plots, renders)
        beside_render = loops_per_ms_beside(plots[0].to_png)
        payload = os.urandom(1 << 24)
        beside_zlib = loops_per_ms_beside(lambda: __import__("zlib").compress(payload, 9))
    print(f"scatter {points} points, to_png, {renders} renders per thread, {os.cpu_count()} CPUs")
    print(f"  1 thread : {one:6.2f} renders/s ({one_time:.2f} s)")
    print(f"  2 threads: {two:6.2f} renders/s ({two_time:.2f} s)  speed-up {two / one:.2f}x")
    print(f"a Python thread beside one render: {beside_render:.0f} loops/ms "
          f"(beside zlib.compress, which releases the GIL: {beside_zlib:.0f} loops/ms)")


if __name__ == "__main__":
    main()
