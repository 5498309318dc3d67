"""SVG output and anti-aliasing costs on bench.py's 1200x800 scatter.

Prints, for 10^4 and 10^6 markers, the time and size of to_svg, and at 10^6 markers the time
of to_png with and without antialias=True (median of 5). Run: .venv/bin/python bench/bench_svg.py
"""
import os
import tempfile

import numpy as np

import _tarquell
from bench import FONT, median_of, scatter_template


def scatter(tmp, n):
    path = os.path.join(tmp, "scatter.json")
    scatter_template(path)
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
            print(f"| 10^{len(str(n)) - 1} | {median_of(plot.to_svg, 5):.3f} s | {size / 1e6:.1f} MB |")
        plot = scatter(tmp, 10**6)
        plain = median_of(plot.to_png, 5)
        smooth = median_of(lambda: plot.to_png(antialias=True), 5)
        print(f"\nto_png at 10^6 markers: {plain:.3f} s, antialias=True {smooth:.3f} s ({smooth / plain:.2f}x)")


if __name__ == "__main__":
    main()
