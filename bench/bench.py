"""Times this engine against matplotlib (Agg) on the same data and figure size.

Each case goes from data in memory to a PNG file. Run with `make bench`, which installs
matplotlib into the venv for this script only.
"""
import json
import os
import sys
import tempfile
import time

import numpy as np

import _tarquell

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
WIDTH, HEIGHT = 1200, 800


def best_of(fn, repeat):
    best = float("inf")
    for _ in range(repeat):
        t = time.perf_counter()
        fn()
        best = min(best, time.perf_counter() - t)
    return best


def scatter_template(path):
    template = {
        "figure": {"width": WIDTH, "height": HEIGHT},
        "datasets": [{"name": "d", "schema": {"x": "number", "y": "number"}}],
        "panels": [{"layers": [{"type": "scatter", "dataset": "d",
                                 "mapping": {"x": {"field": "x"}, "y": {"field": "y"}},
                                 "style": {"markerSize": 6, "strokeWidth": 0}}]}],
    }
    with open(path, "w") as f:
        json.dump(template, f)


def histogram_template(path):
    template = {
        "figure": {"width": WIDTH, "height": HEIGHT},
        "datasets": [{"name": "d", "schema": {"v": "number"}}],
        "panels": [{"layers": [{"type": "histogram", "dataset": "d",
                                 "mapping": {"data": {"field": "v"}},
                                 "config": {"binCount": 50}}]}],
    }
    with open(path, "w") as f:
        json.dump(template, f)


def main():
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    rng = np.random.default_rng(1)
    tmp = tempfile.mkdtemp(prefix="tarquell-bench-")
    scatter_t = os.path.join(tmp, "scatter.json")
    hist_t = os.path.join(tmp, "hist.json")
    scatter_template(scatter_t)
    histogram_template(hist_t)
    out_ours = os.path.join(tmp, "ours.png")
    out_ref = os.path.join(tmp, "ref.png")
    dpi = 100

    rows = []

    def ours_scatter(x, y):
        _tarquell.plot(scatter_t).set_default_font(FONT).with_data("d.x", x).with_data("d.y", y).write_png(out_ours)

    def ref_scatter(x, y):
        fig = plt.figure(figsize=(WIDTH / dpi, HEIGHT / dpi), dpi=dpi)
        ax = fig.add_subplot()
        ax.scatter(x, y, s=(6 * 72 / dpi) ** 2, linewidths=0)  # s is in points^2: 6-pixel markers
        fig.savefig(out_ref, dpi=dpi)
        plt.close(fig)

    def ours_hist(v):
        _tarquell.plot(hist_t).set_default_font(FONT).with_data("d.v", v).write_png(out_ours)

    def ref_hist(v):
        fig = plt.figure(figsize=(WIDTH / dpi, HEIGHT / dpi), dpi=dpi)
        ax = fig.add_subplot()
        ax.hist(v, bins=50)
        fig.savefig(out_ref, dpi=dpi)
        plt.close(fig)

    for n in (10**4, 10**5, 10**6, 10**7):
        x = rng.normal(size=n)
        y = rng.normal(size=n)
        repeat = 5 if n <= 10**5 else 3 if n <= 10**6 else 1
        a = best_of(lambda: ours_scatter(x, y), repeat)
        b = best_of(lambda: ref_scatter(x, y), repeat)
        rows.append((f"scatter {n:>10,}", a, b))
    for n in (10**6, 10**7):
        v = rng.normal(size=n)
        repeat = 3 if n <= 10**6 else 1
        a = best_of(lambda: ours_hist(v), repeat)
        b = best_of(lambda: ref_hist(v), repeat)
        rows.append((f"histogram {n:>8,}", a, b))

    print(f"{'case':<22}{'tarquell s':>12}{'matplotlib s':>14}{'speed-up':>10}")
    for name, a, b in rows:
        print(f"{name:<22}{a:>12.4f}{b:>14.4f}{b / a:>9.1f}x")

    print()
    print("get_commands (scatter, Python objects included)")
    for n in (10**4, 10**5, 10**6):
        x = rng.normal(size=n)
        y = rng.normal(size=n)
        plot = _tarquell.plot(scatter_t).set_default_font(FONT).with_data("d.x", x).with_data("d.y", y)
        t = best_of(plot.get_commands, 3)
        print(f"  {n:>10,} points {t:8.4f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
