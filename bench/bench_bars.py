"""Heatmaps against matplotlib (Agg), data in memory to a PNG file of 1200x800.

- a 1000x1000 grid of values with a colour bar, against imshow + colorbar; the grid is given to
  the heatmap layer as one point per cell summed into 1000x1000 bins (there is no grid-of-values
  layer yet), so the time includes binning 10^6 points;
- a 2-D histogram of 10^6 normal points in 200x200 bins, against hist2d.

Each time is the median of a few runs. Run with `make bench` (which installs matplotlib).
The machine may be shared: the load average is printed beside the figures.
"""
import json
import os
import pathlib
import statistics
import tempfile
import time

import numpy as np

import _tarquell

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
WIDTH, HEIGHT = 1200, 800


def median_of(fn, repeat=5):
    times = []
    for _ in range(repeat):
        t = time.perf_counter()
        fn()
        times.append(time.perf_counter() - t)
    return statistics.median(times)


def heatmap_template(path, bins, aggregate, color_bar):
    layer = {"id": "h", "type": "heatmap", "dataset": "d",
             "mapping": {"x": {"field": "x"}, "y": {"field": "y"}, "value": {"field": "v"}},
             "config": {"binCountX": bins, "binCountY": bins, "aggregate": aggregate}}
    figure = {"width": WIDTH, "height": HEIGHT}
    if color_bar:
        figure["legends"] = [{"visible": True, "overlay": False, "kind": "colorBar",
                              "placement": "center", "colorBar": {"layer": "h"}}]
    template = {"figure": figure,
                "datasets": [{"name": "d", "schema": {"x": "number", "y": "number", "v": "number"}}],
                "panels": [{"layers": [layer]}]}
    path.write_text(json.dumps(template))


def ours(template, x, y, v, out):
    plot = _tarquell.plot(str(template)).set_default_font(FONT)
    plot.with_data("d.x", x).with_data("d.y", y).with_data("d.v", v)
    return lambda: plot.write_png(str(out))


def main():
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    print(f"load average at start: {os.getloadavg()}")
    tmp = pathlib.Path(tempfile.mkdtemp())
    rng = np.random.default_rng(7)

    # 1000 x 1000 grid with a colour bar.
    n = 1000
    grid = rng.random((n, n))
    cy, cx = np.meshgrid(np.arange(n) + 0.5, np.arange(n) + 0.5, indexing="ij")
    template = tmp / "grid.json"
    heatmap_template(template, n, "sum", True)
    t_ours = median_of(ours(template, cx.ravel(), cy.ravel(), grid.ravel(), tmp / "grid.png"))

    def mpl_grid():
        fig, ax = plt.subplots(figsize=(WIDTH / 100, HEIGHT / 100), dpi=100)
        im = ax.imshow(grid, cmap="viridis", origin="lower", aspect="auto")
        fig.colorbar(im, ax=ax)
        fig.savefig(tmp / "grid_mpl.png")
        plt.close(fig)
    t_mpl = median_of(mpl_grid, 3)
    print(f"heatmap 1000x1000 + colour bar: ours {t_ours * 1e3:.0f} ms, imshow+colorbar {t_mpl * 1e3:.0f} ms, "
          f"{t_mpl / t_ours:.1f}x")

    # 2-D histogram of 10^6 points in 200 x 200 bins.
    x = rng.normal(size=1_000_000)
    y = rng.normal(size=1_000_000)
    template = tmp / "hist2d.json"
    heatmap_template(template, 200, "count", False)
    t_ours = median_of(ours(template, x, y, x, tmp / "hist2d.png"))

    def mpl_hist2d():
        fig, ax = plt.subplots(figsize=(WIDTH / 100, HEIGHT / 100), dpi=100)
        ax.hist2d(x, y, bins=200)
        fig.savefig(tmp / "hist2d_mpl.png")
        plt.close(fig)
    t_mpl = median_of(mpl_hist2d, 3)
    print(f"2-D histogram 10^6 points, 200x200: ours {t_ours * 1e3:.0f} ms, hist2d {t_mpl * 1e3:.0f} ms, "
          f"{t_mpl / t_ours:.1f}x")
    print(f"load average at end: {os.getloadavg()}")


if __name__ == "__main__":
    main()
