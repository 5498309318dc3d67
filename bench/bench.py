"""Times this engine against matplotlib (Agg) on the same data and figure size.

Each case goes from data in memory to a PNG file (1200x800, marker size 6, 50 bins); every
time is the median of several runs. Then: histogram binning against np.histogram on the same
array, the peak memory of a 10^7-point scatter in a fresh process, and the PNG size of each
example figure. Run with `make bench`, which installs matplotlib into the venv for this script
only.
"""
import json
import os
import pathlib
import resource
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

import _tarquell

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
WIDTH, HEIGHT = 1200, 800
ROOT = pathlib.Path(__file__).resolve().parents[1]
# Bytes of each example figure as stb_image_write's own deflate (level 8) wrote them, before
# PNG output moved to libdeflate.
STB_ZLIB_SIZES = {"firm_growth": 57735, "grid_panels": 103748, "histogram_groups": 40750,
                  "scatter_species": 61270}


def median_of(fn, repeat):
    times = []
    for _ in range(repeat):
        t = time.perf_counter()
        fn()
        times.append(time.perf_counter() - t)
    return statistics.median(times)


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


def peak_memory_child(template, n):
    """In a fresh process: peak resident memory above the data while a scatter of n points renders."""
    rng = np.random.default_rng(3)
    # Filled in place: no temporary array raises the peak before the render.
    x = np.empty(n)
    y = np.empty(n)
    rng.standard_normal(out=x)
    rng.standard_normal(out=y)
    out = os.path.join(os.path.dirname(template), "memory.png")
    # A tiny render first, so that the font and the module's own allocations are in the floor too.
    _tarquell.plot(template).set_default_font(FONT).with_data("d.x", x[:10]).with_data("d.y", y[:10]).write_png(out)
    before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    _tarquell.plot(template).set_default_font(FONT).with_data("d.x", x).with_data("d.y", y).write_png(out)
    after = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print(json.dumps({"data_mib": (x.nbytes + y.nbytes) / 2**20, "extra_mib": (after - before) / 1024.0}))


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

    # First, while this process is small: a child's peak resident size starts from its parent's
    # size at the fork.
    child = subprocess.run([sys.executable, __file__, "--peak-memory", scatter_t, str(10**7)],
                           check=True, capture_output=True, text=True)
    mem = json.loads(child.stdout)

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
        repeat = 9 if n <= 10**5 else 5 if n <= 10**6 else 3
        a = median_of(lambda: ours_scatter(x, y), repeat)
        b = median_of(lambda: ref_scatter(x, y), repeat)
        rows.append((f"scatter {n:>10,}", a, b))
    for n in (10**6, 10**7):
        v = rng.normal(size=n)
        repeat = 7 if n <= 10**6 else 5
        a = median_of(lambda: ours_hist(v), repeat)
        b = median_of(lambda: ref_hist(v), repeat)
        rows.append((f"histogram {n:>8,}", a, b))

    print(f"write_png against matplotlib savefig, {os.cpu_count()} cores, median times")
    print(f"{'case':<22}{'tarquell s':>12}{'matplotlib s':>14}{'speed-up':>10}")
    for name, a, b in rows:
        print(f"{name:<22}{a:>12.4f}{b:>14.4f}{b / a:>9.1f}x")

    print()
    print("histogram binning (get_commands: summary, binning, layout) against np.histogram, 50 bins")
    for n in (10**6, 10**7):
        v = rng.normal(size=n)
        plot = _tarquell.plot(hist_t).set_default_font(FONT).with_data("d.v", v)
        a = median_of(plot.get_commands, 7)
        b = median_of(lambda: np.histogram(v, bins=50), 7)
        print(f"  {n:>10,} values  tarquell {a:8.4f} s  numpy {b:8.4f} s  ratio {a / b:5.2f}")

    print()
    print(f"peak memory of a 10^7-point scatter: data {mem['data_mib']:.0f} MiB + {mem['extra_mib']:.0f} MiB")

    print()
    print("PNG size of the example figures")
    sys.path.insert(0, str(ROOT / "examples"))
    import render_all
    for template in render_all.examples():
        out = os.path.join(tmp, f"{template.stem}.png")
        render_all.load_example(template).write_png(out)
        size = os.path.getsize(out)
        before = STB_ZLIB_SIZES.get(template.stem)
        ratio = f"{size / before:5.2f}x of {before:,}" if before else "(new)"
        print(f"  {template.stem:<20}{size:>9,} bytes  {ratio}")

    print()
    print("get_commands (scatter, Python objects included)")
    for n in (10**4, 10**5, 10**6):
        x = rng.normal(size=n)
        y = rng.normal(size=n)
        plot = _tarquell.plot(scatter_t).set_default_font(FONT).with_data("d.x", x).with_data("d.y", y)
        t = median_of(plot.get_commands, 3)
        print(f"  {n:>10,} points {t:8.4f} s")
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "--peak-memory":
        peak_memory_child(sys.argv[2], int(sys.argv[3]))
        sys.exit(0)
    sys.exit(main())
