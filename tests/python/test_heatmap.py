"""Heatmap layers end to end: 2-D histograms of two numeric fields as one image command (or
rectangles for small grids), coloured by a colour map, from NumPy, pandas and polars."""
import numpy as np
import pandas as pd
import polars as pl
import pytest

import _tarquell

CLEAR, WHITE, BLACK = (0, 0, 0, 0), (255, 255, 255, 255), (0, 0, 0, 255)
NO_PADDING = {"left": 0, "right": 0, "top": 0, "bottom": 0}


def template(style=None, config=None, mapping=None, axes=None, width=120, height=100):
    hidden = {"visible": False, **(axes or {})}
    layer = {"type": "heatmap", "dataset": "d",
             "mapping": {"x": {"field": "x"}, "y": {"field": "y"}, **(mapping or {})},
             "style": {"scheme": "greys", **(style or {})},
             "config": {"binCountX": 4, "binCountY": 2, **(config or {})}}
    return {"figure": {"width": width, "height": height, "padding": NO_PADDING, "title": {"visible": False}},
            "datasets": [{"name": "d", "schema": {"x": "number", "y": "number", "v": "number"}}],
            "panels": [{"padding": NO_PADDING, "xAxis": hidden, "yAxis": hidden, "layers": [layer]}]}


# One row in the bottom-left cell and three in the top-right one, however fine the bins (the
# maximum falls in the last bin, as in a 1-D histogram).
XS = [0.0, 3.95, 3.98, 4.0]
YS = [0.0, 1.95, 2.0, 1.99]
VS = [10.0, -2.0, 4.0, 7.0]


def cells_of(commands):
    """The one image command's cells as an array of rows (top first) of RGBA."""
    images = [c for c in commands["commands"] if c["type"] == "image"]
    assert len(images) == 1
    image = images[0]
    assert list(image) == ["type", "rect", "width", "height", "pixels"]
    assert len(image["pixels"]) == image["width"] * image["height"] * 4
    return np.frombuffer(image["pixels"], dtype=np.uint8).reshape(image["height"], image["width"], 4)


def heatmap(make_plot, columns, **kw):
    return make_plot(template(**kw)).with_dataset("d", columns).get_commands()


@pytest.mark.parametrize("frame", [
    lambda: {"x": np.array(XS), "y": np.array(YS), "v": np.array(VS)},
    lambda: pd.DataFrame({"x": XS, "y": YS, "v": VS}),
    lambda: pl.DataFrame({"x": XS, "y": YS, "v": VS}),
], ids=["numpy", "pandas", "polars"])
def test_counts_from_every_kind_of_frame(make_plot, frame):
    columns = frame()
    plot = make_plot(template(config={"binCountX": 40, "binCountY": 30}))
    if isinstance(columns, dict):
        for name, values in columns.items():
            plot.with_data(f"d.{name}", values)
    else:
        plot.with_dataset("d", columns)
    cells = cells_of(plot.get_commands())
    assert cells.shape == (30, 40, 4)
    # Greys: the one-row cell is white (the low end), the three-row cell black, the rest clear.
    assert tuple(cells[29, 0]) == WHITE
    assert tuple(cells[0, 39]) == BLACK
    assert tuple(cells[7, 34]) == tuple(cells[0, 0]) == CLEAR
    assert (cells[:, :, 3] != 0).sum() == 2


# The two drawn cells span the colour domain: the larger value is black, the smaller white.
@pytest.mark.parametrize("config,mapping,top_right,bottom_left", [
    ({"aggregate": "count"}, {}, BLACK, WHITE),  # 3 rows, 1 row
    ({"aggregate": "sum"}, {"value": {"field": "v"}}, WHITE, BLACK),  # 9, 10
    ({"aggregate": "mean"}, {"value": {"field": "v"}}, WHITE, BLACK),  # 3, 10
])
def test_small_grids_are_rectangles_coloured_by_the_aggregate(make_plot, config, mapping, top_right, bottom_left):
    cols = {"x": np.array(XS), "y": np.array(YS), "v": np.array(VS)}
    plot = make_plot(template(config=config, mapping=mapping, style={"missingColor": "#ff0000"}))
    for name, values in cols.items():
        plot.with_data(f"d.{name}", values)
    rects = [c for c in plot.get_commands()["commands"] if c["type"] == "rect"][1:]  # after the panel frame
    assert len(rects) == 8
    # Rows top first: the top row spans y 0..50 of the 100-pixel figure, columns 30 pixels each.
    assert [r["rect"] for r in rects[:4]] == [(0.0, 0.0, 30.0, 50.0), (30.0, 0.0, 30.0, 50.0),
                                             (60.0, 0.0, 30.0, 50.0), (90.0, 0.0, 30.0, 50.0)]
    assert rects[3]["fill"] == top_right
    assert rects[4]["fill"] == bottom_left
    assert rects[1]["fill"] == (255, 0, 0, 255)  # no rows: missingColor


