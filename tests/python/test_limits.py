"""Hostile templates end to end: each either fails at once with its limit's message or renders."""
import pytest

from test_write_png import read_png

SMALL = {"width": 200, "height": 150}
NO_PADDING = {"left": 0, "right": 0, "top": 0, "bottom": 0}
HIDDEN = {"visible": False}


def bare_panel(**extra):
    """A panel filling a small figure, its data area the whole panel."""
    panel = {"padding": NO_PADDING, "borderWidth": 0, "background": "#ffffff",
             "xAxis": dict(HIDDEN), "yAxis": dict(HIDDEN)}
    panel.update(extra)
    return panel


def small_figure(panel, datasets=()):
    return {"figure": dict(SMALL, padding=NO_PADDING, title=HIDDEN), "layout": {"rows": 1, "cols": 1, "gap": 0},
            "datasets": list(datasets), "panels": [panel]}


SCATTER_DATA = {"name": "d", "schema": {"x": "number", "y": "number"}}
HIST_DATA = {"name": "h", "schema": {"v": "number"}}


def scatter(**style):
    return {"type": "scatter", "dataset": "d", "mapping": {"x": {"field": "x"}, "y": {"field": "y"}},
            "style": dict(style)}


def histogram(style=None, **stats):
    return {"type": "histogram", "dataset": "h", "mapping": {"data": {"field": "v"}}, "stats": dict(stats),
            "style": style or {}}


REFUSED = [
    ("figure 60000 x 60000", {"figure": {"width": 60000, "height": 60000}},
     "resolvePlotIR: figure of 60000 x 60000 pixels exceeds the limit of 134217728 pixels at 'figure'"),
    ("layout 100000 x 100000", {"layout": {"rows": 100000, "cols": 100000}},
     "resolvePlotIR: layout rows x cols exceeds the limit of 10000 at 'layout'"),
    ("tickCount 4e9", {"panels": [{"xAxis": {"tickCount": 4000000000}}]},
     "resolvePlotIR: tickCount exceeds the limit of 10000 at 'panels[0].xAxis.tickCount'"),
    ("minorTickCount 4e9", {"panels": [{"yAxis": {"showMinorTicks": True, "minorTickCount": 4000000000}}]},
     "resolvePlotIR: minor ticks exceed the limit of 100000 at 'panels[0].yAxis.minorTickCount'"),
    ("title fontSize 1e9", {"figure": {"title": {"visible": True, "text": "T", "fontSize": 1e9}}},
     "resolvePlotIR: font size exceeds the limit of 4096 pixels at 'figure.title.fontSize'"),
    ("tick label fontSize 1e9", {"panels": [{"yAxis": {"tickLabel": {"fontSize": 1e9}}}]},
     "resolvePlotIR: font size exceeds the limit of 4096 pixels at 'panels[0].yAxis.tickLabels[0].fontSize'"),
    # The axis line's half width is part of the axis band, so no data area is left.
    ("axis lineWidth 1e9", small_figure(bare_panel(xAxis={"lineWidth": 1e9})),
     "resolvePlotIR: axis decorations leave no data space at 'panels[0]'"),
]


@pytest.mark.parametrize("template, message", [c[1:] for c in REFUSED], ids=[c[0] for c in REFUSED])
def test_hostile_template_is_refused(make_plot, tmp_path, template, message):
    plot = make_plot(template)
    with pytest.raises(RuntimeError) as error:
        plot.get_commands()
    assert str(error.value) == message
    out = tmp_path / "refused.png"
    with pytest.raises(RuntimeError) as error:
        plot.write_png(str(out))
    assert str(error.value) == message
    assert not out.exists()


BLUE = (0, 0, 255, 255)
WHITE = (255, 255, 255, 255)

RENDERED = [
    # A marker far larger than the canvas covers the whole data area.
    ("marker size 1e9", small_figure(bare_panel(layers=[scatter(markerSize=1e9, fillColor="#0000ff")]),
                                     [SCATTER_DATA]),
     {"d.x": [0.5], "d.y": [0.5]}, BLUE),
    # A mean line 1e9 wide covers the whole data area too.
    ("mean line width 1e9", small_figure(bare_panel(layers=[histogram(showMeanLine=True, meanLineWidth=1e9,
                                                                      meanLineColor="#0000ff")]), [HIST_DATA]),
     {"h.v": [1.0, 2.0, 3.0]}, BLUE),
    ("grid width 1e9", small_figure(bare_panel(xAxis={"gridWidth": 1e9, "gridColor": "#0000ff", "tickCount": 10000,
                                                      "axisLineVisible": False, "tickLineVisible": False,
                                                      "tickLabel": HIDDEN})),
     {}, BLUE),
    # The mean of 3e30 lies some 1e30 pixels right of an axis fixed to 0..10 (clear bars).
    ("line to far away coordinates", small_figure(bare_panel(
        xAxis={"visible": False, "min": 0, "max": 10},
        layers=[histogram({"fillColor": "#00000000", "strokeWidth": 0}, showMeanLine=True, meanLineWidth=3,
                          meanLineColor="#0000ff")]), [HIST_DATA]),
     {"h.v": [1.0, 2.0, 9e30]}, WHITE),
]


@pytest.mark.parametrize("template, data, centre", [c[1:] for c in RENDERED], ids=[c[0] for c in RENDERED])
def test_hostile_template_renders(make_plot, tmp_path, template, data, centre):
    plot = make_plot(template)
    for key, column in data.items():
        plot.with_data(key, column)
    out = tmp_path / "rendered.png"
    plot.write_png(str(out))
    width, height, rows = read_png(out)
    assert (width, height) == (200, 150)
    assert rows[75][100] == centre
    assert rows[0][0] == rows[149][199] == centre


def test_far_away_line_keeps_its_coordinates(make_plot):
    template = RENDERED[3][1]
    plot = make_plot(template).with_data("h.v", [1.0, 2.0, 9e30])
    lines = [c for c in plot.get_commands()["commands"] if c["type"] == "polyline"]
    assert len(lines) == 1
    (x0, y0), (x1, y1) = lines[0]["points"]
    assert x0 == x1 > 1e29 and (y0, y1) == (150.0, 0.0)


def test_wide_bar_outline_stays_inside_its_bar(make_plot, tmp_path):
    # Two bars, the right one half as tall: outlines 1e9 wide fill each bar and nothing else.
    hist = histogram({"fillColor": "#ff0000", "strokeColor": "#0000ff", "strokeWidth": 1e9})
    hist["config"] = {"binCount": 2}
    plot = make_plot(small_figure(bare_panel(layers=[hist]), [HIST_DATA])).with_data("h.v", [0.0, 0.0, 1.0])
    out = tmp_path / "bars.png"
    plot.write_png(str(out))
    _, _, rows = read_png(out)
    assert rows[140][50] == rows[20][50] == rows[140][150] == BLUE  # inside the bars
    assert rows[20][150] == rows[140][2] == rows[140][197] == WHITE  # above the short bar, beside both
