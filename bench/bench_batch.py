"""A batch of small figures, as reports and dashboards render them: N scatter plots of 10^4
points each (different data), 1200x800, written to PNG files by a process pool on every core,
with this engine and with matplotlib (Agg). Prints figures per second for each.

usage: python bench/bench_batch.py [N]     (N = 1000; `make bench` runs it)
"""
import concurrent.futures
import json
import os
import pathlib
import sys
import tempfile
import time

import numpy as np

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
WIDTH, HEIGHT, POINTS = 1200, 800, 10_000
TEMPLATE = {
    "figure": {"width": WIDTH, "height": HEIGHT},
    "datasets": [{"name": "d", "schema": {"x": "number", "y": "number"}}],
    "panels": [{"layers": [{"type": "scatter", "dataset": "d",
                             "mapping": {"x": {"field": "x"}, "y": {"field": "y"}},
                             "style": {"markerSize": 6, "strokeWidth": 0}}]}],
}


def data(i):
    rng = np.random.default_rng(i)
    return rng.normal(size=POINTS), rng.normal(size=POINTS)


def ours(args):
    """Figures first..last with a Plot made per figure, as a report script would."""
    first, last, out = args
    import _tarquell
    template = os.path.join(out, "template.json")
    for i in range(first, last):
        x, y = data(i)
        (_tarquell.plot(template).set_default_font(FONT).with_data("d.x", x).with_data("d.y", y)
         .write_png(os.path.join(out, f"ours_{i}.png")))
    return last - first


def theirs(args):
    first, last, out = args
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    dpi = 100
    for i in range(first, last):
        x, y = data(i)
        fig = plt.figure(figsize=(WIDTH / dpi, HEIGHT / dpi), dpi=dpi)
        ax = fig.add_subplot()
        ax.scatter(x, y, s=(6 * 72 / dpi) ** 2, linewidths=0)
        fig.savefig(os.path.join(out, f"theirs_{i}.png"), dpi=dpi)
        plt.close(fig)
    return last - first


def figures_per_second(work, n, out, workers):
    # Chunks of 25 figures: a worker's imports and first figure are paid once per process and
    # shared out, as a long batch would.
    chunks = [(i, min(n, i + 25), out) for i in range(0, n, 25)]
    with concurrent.futures.ProcessPoolExecutor(workers) as pool:
        list(pool.map(work, [(0, 1, out)] * workers))  # start the workers, import the libraries
        start = time.perf_counter()
        done = sum(pool.map(work, chunks))
        return done / (time.perf_counter() - start)


def main(argv):
    n = int(argv[1]) if len(argv) > 1 else 1000
    workers = os.cpu_count()
    with tempfile.TemporaryDirectory(prefix="tarquell-batch-") as out:
        pathlib.Path(out, "template.json").write_text(json.dumps(TEMPLATE))
        a = figures_per_second(ours, n, out, workers)
        b = figures_per_second(theirs, n, out, workers)
    print(f"batch of {n} figures ({POINTS:,} points, {WIDTH}x{HEIGHT}), {workers} processes, "
          f"load average {os.getloadavg()[0]:.1f}")
    print(f"  tarquell   {a:8.1f} figures/s")
    print(f"  matplotlib {b:8.1f} figures/s")
    print(f"  ratio      {a / b:8.1f}x")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
