"""Soak: one Plot updated like a live dashboard, printing resident memory as it goes.

    python bench/soak.py [FRAMES]     # 10000 frames by default

Every frame attaches three new 10000-row columns and sets a 10 kB title; every 10th frame is
rendered to a PNG. Resident memory should settle within the first 100 frames and stay within
50 MB of that level: storage that replaced data or template values leave behind is released.
"""
import json
import os
import sys
import tempfile
import time

import numpy as np

import _tarquell

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
ROWS = 10_000
TARGET_MB = 50
TEMPLATE = {
    "figure": {"width": 400, "height": 300, "title": {"text": "soak", "fontSize": 12}},
    "datasets": [{"name": "d", "schema": {"x": "number", "y": "number", "g": "string"}}],
    "panels": [{"layers": [{
        "type": "scatter", "dataset": "d",
        "mapping": {"x": {"field": "x"}, "y": {"field": "y"},
                    "color": {"field": "g", "colorMapping-scatter": {
                        "type": "bins", "categories": ["a", "b", "c"], "values": ["#d62728", "#1f77b4", "#2ca02c"]}}},
    }]}],
}


def resident_mb():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE") / 2**20


def main(frames):
    rng = np.random.default_rng(1)
    groups = ["a", "b", "c"] * (ROWS // 3) + ["a"] * (ROWS % 3)
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "soak.json")
        with open(path, "w") as f:
            json.dump(TEMPLATE, f)
        out = os.path.join(tmp, "soak.png")
        plot = _tarquell.plot(path).set_default_font(FONT)
        title = "t" * 10_000
        level = None
        highest = 0.0
        start = time.perf_counter()
        print(f"{'frame':>7s} {'resident MB':>12s} {'seconds':>9s}")
        for frame in range(1, frames + 1):
            plot.with_data("d.x", rng.normal(size=ROWS))
            plot.with_data("d.y", rng.normal(size=ROWS))
            plot.with_data("d.g", groups)
            plot.set("figure.title.text", f"{frame:06d}{title}")
            if frame % 10 == 0:
                plot.write_png(out)
            rss = resident_mb()
            if frame == 100:
                level = rss
            elif level is not None:
                highest = max(highest, rss)
            if frame % 500 == 0 or frame in (1, 100):
                print(f"{frame:7d} {rss:12.1f} {time.perf_counter() - start:9.1f}", flush=True)
    if level is not None and frames > 100:
        growth = highest - level
        verdict = "within" if growth <= TARGET_MB else "NOT within"
        print(f"after 100 frames {level:.1f} MB, highest later {highest:.1f} MB: growth {growth:.1f} MB, "
              f"{verdict} the {TARGET_MB} MB target")


if __name__ == "__main__":
    main(int(sys.argv[1]) if len(sys.argv) > 1 else 10_000)
