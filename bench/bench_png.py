"""Times the PNG encoder on the example figures and the benchmark's figures (1200x800): the
encoder against the former one (libdeflate level 1 behind stb's filter choice, the switch kept
for comparison) and libdeflate's other levels, with sizes, through the C++ program
bench/cpp/png.cpp built in the module's build tree. Run with `make bench`.

Times are the fastest of several runs; on a shared machine, prefer the instruction counts of
    valgrind --tool=callgrind build/module/bench_png --only=plot FIGURE.png   (or --only=libdeflate)
"""
import json
import os
import pathlib
import subprocess
import sys
import tempfile

import numpy as np

import _tarquell

ROOT = pathlib.Path(__file__).resolve().parents[1]
BUILD = ROOT / "build" / "module"
CMAKE = pathlib.Path(sys.executable).parent / "cmake"
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def figures(tmp):
    """The example figures and the benchmark's scatter and histogram PNGs, as files."""
    sys.path.insert(0, str(ROOT / "examples"))
    import render_all
    paths = []
    for template in render_all.examples():
        out = tmp / f"{template.stem}.png"
        render_all.load_example(template).write_png(str(out))
        paths.append(out)
    rng = np.random.default_rng(1)
    scatter = {"figure": {"width": 1200, "height": 800},
               "datasets": [{"name": "d", "schema": {"x": "number", "y": "number"}}],
               "panels": [{"layers": [{"type": "scatter", "dataset": "d",
                                        "mapping": {"x": {"field": "x"}, "y": {"field": "y"}},
                                        "style": {"markerSize": 6, "strokeWidth": 0}}]}]}
    histogram = {"figure": {"width": 1200, "height": 800},
                 "datasets": [{"name": "d", "schema": {"v": "number"}}],
                 "panels": [{"layers": [{"type": "histogram", "dataset": "d",
                                          "mapping": {"data": {"field": "v"}}, "config": {"binCount": 50}}]}]}
    (tmp / "scatter.json").write_text(json.dumps(scatter))
    (tmp / "histogram.json").write_text(json.dumps(histogram))
    for n in (10**4, 10**6, 10**7):
        out = tmp / f"bench_scatter_{n}.png"
        (_tarquell.plot(str(tmp / "scatter.json")).set_default_font(FONT)
         .with_data("d.x", rng.normal(size=n)).with_data("d.y", rng.normal(size=n)).write_png(str(out)))
        paths.append(out)
    for n in (10**6, 10**7):
        out = tmp / f"bench_histogram_{n}.png"
        _tarquell.plot(str(tmp / "histogram.json")).set_default_font(FONT).with_data("d.v", rng.normal(size=n)).write_png(str(out))
        paths.append(out)
    return paths


def main():
    subprocess.run([CMAKE, "-S", ROOT, "-B", BUILD, "-DTARQUELL_BUILD_TESTS=ON", "-DTARQUELL_BUILD_BENCH=ON"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run([CMAKE, "--build", BUILD, "--target", "bench_png"], check=True, stdout=subprocess.DEVNULL)
    with tempfile.TemporaryDirectory(prefix="tarquell-bench-png-") as tmp:
        paths = figures(pathlib.Path(tmp))
        print(f"PNG encoding, {os.cpu_count()} cores, load average {os.getloadavg()[0]:.1f}")
        sys.stdout.flush()
        subprocess.run([BUILD / "bench_png", *paths], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