def test_png_draws_the_cells(make_plot, tmp_path):
    plot = make_plot(template(config={"binCountX": 40, "binCountY": 30}, width=80, height=60))
    plot.with_data("d.x", XS).with_data("d.y", YS)
    from PIL import Image
    import io
    png = np.asarray(Image.open(io.BytesIO(plot.to_png())).convert("RGBA"))
    assert tuple(png[59, 0]) == WHITE  # the one-row cell at the bottom left, 2 x 2 pixels
    assert tuple(png[0, 79]) == BLACK
    assert tuple(png[30, 40]) == (248, 248, 248, 255)  # an empty cell shows the panel background


@pytest.mark.parametrize("style,config,mapping,message", [
    ({"scheme": "jet"}, {}, {}, "parseColorScheme: unsupported color scheme 'jet'"),
    ({"scale": "sqrt"}, {}, {}, "parseColorScaleKind: unsupported color scale 'sqrt'"),
    ({}, {"aggregate": "median"}, {},
     "resolvePlotIR: unsupported heatmap aggregate 'median' at 'panels[0].layers[0].config.aggregate'"),
    ({}, {"aggregate": "sum"}, {},
     "resolvePlotIR: heatmap aggregate 'sum' needs a value field at 'panels[0].layers[0].mapping.value.field'"),
    ({}, {"binCountX": 100000, "binCountY": 100000}, {},
     "resolvePlotIR: heatmap cells exceed the limit of 16777216 at 'panels[0].layers[0].config'"),
    ({}, {"binCountX": 0}, {}, "resolvePlotIR: heatmap binCountX must be > 0 at 'panels[0].layers[0].config.binCountX'"),
    ({"domain": [1]}, {}, {}, "resolvePlotIR: color domain must be [] or [low, high] at 'panels[0].layers[0].style.domain'"),
])
def test_bad_settings_name_their_key(make_plot, style, config, mapping, message):
    plot = make_plot(template(style=style, config=config, mapping=mapping))
    plot.with_data("d.x", XS).with_data("d.y", YS).with_data("d.v", VS)
    with pytest.raises((RuntimeError, ValueError)) as raised:
        plot.get_commands()
    assert str(raised.value) == message


@pytest.mark.parametrize("config,xs,message", [
    ({"binCountX": -1}, [1.0, 2.0], "compileTemplateToSpec: 'panels[0].layers[0].config.binCountX' must be non-negative"),
    ({}, [1.0, float("nan")], "resolvePlotIR: non-finite numeric value at 'panels[0].layers[0].mapping.x.field'"),
    ({}, [float("-inf"), 2.0], "resolvePlotIR: non-finite numeric value at 'panels[0].layers[0].mapping.x.field'"),
])
def test_bad_input_is_a_clear_error(make_plot, config, xs, message):
    plot = make_plot(template(config=config)).with_data("d.x", xs).with_data("d.y", [1.0, 2.0])
    with pytest.raises(RuntimeError) as raised:
        plot.get_commands()
    assert str(raised.value) == message


def test_log_axis_is_refused(make_plot):
    plot = make_plot(template(axes={"scale": "log"}))
    plot.with_data("d.x", [1.0, 2.0]).with_data("d.y", [1.0, 2.0])
    with pytest.raises(RuntimeError) as raised:
        plot.get_commands()
    assert str(raised.value) == "resolvePlotIR: heatmap axis cannot use a log scale at 'panels[0].xAxis.scale'"


def test_no_rows_and_one_point(make_plot):
    empty = make_plot(template()).with_data("d.x", []).with_data("d.y", [])
    assert [c["type"] for c in empty.get_commands()["commands"]].count("image") == 0
    one = make_plot(template(config={"binCountX": 50, "binCountY": 50})).with_data("d.x", [3.0]).with_data("d.y", [3.0])
    cells = cells_of(one.get_commands())
    assert (cells[:, :, 3] != 0).sum() == 1  # a zero-span colour domain still colours the cell


def with_color_bar(bar, **kw):
    t = template(**kw)
    t["panels"][0]["layers"][0]["id"] = "density"
    t["figure"]["legends"] = [{"visible": True, "overlay": False, "kind": "colorBar", "colorBar": bar}]
    return t


def legend_part(commands):
    """The commands after the panel: the colour bar's frame, strip, ticks and labels."""
    kinds = [c["type"] for c in commands["commands"]]
    last_pop = len(kinds) - 1 - kinds[::-1].index("pop_clip_rect")
    return commands["commands"][last_pop + 1:]


