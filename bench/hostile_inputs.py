"""Hostile templates, each in a fresh process: how long until it fails or renders, and how
much memory the process ever held (peak resident set, ru_maxrss).

    python bench/hostile_inputs.py            # every case, one table row each
    python bench/hostile_inputs.py CASE ...   # only these cases
    python bench/hostile_inputs.py --timeout 60 [CASE ...]   # give up on a case after 60 s
    python bench/hostile_inputs.py --budget 1000000000 [CASE ...]   # only under that work budget
    python bench/hostile_inputs.py --no-budget [CASE ...]            # only without one

Each case runs twice, without a work budget and under one of 10^9 units (set_max_work): under
the budget each case renders or stops with "render work budget exceeded" in about a second.

The "baseline" row is the interpreter with NumPy and the module rendering a tiny figure:
the floor under every other row's memory.
"""
import json
import os
import resource
import subprocess
import sys
import tempfile
import time

# The crafted fonts are made by the tests' builders (fontTools).
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "python"))

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
NO_PADDING = {"left": 0, "right": 0, "top": 0, "bottom": 0}
HIDDEN = {"visible": False}
BIG = {"width": 2000, "height": 2000}


def figure(size, panel, datasets=()):
    return {"figure": dict(size, padding=NO_PADDING, title=HIDDEN), "layout": {"rows": 1, "cols": 1, "gap": 0},
            "datasets": list(datasets), "panels": [panel]}


def panel(**extra):
    p = {"padding": NO_PADDING, "borderWidth": 0, "xAxis": dict(HIDDEN), "yAxis": dict(HIDDEN)}
    p.update(extra)
    return p


SCATTER = {"name": "d", "schema": {"x": "number", "y": "number"}}
HIST = {"name": "h", "schema": {"v": "number"}}


def scatter(**style):
    return {"type": "scatter", "dataset": "d", "mapping": {"x": {"field": "x"}, "y": {"field": "y"}}, "style": style}


def histogram(config=None, style=None, **stats):
    return {"type": "histogram", "dataset": "h", "mapping": {"data": {"field": "v"}}, "config": config or {},
            "style": style or {}, "stats": stats}


LEGEND = {"visible": True, "overlay": True, "borderWidth": 1e9, "borderColor": "#00000080", "legendElements": [],
          "box": {"x": 0, "y": 0, "width": 2000, "height": 2000}}


def wide_axis(**extra):
    axis = {"tickCount": 10000, "tickLabel": HIDDEN, "gridWidth": 1e9, "tickWidth": 1e9, "gridColor": "#0000ff80"}
    axis.update(extra)
    return axis


# name: (template, {data key: column}); each case is rendered to a PNG.
CASES = {
    "baseline": ({"figure": {"width": 10, "height": 10, "padding": NO_PADDING, "title": HIDDEN},
                  "panels": [{"visible": False}]}, {}),
    "figure 60000 x 60000": ({"figure": {"width": 60000, "height": 60000}}, {}),
    # The largest figures allowed (2^27 pixels), square-ish and as thin as they come: the PNG
    # encoder's largest inputs, a one-pixel column being 2^27 rows of 5 bytes.
    "figure 16384 x 8192": ({"figure": {"width": 16384, "height": 8192}}, {}),
    "figure 1 x 134217728": (figure({"width": 1, "height": 134217728}, panel()), {}),
    "figure 134217728 x 1": (figure({"width": 134217728, "height": 1}, panel()), {}),
    "figure 4294967295 x 4294967295": ({"figure": {"width": 4294967295, "height": 4294967295}}, {}),
    "layout 100000 x 100000": ({"layout": {"rows": 100000, "cols": 100000}}, {}),
    "tickCount 4e9": ({"panels": [{"xAxis": {"tickCount": 4000000000}}]}, {}),
    "minorTickCount 4e9": ({"panels": [{"yAxis": {"showMinorTicks": True, "minorTickCount": 4000000000}}]}, {}),
    "title fontSize 1e9": ({"figure": {"title": {"visible": True, "text": "T", "fontSize": 1e9}}}, {}),
    # 320 glyphs 4096 pixels high, of which only the first reaches the canvas.
    "title fontSize 4096, long text": (
        {"figure": {"title": {"visible": True, "text": "Hostile " * 40, "fontSize": 4096, "clip": False,
                              "widthMode": "fixed", "heightMode": "fixed",
                              "box": {"x": -1500, "y": -3000, "width": 100, "height": 10}}}},
        {}),
    "marker size 1e9, 10000 markers": (
        figure(BIG, panel(layers=[scatter(markerSize=1e9, fillColor="#0000ff80")]), [SCATTER]),
        {"d.x": [float(i) for i in range(10000)], "d.y": [float(i % 97) for i in range(10000)]}),
    "outlined square markers size 1e9, 1000 markers": (
        figure(BIG, panel(layers=[scatter(markerSize=1e9, markerShape="square", fillColor="#0000ff80")]), [SCATTER]),
        {"d.x": [float(i) for i in range(1000)], "d.y": [float(i % 97) for i in range(1000)]}),
    "axis lineWidth 1e9": (figure(BIG, panel(xAxis={"lineWidth": 1e9})), {}),
    "mean line width 1e9": (
        figure(BIG, panel(layers=[histogram(showMeanLine=True, meanLineWidth=1e9, meanLineColor="#ff000080")]),
               [HIST]),
        {"h.v": [float(i) for i in range(1000)]}),
    "10000 grid lines and ticks 1e9 wide, both axes": (
        figure(BIG, panel(xAxis=wide_axis(), yAxis=wide_axis())), {}),
    "100000 minor ticks 1e9 wide": (
        figure(BIG, panel(xAxis=wide_axis(showMinorTicks=True, minorTickCount=10, grid=False))), {}),
    "line to far away coordinates": (
        figure(BIG, panel(xAxis={"visible": False, "min": 0, "max": 10},
                          layers=[histogram(showMeanLine=True, showMedianLine=True)]), [HIST]),
        {"h.v": [1.0, 2.0, 9e30]}),
    # Each frame's four outline bands cover the whole canvas.
    "1000 legends, border 1e9": (
        {"figure": dict(BIG, title=HIDDEN, legends=[LEGEND] * 1000), "panels": [{"visible": False}]}, {}),
    # Each bar's outline bands reach across the whole panel: 100000 of them.
    "histogram 100000 bins, stroke 1e9": (
        figure(BIG, panel(layers=[histogram({"binCount": 100000}, {"strokeWidth": 1e9})]), [HIST]),
        {"h.v": [float(i % 100000) for i in range(200000)]}),
}


