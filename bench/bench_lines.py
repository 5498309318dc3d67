"""Line layers against matplotlib's plot on the same random walk, 1200x800, width 1.

For 10^4, 10^6 and 10^7 points: write_png without and with antialias=True, against
matplotlib's savefig of ax.plot (anti-aliased, its default; and with antialiased=False).
Median times; the machine's load at the start and end is printed beside them, since other
work on a shared machine moves every figure. Run: make bench, or
.venv/bin/python bench/bench_lines.py (needs matplotlib).
"""
import json
import os
import tempfile

import numpy as np

import _tarquell
from bench import FONT, HEIGHT, WIDTH, median_of


def line_template(path):
    template = {
        "figure": {"width": WIDTH, "height": HEIGHT},
        "datasets": [{"name": "d", "schema": {"x": "number", "y": "number"}}],
        "panels": [{"layers": [{"type": "line", "dataset": "d",
                                 "mapping": {"x": {"field": "x"}, "y": {"field": "y"}},
                                 "style": {"strokeWidth": 1}}]}],
    }
    with open(path, "w") as f:
        json.dump(template, f)


def main():
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    tmp = tempfile.mkdtemp(prefix="tarquell-bench-lines-")
    template = os.path.join(tmp, "line.json")
    line_template(template)
    ours_out, ref_out = os.path.join(tmp, "ours.png"), os.path.join(tmp, "ref.png")
    dpi = 100
    rng = np.random.default_rng(7)
    load_before = os.getloadavg()[0]

    def ref(x, y, antialiased):
        fig = plt.figure(figsize=(WIDTH / dpi, HEIGHT / dpi), dpi=dpi)
        ax = fig.add_subplot()
        ax.plot(x, y, linewidth=72 / dpi, antialiased=antialiased)  # 1 pixel
        fig.savefig(ref_out, dpi=dpi)
        plt.close(fig)

    print(f"line layer write_png against matplotlib plot + savefig, {os.cpu_count()} cores, median times")
    print(f"{'points':>10} {'mode':<12}{'tarquell s':>12}{'matplotlib s':>14}{'speed-up':>10}")
    for n in (10**4, 10**6, 10**7):
        x = np.arange(n, dtype=np.float64)
        y = np.cumsum(rng.standard_normal(n))
        repeat = 7 if n <= 10**6 else 3
        plot = _tarquell.plot(template).set_default_font(FONT).with_data("d.x", x).with_data("d.y", y)
        for mode, smooth in (("aliased", False), ("antialiased", True)):
            a = median_of(lambda: plot.write_png(ours_out, antialias=smooth), repeat)
            b = median_of(lambda: ref(x, y, smooth), repeat)
            print(f"{n:>10,} {mode:<12}{a:>12.3f}{b:>14.3f}{b / a:>9.1f}x")
    print(f"load average: {load_before:.1f} before, {os.getloadavg()[0]:.1f} after")


if __name__ == "__main__":
    main()