@pytest.mark.parametrize("bar,labels", [
    ({"layer": "density"}, ["1", "1.5", "2", "2.5", "3"]),  # the layer's counts, 1 to 3
    ({"layer": "density", "tickCount": 2, "tickLabelFormat": "%.1f"}, ["1.0", "2.0", "3.0"]),
    ({"domain": [0, 100], "tickCount": 2}, ["0", "50", "100"]),
    ({"domain": [1, 1000], "scale": "log"}, ["1", "10", "100", "1000"]),
    ({"domain": [4, 4]}, ["4"]),  # zero span: one tick, one colour
    ({"domain": [0, 1], "tickCount": 0}, []),
])
def test_color_bar_strip_ticks_and_labels(make_plot, bar, labels):
    plot = make_plot(with_color_bar(bar, width=300, height=260))
    plot.with_data("d.x", XS).with_data("d.y", YS)
    part = legend_part(plot.get_commands())
    assert [c["type"] for c in part] == ["rect", "image"] + ["polyline"] * len(labels) + ["text"] * len(labels)
    frame, strip = part[0], part[1]
    assert (strip["width"], strip["height"]) == (1, 256)
    x, y, w, h = strip["rect"]
    assert (w, h) == (16.0, 200.0)
    assert frame["rect"][0] <= x and x + w <= frame["rect"][0] + frame["rect"][2]
    texts = [c for c in part if c["type"] == "text"]
    assert [t["text"] for t in texts] == labels
    ticks = [c for c in part if c["type"] == "polyline"]
    # Low values at the bottom: tick rows climb as the labels grow.
    rows = [t["points"][0][1] for t in ticks]
    assert rows == sorted(rows, reverse=True)
    if len(rows) > 1:
        assert rows[0] == pytest.approx(y + h) and rows[-1] == pytest.approx(y)


def test_color_bar_shows_the_layers_ramp(make_plot):
    plot = make_plot(with_color_bar({"layer": "density"}, width=300, height=260))
    plot.with_data("d.x", XS).with_data("d.y", YS)
    strip = legend_part(plot.get_commands())[1]
    cells = np.frombuffer(strip["pixels"], dtype=np.uint8).reshape(256, 4)
    assert tuple(cells[0]) == BLACK and tuple(cells[-1]) == WHITE  # greys, high end on top


@pytest.mark.parametrize("legend,message", [
    ({"kind": "colorBar", "colorBar": {"layer": "nothing"}},
     "resolvePlotIR: colour bar layer 'nothing' is no heatmap layer with data at 'figure.legends[0].colorBar.layer'"),
    ({"kind": "colorBar", "colorBar": {"length": 0}},
     "resolvePlotIR: colour bar length must be > 0 at 'figure.legends[0].colorBar.length'"),
    ({"kind": "colorBar", "colorBar": {"tickLabelFormat": "%s"}},
     "resolvePlotIR: unsupported tick label format '%s' at 'figure.legends[0].colorBar.tickLabelFormat'"),
    ({"kind": "strip"}, "resolvePlotIR: unsupported legend kind 'strip' at 'figure.legends[0].kind'"),
])
def test_color_bar_errors(make_plot, legend, message):
    t = template()
    t["figure"]["legends"] = [{"visible": True, **legend}]
    plot = make_plot(t).with_data("d.x", XS).with_data("d.y", YS)
    with pytest.raises(RuntimeError) as raised:
        plot.get_commands()
    assert str(raised.value) == message


@pytest.mark.parametrize("mapping,fills", [
    # No scheme: the two-colour blend as before.
    ({"minValue": "#000000", "maxValue": "#ffffff"}, [(0, 0, 0, 255), (128, 128, 128, 255), (255, 255, 255, 255)]),
    ({"scheme": "greys"}, [WHITE, (149, 149, 149, 255), BLACK]),
    ({"scheme": "greys", "reverse": True}, [BLACK, (149, 149, 149, 255), WHITE]),
    # 0.05 and 0.1 of the way: ramp entries 12 and 25, between the first two greys anchors
    # (#ffffff at 0, #f0f0f0 at 1/8).
    ({"scheme": "greys", "domain": [0, 10]}, [WHITE, (249, 249, 249, 255), (243, 243, 243, 255)]),
    ({"scheme": "greys", "scale": "log"}, [WHITE, (149, 149, 149, 255), BLACK]),
])
def test_scatter_gradient_scheme(make_plot, mapping, fills):
    t = {"figure": {"width": 200, "height": 200}, "datasets": [{"name": "d", "schema": {"x": "number", "c": "number"}}],
         "panels": [{"layers": [{"type": "scatter", "dataset": "d",
                                  "mapping": {"x": {"field": "x"}, "y": {"field": "x"}, "color": {
                                      "field": "c", "colorMapping-scatter": {"type": "contiguous", **mapping}}}}]}]}
    plot = make_plot(t).with_data("d.x", [1.0, 2.0, 3.0]).with_data("d.c", [1.0, 10.0, 100.0] if "scale" in mapping
                                                                         else [0.0, 0.5, 1.0])
    markers = [c for c in plot.get_commands()["commands"] if c["type"] == "markers"]
    assert [tuple(f) for f in markers[0]["fills"]] == fills