def crafted_font(builder, *args):
    def make(tmp):
        import hostile_fonts
        path = os.path.join(tmp, "font")
        with open(path, "wb") as f:
            f.write(getattr(hostile_fonts, builder)(*args))
        return path
    return make


def fifo_font(tmp):
    path = os.path.join(tmp, "font.fifo")
    os.mkfifo(path)
    return path


TITLE_A = {"figure": {"width": 200, "height": 100, "title": {"text": "A", "fontSize": 40}}, "panels": [{"visible": False}]}
COLOR_DATASET = {"name": "d", "schema": {"x": "number", "y": "number", "g": "string"}}


def colour_bins(categories):
    return figure(BIG, panel(layers=[{
        "type": "scatter", "dataset": "d",
        "mapping": {"x": {"field": "x"}, "y": {"field": "y"},
                    "color": {"field": "g", "colorMapping-scatter": {
                        "type": "bins", "categories": categories,
                        "values": ["#%06x" % (i * 2654435761 % (1 << 24)) for i in range(len(categories))]}}}}]),
        [COLOR_DATASET])


def million_categories():
    names = [f"c{i}" for i in range(1_000_000)]
    return (colour_bins(names),
            {"d.x": [float(i % 1000) for i in range(1_000_000)], "d.y": [float(i // 1000) for i in range(1_000_000)],
             "d.g": names[::-1]}, None)


def huge_error_value():
    return colour_bins(["a"]), {"d.x": [0.0, 1.0], "d.y": [0.0, 1.0], "d.g": ["a", "x" * 100_000_000]}, None


def huge_tick_labels(ticks, orientation="horizontal", size=11585):
    """Four axes of `ticks` labels 4096 pixels high, each in a 1 x 1 box that does not clip."""
    label = {"fontSize": 4096, "clip": False, "widthMode": "fixed", "heightMode": "fixed",
             "box": {"width": 1, "height": 1}, "orientation": orientation}
    axis = {"tickCount": ticks, "tickLabel": label, "min": 0, "max": 1}
    return {"figure": {"width": size, "height": size, "padding": NO_PADDING, "title": HIDDEN},
            "panels": [{"padding": {"left": 50, "right": 50, "top": 50, "bottom": 50}, "xAxis": axis, "yAxis": axis,
                        "xSecondary": dict(axis, visible=True), "ySecondary": dict(axis, visible=True)}]}


def square_rows(rows):
    return {"d.x": [float(i) for i in range(rows)], "d.y": [float(i % 97) for i in range(rows)]}


CASES.update({
    "tick labels 4096 px, 4 axes x 200 ticks": (huge_tick_labels(200), {}),
    "tick labels 4096 px, 4 axes x 1000 ticks": (huge_tick_labels(1000), {}),
    "vertical tick labels, 4 axes x 1000 ticks, SVG": (huge_tick_labels(1000, "verticalClockwise"), {}),
    "outlined square markers size 1e9, 10000 markers": (
        CASES["outlined square markers size 1e9, 1000 markers"][0], square_rows(10000)),
    "outlined square markers size 1e9, 10^6 markers": (
        CASES["outlined square markers size 1e9, 1000 markers"][0], square_rows(10**6)),
    "40000 lines 1e9 wide, 4000 x 4000, smooth": (
        figure({"width": 4000, "height": 4000}, panel(xAxis=wide_axis(), yAxis=wide_axis())), {}),
})
# How a case is written, when not as a PNG at scale 1.
OUTPUTS = {
    "vertical tick labels, 4 axes x 1000 ticks, SVG": "svg",
    "40000 lines 1e9 wide, 4000 x 4000, smooth": "smooth",
}


# name: (template, {data key: column}, font maker), or a function that makes that when the case
# runs; the font maker takes the case's temporary directory and gives the default font's path.
FONT_CASES = {
    "CFF font, nested subroutines (fan-out 40, depth 9)": (TITLE_A, {}, crafted_font("cff_subroutine_bomb")),
    "TrueType composite, 1000 x 3000-point glyph": (TITLE_A, {}, crafted_font("truetype_composite", 1000, 3000)),
    "FIFO as font": (TITLE_A, {}, fifo_font),
    "/dev/zero as font": (TITLE_A, {}, lambda tmp: "/dev/zero"),
    "/dev/urandom as font": (TITLE_A, {}, lambda tmp: "/dev/urandom"),
    "1e6 colour categories, 1e6 rows": million_categories,
    "error quoting a 100 MB value": huge_error_value,
}
CASES.update(FONT_CASES)


def run_case(name, budget):
    """In the child: render the case and print one JSON line."""
    import _tarquell

    case = CASES[name]
    template, data, *font = case() if callable(case) else case
    font = font[0] if font and font[0] else (lambda tmp: FONT)
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "template.json")
        with open(path, "w") as f:
            json.dump(template, f)
        font_path = font(tmp)
        start = time.perf_counter()
        try:
            plot = _tarquell.plot(path).set_default_font(font_path).set_max_work(budget)
            for key, column in data.items():
                plot.with_data(key, column)
            output = OUTPUTS.get(name, "png")
            if output == "svg":
                plot.write_svg(os.path.join(tmp, "out.svg"))
            else:
                plot.write_png(os.path.join(tmp, "out.png"), antialias=output == "smooth")
            outcome = "rendered"
        except Exception as e:  # the outcome is what is reported
            outcome = f"{type(e).__name__}: {e}"
            if len(outcome) > 400:
                outcome = f"{outcome[:300]}... ({len(outcome)} characters)"
        seconds = time.perf_counter() - start
    peak_mb = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
    print(json.dumps({"outcome": outcome, "seconds": seconds, "peak_mb": peak_mb}))


def main(names, timeout, budgets=(None, 10**9)):
    rows = []
    for name, budget in [(n, b) for n in names or list(CASES) for b in budgets]:
        start = time.perf_counter()
        try:
            child = subprocess.run([sys.executable, __file__, "--case", name, str(budget)], capture_output=True,
                                   text=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            child = None
        wall = time.perf_counter() - start
        if child is None:
            result = {"outcome": f"killed after {timeout} s", "seconds": float("nan"), "peak_mb": float("nan")}
        elif child.returncode != 0:
            result = {"outcome": f"process failed ({child.returncode}): {child.stderr.strip()[-200:]}",
                      "seconds": float("nan"), "peak_mb": float("nan")}
        else:
            result = json.loads(child.stdout.strip().splitlines()[-1])
        rows.append((name, budget, result["seconds"], wall, result["peak_mb"], result["outcome"]))
        shown = "none" if budget is None else f"{budget:.0e}"
        print(f"{name:52s} {shown:>7s} {result['seconds']:8.3f} s {wall:8.3f} s {result['peak_mb']:8.1f} MB  "
              f"{result['outcome']}", flush=True)
    return rows


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "--case":
        run_case(sys.argv[2], None if sys.argv[3] == "None" else int(sys.argv[3]))
    else:
        args = sys.argv[1:]
        timeout = 600.0
        budgets = (None, 10**9)
        while args[:1] in (["--timeout"], ["--budget"], ["--no-budget"]):
            if args[0] == "--timeout":
                timeout, args = float(args[1]), args[2:]
            elif args[0] == "--budget":
                budgets, args = (int(args[1]),), args[2:]
            else:
                budgets, args = (None,), args[1:]
        print(f"{'case':52s} {'budget':>7s} {'call':>10s} {'process':>10s} {'peak RSS':>11s}  outcome")
        main(args, timeout, budgets)
