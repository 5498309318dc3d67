"""Line, area, rule and text layers end to end: from NumPy and pandas columns to commands,
PNG and SVG, and legends that picture them."""
import json

import numpy as np
import pandas as pd
import pytest

import _tarquell
from test_svg import assert_agrees

NO_PADDING = {"left": 0, "right": 0, "top": 0, "bottom": 0}


def figure(layers, legends=(), width=200, height=160):
    """One panel filling the figure, axes hidden, x and y from 0 to 100."""
    hidden = {"visible": False}
    panel = {"padding": NO_PADDING, "background": "#ffffff", "borderWidth": 0,
             "xAxis": {"min": 0, "max": 100, **hidden}, "yAxis": {"min": 0, "max": 100, **hidden},
             "layers": list(layers)}
    return {"version": "2.0",
            "figure": {"width": width, "height": height, "padding": NO_PADDING, "title": {"visible": False},
                       "legends": list(legends)},
            "datasets": [{"name": "d", "schema": {"x": "number", "y": "number", "lo": "number", "s": "string",
                                                  "t": "string"}}],
            "panels": [panel]}


def mapping(**fields):
    return {k: {"field": v} for k, v in fields.items()}


LINE = {"type": "line", "dataset": "d", "mapping": mapping(x="x", y="y"),
        "style": {"strokeWidth": 3, "strokeColor": "#aa3355", "markerSize": 7}}
AREA = {"type": "area", "dataset": "d", "mapping": mapping(x="x", y="y", y2="lo"),
        "style": {"fillColor": "#3366cc", "fillOpacity": 0.5, "strokeWidth": 2}}
STACKED = {"type": "area", "dataset": "d", "mapping": {**mapping(x="x", y="y"), "series": {"field": "s"}},
           "config": {"stack": "stacked"}}
RULE = {"type": "rule", "mapping": {"x": {"values": [30]}, "y": {"values": [20, 80]},
                                    "y2": {"values": [40, 90]}},
        "style": {"dash": [6, 3], "strokeWidth": 2, "fillColor": "#33aa6655"}}
TEXT = {"type": "text", "dataset": "d", "mapping": mapping(x="x", y="y", text="t"),
        "style": {"fontSize": 12, "color": "#222222"}}

X = [5.0, 20.0, 35.0, 50.0, 65.0, 80.0, 95.0]
Y = [10.0, 60.0, np.nan, 30.0, 70.0, 55.0, 90.0]
LO = [2.0, 5.0, 5.0, 10.0, 20.0, 15.0, 30.0]
S = ["a", "b", "a", "b", "a", "b", "a"]
T = ["low", "peak", "gap", "dip", "up", "mid", "top"]

SOURCES = {
    "numpy": lambda values: np.asarray(values, dtype=object if isinstance(values[0], str) else np.float64),
    "pandas": lambda values: pd.Series(values),
}


def attach(plot, source):
    to = SOURCES[source]
    for name, values in {"x": X, "y": Y, "lo": LO, "s": S, "t": T}.items():
        plot.with_data(f"d.{name}", to(values) if name not in ("s", "t") else list(values) if source == "numpy"
                       else pd.Series(values))
    return plot


def inside_data_clip(commands):
    """The commands between the data clip's push and its pop."""
    depth, out = 0, []
    for c in commands:
        if c["type"] == "push_clip_rect":
            depth += 1
        elif c["type"] == "pop_clip_rect":
            depth -= 1
        elif depth == 2:
            out.append(c["type"])
    return out


@pytest.mark.parametrize("source", SOURCES)
@pytest.mark.parametrize("layer, kinds", [
    (LINE, ["polyline", "polyline", "markers"]),   # the gap at row 2 splits the line
    (AREA, ["fill_path", "polyline", "polyline"]),
    (STACKED, ["fill_path", "fill_path"]),
    # Spans first, then the vertical rule in 18 dashes of 6 over 160 pixels.
    (RULE, ["rect", "rect"] + ["polyline"] * 18),
    (TEXT, ["text"] * 6),
], ids=["line", "area", "stacked", "rule", "text"])
def test_layers_draw_their_commands(make_plot, source, layer, kinds):
    plot = attach(make_plot(figure([layer])), source)
    assert inside_data_clip(plot.get_commands()["commands"]) == kinds


def test_fill_path_export(make_plot):
    plot = attach(make_plot(figure([{**AREA, "style": {"fillColor": "#102030", "fillOpacity": 1}}])), "numpy")
    path = next(c for c in plot.get_commands()["commands"] if c["type"] == "fill_path")
    assert sorted(path) == ["fill", "fill_rule", "rings", "type"]
    assert path["fill"] == (0x10, 0x20, 0x30, 255)
    assert path["fill_rule"] == "nonzero"
    # Rows 0-1 and 3-6 are the two runs around the gap: each ring is its top edge, then its
    # foot backwards.
    first, second = path["rings"]
    assert first == [pytest.approx(p) for p in [(10.0, 144.0), (40.0, 64.0), (40.0, 152.0), (10.0, 156.8)]]
    assert len(second) == 8 and all(type(p) is tuple and len(p) == 2 for p in second)


@pytest.mark.parametrize("layer", [LINE, AREA, STACKED, RULE, TEXT], ids=["line", "area", "stacked", "rule", "text"])
def test_svg_draws_like_the_smooth_png(make_plot, tmp_path, layer):
    assert_agrees(attach(make_plot(figure([layer])), "numpy"), tmp_path)


def test_scale_doubles_filled_paths(make_plot):
    plot = attach(make_plot(figure([AREA])), "numpy")
    one = np.frombuffer(plot.to_png(), dtype=np.uint8)
    assert len(plot.to_png(scale=2)) > len(one) > 0


