"""SVG output and anti-aliasing costs on a 1200x800 scatter.

Prints, for 10^4 and 10^6 markers, the time and size of to_svg, and at 10^6 markers the time
of write_png with and without antialias=True. Run: .venv/bin/python bench/bench_svg.py
"""
import json
import os
import tempfile

import numpy as np

import _tarquell
from bench import best_of

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def scatter(tmp, n):
    path = os.path.join(tmp, "scatter.json")
    with open(path, "w") as f:
        json.dump({"figure": {"width": 1200, "height": 800},
                   "datasets": [{"name": "d", "schema": {"x": "number", "y": "number"}}],
                   "panels": [{"layers": [{"type": "scatter", "dataset": "d",
                                           "mapping": {"x": {"field": "x"}, "y": {"field": "y"}},
                                           "style": {"markerSize": 6, "strokeWidth": 0}}]}]}, f)
    rng = np.random.default_rng(1)
    return (_tarquell.plot(path).set_default_font(FONT)
            .with_data("d.x", rng.normal(0, 1, n)).with_data("d.y", rng.normal(0, 1, n)))


def main():
    with tempfile.TemporaryDirectory() as tmp:
        print("| markers | to_svg | SVG size |")
        print("|---|---|---|")
        for n in (10**4, 10**6):
            plot = scatter(tmp, n)
            size = len(plot.to_svg().encode("utf-8"))
            print(f"| 10^{len(str(n)) - 1} | {best_of(plot.to_svg, 3):.3f} s | {size / 1e6:.1f} MB |")
        plot = scatter(tmp, 10**6)
        out = os.path.join(tmp, "x.png")
        plain = best_of(lambda: plot.write_png(out), 3)
        smooth = best_of(lambda: plot.write_png(out, antialias=True), 3)
        print(f"\nwrite_png at 10^6 markers: {plain:.3f} s, antialias=True {smooth:.3f} s ({smooth / plain:.2f}x)")


if __name__ == "__main__":
    main()