def legend(*elements):
    return {"visible": True, "box": {"x": 10, "y": 10}, "legendElements": list(elements)}


def element(shape, color, **more):
    return {"iconShape": shape, "iconColor": color, "iconSize": 14, "label": {"visible": False}, **more}


def test_legend_line_and_swatch_icons(make_plot, tmp_path):
    icons = legend(element("line", "#aa3355", iconLineWidth=3, iconDash=[4, 2], iconBox={"width": 24}),
                   element("swatch", "#3366cc80", iconStrokeColor="#000000", iconStrokeWidth=1),
                   element("circle", "#33aa66"))
    plot = attach(make_plot(figure([LINE], legends=[icons])), "numpy")
    commands = plot.get_commands()["commands"]
    frame = max(i for i, c in enumerate(commands) if c["type"] == "rect" and c["rect"][:2] == (10.0, 10.0))
    after = commands[frame + 1:]
    assert [c["type"] for c in after] == ["rect"] + ["polyline"] * 4 + ["markers"]
    swatch = after[0]
    assert swatch["fill"] == (0x33, 0x66, 0xcc, 0x80) and swatch["stroke_width"] == 1.0
    dashes = [c["points"] for c in after[1:5]]
    assert dashes[0] == [(18.0, 25.0), (22.0, 25.0)] and dashes[-1] == [(36.0, 25.0), (40.0, 25.0)]
    assert {c["width"] for c in after[1:5]} == {3.0}
    assert_agrees(plot, tmp_path)


def test_complete_json_shows_each_type_s_keys():
    line = json.loads(_tarquell.get_complete_json('{"panels":[{"layers":[{"type":"line"}]}]}'))
    layer = line["panels"][0]["layers"][0]
    assert layer["style"] == {"strokeColor": "#3366cc", "strokeWidth": 2.0, "dash": [], "interpolate": "linear",
                              "markerShape": "circle", "markerSize": 0.0}
    assert layer["config"] == {"sort": "none", "domainPadding": 0.05}
    assert sorted(layer["mapping"]) == ["series", "x", "y"]
    rule = json.loads(_tarquell.get_complete_json('{"panels":[{"layers":[{"type":"rule"}]}]}'))
    assert rule["panels"][0]["layers"][0]["mapping"]["x2"] == {"field": "", "values": []}


@pytest.mark.parametrize("layer, message", [
    ({**TEXT, "mapping": mapping(x="x", y="y", text="nope")},
     "buildBoundIR: field 'nope' at 'panels[0].layers[0].mapping.text.field' is not declared in dataset schema 'd'"),
    ({**LINE, "style": {"dash": [1] * 2000}},
     "resolvePlotIR: dash pattern has more than 1024 entries at 'panels[0].layers[0].style.dash'"),
    ({**LINE, "style": {"strokeWidth": -1}},
     "resolvePlotIR: stroke width must be a number from 0 to 10000 at 'panels[0].layers[0].style.strokeWidth'"),
])
def test_bad_layers_fail_at_their_key(make_plot, layer, message):
    plot = attach(make_plot(figure([layer])), "numpy")
    with pytest.raises(RuntimeError) as e:
        plot.get_commands()
    assert str(e.value) == message


def test_empty_layers_and_one_point_draw_nothing(make_plot):
    for x, y in [([], []), ([50.0], [50.0]), ([np.nan] * 3, [1.0, 2.0, 3.0])]:
        plot = make_plot(figure([{**LINE, "style": {"markerSize": 0}}, {**AREA, "mapping": mapping(x="x", y="y")}]))
        plot.with_data("d.x", np.asarray(x, dtype=np.float64)).with_data("d.y", np.asarray(y, dtype=np.float64))
        commands = plot.get_commands()["commands"]
        assert not [c for c in commands if c["type"] in ("fill_path", "markers")]


def test_many_series_are_refused(make_plot):
    n = 100_001
    plot = make_plot(figure([{**LINE, "mapping": {**mapping(x="x", y="y"), "series": {"field": "x"}}}]))
    values = np.arange(n, dtype=np.float64)
    plot.with_data("d.x", values).with_data("d.y", values)
    with pytest.raises(RuntimeError) as e:
        plot.get_commands()
    assert str(e.value) == "resolvePlotIR: more than 100000 series at 'panels[0].layers[0].mapping.series.field'"


# Doubles are read in place, other element types converted: NaN and infinite values are gaps
# either way, in data order and sorted by x.
@pytest.mark.parametrize("sort", ["none", "x"])
@pytest.mark.parametrize("y, x", [
    (np.array(Y), np.array(X)),
    (np.array([10.0, 60.0, np.inf, 30.0, 70.0, 55.0, 90.0]), np.array(X)),
    (np.array([10.0, 60.0, -np.inf, 30.0, 70.0, 55.0, 90.0], dtype=np.float32), np.array(X, dtype=np.float32)),
    (np.array(Y), np.array([5, 20, 35, 50, 65, 80, 95], dtype=np.int64)),
], ids=["nan", "inf", "float32", "int x"])
def test_line_gaps_from_every_element_type(make_plot, y, x, sort):
    layer = {**LINE, "config": {"sort": sort}}
    reference = make_plot(figure([layer])).with_data("d.x", np.array(X)).with_data("d.y", np.array(Y))
    plot = make_plot(figure([layer])).with_data("d.x", x).with_data("d.y", y)
    assert plot.get_commands() == reference.get_commands()
    lines = [c for c in plot.get_commands()["commands"] if c["type"] == "polyline"]
    assert [len(c["points"]) for c in lines] == [2, 4]
