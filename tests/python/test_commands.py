"""Plot.get_commands end to end: the exported dicts, the pipeline behind them and its errors."""
import numpy as np
import pytest

RECT_KEYS = ["type", "rect", "fill", "stroke", "stroke_width"]
POLYLINE_KEYS = ["type", "points", "color", "width", "cap", "join"]
TEXT_KEYS = ["type", "box", "text", "color", "font_family", "font_size", "font_weight", "font_style",
             "h_align", "v_align", "clip_to_box"]
MARKERS_KEYS = ["type", "shape", "positions", "fills", "stroke", "sizes", "stroke_width"]
KEYS = {
    "rect": RECT_KEYS,
    "polyline": POLYLINE_KEYS,
    "text": TEXT_KEYS,
    "markers": MARKERS_KEYS,
    "push_clip_rect": ["type", "rect"],
    "pop_clip_rect": ["type"],
}
ENUMS = {
    "cap": {"butt", "square", "round"},
    "join": {"miter", "bevel", "round"},
    "font_style": {"normal", "italic", "oblique"},
    "h_align": {"left", "center", "right"},
    "v_align": {"top", "middle", "bottom"},
    "shape": {"circle", "square", "diamond", "triangle"},
}

NO_FONT = {
    "get_commands": "get_commands() requires a default font in Python; call set_default_font(path_to_ttf) first",
    "write_png": "write_png() requires a default font in Python; call set_default_font(path_to_ttf) first",
}


def is_color(v):
    return type(v) is tuple and len(v) == 4 and all(type(c) is int and 0 <= c <= 255 for c in v)


def is_floats(v, n):
    return type(v) is tuple and len(v) == n and all(type(c) is float for c in v)


def assert_well_formed(result):
    """Every dict has its documented keys in order and values of the documented Python types;
    clips are well nested, at most two deep."""
    assert list(result) == ["width", "height", "background", "commands"]
    assert type(result["width"]) is int and type(result["height"]) is int
    assert is_color(result["background"])
    assert type(result["commands"]) is list
    depth = 0
    for c in result["commands"]:
        kind = c["type"]
        assert list(c) == KEYS[kind], kind
        for key, value in c.items():
            if key in ("rect", "box"):
                assert is_floats(value, 4)
            elif key in ("fill", "stroke", "color"):
                assert is_color(value)
            elif key in ("points", "positions"):
                assert type(value) is list and all(is_floats(p, 2) for p in value)
            elif key == "fills":
                assert type(value) is list and all(is_color(f) for f in value)
            elif key == "sizes":
                assert type(value) is list and all(type(s) is float for s in value)
            elif key in ("stroke_width", "width", "font_size"):
                assert type(value) is float
            elif key in ENUMS:
                assert value in ENUMS[key]
            elif key in ("text", "font_family"):
                assert type(value) is str
        if kind == "text":
            assert type(c["font_weight"]) is int and type(c["clip_to_box"]) is bool
        depth += {"push_clip_rect": 1, "pop_clip_rect": -1}.get(kind, 0)
        assert 0 <= depth <= 2
    assert depth == 0


def data_rect(commands):
    """(x, y, width, height) of the data rectangle of a single panel whose primary axes are the
    only visible ones: read off the two axis lines that follow the ten grid lines."""
    (x0, bottom), (x1, _) = commands[12]["points"]
    _, (_, top) = commands[13]["points"]
    return x0, top, x1 - x0, bottom - top


def px(value, d0, d1, origin, length, flip=False):
    f = (value - d0) / (d1 - d0)
    return origin + length * (1 - f if flip else f)


# --- the default figure --------------------------------------------------------------------------

def test_empty_template_gives_the_forty_default_commands(make_plot):
    result = make_plot({}).get_commands()
    assert_well_formed(result)
    assert (result["width"], result["height"], result["background"]) == (1200, 800, (255, 255, 255, 255))
    cmds = result["commands"]
    types = [c["type"] for c in cmds]
    assert types == (["push_clip_rect", "rect"] + ["polyline"] * 22 + ["text"] * 12
                     + ["push_clip_rect", "pop_clip_rect", "pop_clip_rect", "text"])

    cell = (24.0, 64.0, 1152.0, 712.0)  # content (24, 24, 1152, 752) below a 40-pixel title
    assert cmds[0]["rect"] == cell
    assert cmds[1] == {"type": "rect", "rect": cell, "fill": (248, 248, 248, 255),
                       "stroke": (204, 204, 204, 255), "stroke_width": 1.0}
    for c in cmds[2:12]:
        assert (c["color"], c["width"], c["cap"], c["join"]) == ((224, 224, 224, 255), 1.0, "butt", "bevel")
    for c in cmds[12:24]:
        assert (c["color"], c["width"], c["cap"], c["join"]) == ((102, 102, 102, 255), 1.0, "butt", "bevel")

    x, y, w, h = data_rect(cmds)
    # Ticks and grid lines are inset by half the tick width at both ends.
    assert [c["points"][0][0] for c in cmds[2:7]] == pytest.approx([x + 0.5 + i * (w - 1) / 4 for i in range(5)])
    assert cmds[14]["points"] == [(cmds[14]["points"][0][0], y + h), (cmds[14]["points"][0][0], y + h + 6)]
    assert cmds[36]["rect"] == pytest.approx((x + 0.5, y, w - 0.5, h - 0.5))

    labels = cmds[24:34]
    assert [c["text"] for c in labels] == ["0", "0.25", "0.5", "0.75", "1"] * 2
    for c in labels:
        assert (c["color"], c["font_family"], c["font_size"], c["font_weight"], c["font_style"],
                c["h_align"], c["v_align"], c["clip_to_box"]) == (
            (51, 51, 51, 255), "Default", 12.0, 400, "normal", "left", "top", True)

    x_title, y_title, fig_title = cmds[34], cmds[35], cmds[39]
    assert (x_title["text"], x_title["color"], x_title["font_size"], x_title["font_weight"],
            x_title["h_align"], x_title["v_align"]) == ("X", (34, 34, 34, 255), 14.0, 400, "left", "top")
    assert (y_title["text"], y_title["font_weight"], y_title["h_align"], y_title["v_align"]) == (
        "Y", 500, "center", "middle")
    # The title bands sit at the outer edges of the panel content (cell minus padding 12).
    assert x_title["box"][1] + x_title["box"][3] == 764.0
    assert y_title["box"][0] == 36.0
    assert (fig_title["text"], fig_title["color"], fig_title["font_size"], fig_title["font_weight"]) == (
        "Untitled Plot", (17, 17, 17, 255), 24.0, 700)
    fx, fy, fw, fh = fig_title["box"]
    assert (fy, fh) == (24.0, 40.0)
    assert fx == float(np.float32((np.float32(1152) - np.float32(fw)) * np.float32(0.5) + np.float32(24)))


def test_text_with_empty_and_non_ascii_content(make_plot):
    cmds = make_plot({"figure": {"title": {"text": "Größe – ✓"}},
                      "panels": [{"xAxis": {"title": {"text": ""}}}]}).get_commands()["commands"]
    x_title = cmds[34]
    assert list(x_title) == TEXT_KEYS and x_title["text"] == ""
    assert cmds[-1]["text"] == "Größe – ✓"


# --- encodings -----------------------------------------------------------------------------------

@pytest.mark.parametrize(
    "path, value, pick, expected",
    [
        ("panels[0].borderWidth", 0.1, lambda r: r["commands"][1]["stroke_width"], 0.10000000149011612),
        ("panels[0].xAxis.gridWidth", 0.1, lambda r: r["commands"][2]["width"], 0.10000000149011612),
        ("figure.title.fontSize", 24.3, lambda r: r["commands"][-1]["font_size"], 24.299999237060547),
        ("figure.background", "#11223344", lambda r: r["background"], (17, 34, 51, 68)),
        ("panels[0].background", "#112233", lambda r: r["commands"][1]["fill"], (17, 34, 51, 255)),
        ("panels[0].borderColor", "#AbCdEf80", lambda r: r["commands"][1]["stroke"], (171, 205, 239, 128)),
    ],
)
def test_exported_values(make_plot, path, value, pick, expected):
    result = make_plot({"panels": [{}]}).set(path, value).get_commands()
    assert pick(result) == expected
    if isinstance(expected, float):
        assert expected == float(np.float32(value))


@pytest.mark.parametrize(
    "style, expected",
    [
        ({}, ("normal", "left", "top")),
        ({"fontStyle": "Italic", "hAlign": "right", "vAlign": "bottom"}, ("italic", "right", "bottom")),
        ({"fontStyle": "OBLIQUE", "hAlign": " Middle ", "vAlign": "center"}, ("oblique", "center", "middle")),
        ({"hAlign": "CENTER", "vAlign": "Middle"}, ("normal", "center", "middle")),
    ],
)
def test_text_enumerations(make_plot, style, expected):
    title = make_plot({"figure": {"title": style}}).get_commands()["commands"][-1]
    assert (title["font_style"], title["h_align"], title["v_align"]) == expected


# --- scatter -------------------------------------------------------------------------------------

def scatter_template(layer_extra=None):
    """One scatter layer on d.x and d.y, with both axes fixed to (0, 10)."""
    layer = {"type": "scatter", "dataset": "d", "mapping": {"x": {"field": "x"}, "y": {"field": "y"}}}
    layer.update(layer_extra or {})
    panel = {"layers": [layer], "xAxis": {"min": 0, "max": 10}, "yAxis": {"min": 0, "max": 10}}
    return {"datasets": [{"name": "d", "schema": {"x": "number", "y": "number", "c": "string",
                                                  "s": "number", "k": "string"}}],
            "panels": [panel]}


def markers(result):
    return [c for c in result["commands"] if c["type"] == "markers"]


@pytest.mark.parametrize(
    "shape, expected",
    [("circle", "circle"), ("Square", "square"), (" diamond\t", "diamond"), ("TRIANGLE", "triangle")],
)
def test_marker_shape_names(make_plot, shape, expected):
    plot = make_plot(scatter_template({"style": {"markerShape": shape}}))
    [batch] = markers(plot.with_data("d.x", [1.0]).with_data("d.y", [2.0]).get_commands())
    assert batch["shape"] == expected


def test_scatter_with_colour_bins_size_contiguous_labels_and_mean_point(make_plot):
    plot = make_plot(scatter_template({
        "mapping": {
            "x": {"field": "x"}, "y": {"field": "y"},
            "color": {"field": "c", "colorMapping-scatter": {
                "type": "bins", "categories": ["a", "b"], "values": ["#ff0000", "#00ff00", "not a colour"]}},
            "size": {"field": "s", "sizeMapping-scatter": {"type": "Contiguous", "minValue": 2, "maxValue": 12}},
            "label": {"field": "k", "labelMapping-scatter": {"categories": ["p", "q"],
                                                             "values": ["square", "triangle"]}},
        },
        "stats": {"showMeanPoint": True},
    }))
    xs = [1.0, 2.0, 3.0, 4.0, 5.0, 6.0]
    plot.with_data("d.x", xs).with_data("d.y", [6, 5, 4, 3, 2, 1])
    plot.with_data("d.c", list("ababab")).with_data("d.s", [0, 10, 5, 2.5, 7.5, 10])
    plot.with_data("d.k", list("ppqqpp"))
    result = plot.get_commands()
    assert_well_formed(result)
    cmds = result["commands"]
    batches = markers(result)
    # One batch per (colour, label) key in order of first row, then the mean point, all inside the data clip.
    first = cmds.index(batches[0])
    assert cmds[first - 1]["type"] == "push_clip_rect" and cmds[first + 5]["type"] == "pop_clip_rect"
    red, green = (255, 0, 0, 255), (0, 255, 0, 255)
    assert [(b["shape"], b["fills"], b["sizes"], len(b["positions"])) for b in batches] == [
        ("square", [red], [2.0, 9.5], 2),
        ("square", [green], [12.0, 12.0], 2),
        ("triangle", [red], [7.0], 1),
        ("triangle", [green], [4.5], 1),
        ("diamond", [(255, 102, 51, 255)], [10.0], 1),
    ]
    for b in batches[:4]:
        assert (b["stroke"], b["stroke_width"]) == ((31, 63, 127, 255), 0.0)
    assert (batches[4]["stroke"], batches[4]["stroke_width"]) == ((170, 51, 17, 255), 1.0)

    x, y, w, h = data_rect(cmds)
    rows = [0, 4, 1, 5, 2, 3]
    positions = [p for b in batches[:4] for p in b["positions"]]
    assert positions == [pytest.approx((px(xs[r], 0, 10, x, w), px(6.0 - r, 0, 10, y, h, flip=True)))
                         for r in rows]
    assert batches[4]["positions"] == [pytest.approx((px(3.5, 0, 10, x, w), px(3.5, 0, 10, y, h, True)))]


@pytest.mark.parametrize(
    "opacity, fill, fill_alpha, stroke_alpha",
    [
        (0.5, "#336699ff", 128, 128),  # 127.5 rounds away from zero
        (0.5, "#33669901", 1, 128),
        (0.5, "#33669900", 0, 128),
        (1.0, "#33669980", 128, 255),
        (2.0, "#33669980", 128, 255),
        (-1.0, "#336699ff", 0, 0),
    ],
)
def test_layer_opacity_scales_alpha(make_plot, opacity, fill, fill_alpha, stroke_alpha):
    plot = make_plot(scatter_template({"opacity": opacity, "style": {"fillColor": fill}}))
    result = plot.with_data("d.x", [1.0]).with_data("d.y", [1.0]).get_commands()
    [batch] = markers(result)
    assert batch["fills"] == [(0x33, 0x66, 0x99, fill_alpha)]
    assert batch["stroke"] == (31, 63, 127, stroke_alpha)
    assert result["commands"][1]["fill"] == (248, 248, 248, 255)  # the panel keeps its colours


def test_layers_are_drawn_by_ascending_z_index(make_plot):
    layers = [{"type": "scatter", "dataset": "d", "zIndex": z, "style": {"fillColor": f"#00000{i}"},
               "mapping": {"x": {"field": "x"}, "y": {"field": "y"}}} for i, z in enumerate([1, -1, 1, 0])]
    template = {"datasets": [{"name": "d", "schema": {"x": "number", "y": "number"}}], "panels": [{"layers": layers}]}
    result = make_plot(template).with_data("d.x", [1.0]).with_data("d.y", [1.0]).get_commands()
    assert [b["fills"][0][2] for b in markers(result)] == [1, 3, 0, 2]


@pytest.mark.parametrize(
    "layer, panel, data",
    [
        ({}, {}, {}),  # declared field without a column
        ({}, {}, {"d.x": [], "d.y": []}),  # empty columns
        ({"visible": False, "dataset": "unknown"}, {}, {}),
        ({"dataset": "unknown"}, {"visible": False}, {}),
        ({"dataset": ""}, {}, {}),
    ],
)
def test_layers_that_draw_nothing(make_plot, layer, panel, data):
    template = scatter_template(layer)
    template["panels"][0].update(panel)
    plot = make_plot(template)
    for key, column in data.items():
        plot.with_data(key, column)
    assert markers(plot.get_commands()) == []


# --- histogram -----------------------------------------------------------------------------------

def histogram_template(layer_extra=None):
    layer = {"type": "histogram", "dataset": "h", "mapping": {"data": {"field": "v"}},
             "config": {"binCount": 4}, "stats": {"showMeanLine": True, "showMedianLine": True}}
    layer.update(layer_extra or {})
    return {"datasets": [{"name": "h", "schema": {"v": "number"}}], "panels": [{"layers": [layer]}]}


def test_histogram_bars_and_mean_and_median_lines(make_plot):
    result = make_plot(histogram_template()).with_data("h.v", [0, 0, 1, 4]).get_commands()
    assert_well_formed(result)
    cmds = result["commands"]
    # Counts 2, 1, 0, 1 over the edges 0..4: the empty bin has no bar. Axes: x (-0.2, 4.2), y (0, 2.1).
    assert [c["text"] for c in cmds[24:34]] == ["-0.2", "0.9", "2", "3.1", "4.2",
                                                "0", "0.525", "1.05", "1.575", "2.1"]
    bars, lines = cmds[37:40], cmds[40:42]
    assert [c["type"] for c in cmds[36:44]] == (["push_clip_rect"] + ["rect"] * 3 + ["polyline"] * 2
                                                + ["pop_clip_rect"] * 2)
    for bar in bars:
        assert (bar["fill"], bar["stroke"], bar["stroke_width"]) == ((136, 170, 255, 180), (51, 85, 170, 255), 1.0)
    x, y, w, h = data_rect(cmds)
    for bar, (left, count) in zip(bars, [(0, 2), (1, 1), (3, 1)]):
        bx = px(left, -0.2, 4.2, x, w)
        top = px(count, 0, 2.1, y, h, flip=True)
        assert bar["rect"] == pytest.approx((bx, top, px(left + 1, -0.2, 4.2, x, w) - bx, y + h - top))
    mean, median = lines
    assert (mean["color"], mean["width"], mean["cap"], mean["join"]) == ((255, 102, 51, 255), 2.0, "butt", "bevel")
    assert (median["color"], median["width"]) == ((51, 170, 102, 255), 2.0)
    for line, value in [(mean, 1.25), (median, 0.5)]:
        lx = px(value, -0.2, 4.2, x, w)
        assert line["points"] == [pytest.approx((lx, y + h)), pytest.approx((lx, y))]


@pytest.mark.parametrize("show_empty, bars", [(False, 3), (True, 4)])
def test_histogram_empty_bins(make_plot, show_empty, bars):
    plot = make_plot(histogram_template({"config": {"binCount": 4, "showEmptyBins": show_empty}}))
    cmds = plot.with_data("h.v", [0, 0, 1, 4]).get_commands()["commands"]
    assert sum(c["type"] == "rect" for c in cmds) == 1 + bars


def test_histogram_opacity_applies_to_bars_and_lines(make_plot):
    plot = make_plot(histogram_template({"opacity": 0.5}))
    cmds = plot.with_data("h.v", [0, 0, 1, 4]).get_commands()["commands"]
    assert [(c["fill"][3], c["stroke"][3]) for c in cmds[37:40]] == [(90, 128)] * 3
    assert [c["color"][3] for c in cmds[40:42]] == [128, 128]


def test_histogram_on_the_y_axis_grows_horizontally(make_plot):
    plot = make_plot(histogram_template({"mapping": {"data": {"field": "v", "axis": " Y"}},
                                         "config": {"binCount": 2},
                                         "stats": {"showMeanLine": True}}))
    cmds = plot.with_data("h.v", [0, 0, 1]).get_commands()["commands"]
    x, y, w, h = data_rect(cmds)
    # y shows the data (-0.05, 1.05); x the counts (0, 2.1).
    bars, [mean] = cmds[37:39], cmds[39:40]
    for bar, (low, count) in zip(bars, [(0.0, 2), (0.5, 1)]):
        top = px(low + 0.5, -0.05, 1.05, y, h, flip=True)
        assert bar["rect"] == pytest.approx(
            (x, top, px(count, 0, 2.1, x, w) - x, px(low, -0.05, 1.05, y, h, flip=True) - top))
    my = px(1 / 3, -0.05, 1.05, y, h, flip=True)
    assert mean["points"] == [pytest.approx((x, my)), pytest.approx((x + w, my))]


# --- panels and axes -----------------------------------------------------------------------------

@pytest.mark.parametrize(
    "layout, panels, cells",
    [
        # Panel area (24, 64, 1152, 712), gap 16: cells of 568 by 348, filled row by row.
        ({"rows": 2, "cols": 2}, [{}, {}, {}],
         [(24, 64, 568, 348), (608, 64, 568, 348), (24, 428, 568, 348)]),
        ({"cols": 3}, [{}, {}, {}],
         [(24 + i * (16 + 1120 / 3), 64, 1120 / 3, 712) for i in range(3)]),
        ({}, [{}, {}, {}], [(24, 64, 1152, 712)]),  # panels beyond the grid are ignored
        ({"cols": 2}, [{"visible": False}, {}], [(608, 64, 568, 712)]),  # a hidden panel keeps its cell empty
    ],
)
def test_panel_grid(make_plot, layout, panels, cells):
    result = make_plot({"layout": layout, "panels": panels}).get_commands()
    assert_well_formed(result)
    cmds = result["commands"]
    assert len(cmds) == 39 * len(cells) + 1 and cmds[-1]["text"] == "Untitled Plot"
    # Each panel is a contiguous run that opens with its cell clip and its frame and closes both clips.
    for i, cell in enumerate(cells):
        run = cmds[39 * i:39 * (i + 1)]
        assert [c["type"] for c in run[:2] + run[-2:]] == ["push_clip_rect", "rect", "pop_clip_rect", "pop_clip_rect"]
        assert run[0]["rect"] == pytest.approx(cell) and run[1]["rect"] == run[0]["rect"]


@pytest.mark.parametrize(
    "panel, data, labels",
    [
        ({}, None, ["0", "0.25", "0.5", "0.75", "1"] * 2),
        ({"xAxis": {"max": 10}}, None, ["9", "9.25", "9.5", "9.75", "10"] + ["0", "0.25", "0.5", "0.75", "1"]),
        ({"xAxis": {"min": 0, "max": 1e6}, "yAxis": {"min": -1, "max": 1, "tickCount": 3}}, None,
         ["0", "250000", "500000", "750000", "1e+06", "-1", "0", "1"]),
        ({"xAxis": {"min": 0, "max": 10, "invert": True}, "yAxis": {"tickCount": 1, "min": 2, "max": 4}}, None,
         ["10", "7.5", "5", "2.5", "0", "3"]),
        ({"xAxis": {"min": 3, "max": 3, "tickLabelFormat": "AUTO "}, "yAxis": {"tickCount": 0}}, None, ["3"] * 5),
        # Data domains are padded by 5 % of the span; a zero span counts as max(1, |value|).
        ({}, {"d.x": [2.0, 7.0, 12.0], "d.y": [5.0, 5.0, 5.0]},
         ["1.5", "4.25", "7", "9.75", "12.5", "4.75", "4.875", "5", "5.125", "5.25"]),
        ({}, {"d.x": [0.0], "d.y": [0.0]}, ["-0.05", "-0.025", "0", "0.025", "0.05"] * 2),
        # 40 rows in one bin: count axis (0, 42).
        ({"layers": [{"type": "histogram", "dataset": "d", "mapping": {"data": {"field": "x"}}}]},
         {"d.x": [1.0] * 40}, ["0.95", "0.975", "1", "1.025", "1.05", "0", "10.5", "21", "31.5", "42"]),
    ],
)
def test_tick_labels_follow_the_axis_domains(make_plot, panel, data, labels):
    layers = [{"type": "scatter", "dataset": "d", "mapping": {"x": {"field": "x"}, "y": {"field": "y"}}}]
    template = {"datasets": [{"name": "d", "schema": {"x": "number", "y": "number"}}],
                "panels": [dict({"layers": layers}, **panel)]}
    plot = make_plot(template)
    for key, column in (data or {}).items():
        plot.with_data(key, column)
    texts = [c["text"] for c in plot.get_commands()["commands"] if c["type"] == "text"]
    assert texts == labels + ["X", "Y", "Untitled Plot"]


@pytest.mark.parametrize(
    "x_axis, polylines, texts",
    [
        ({}, 22, 13),
        ({"showMinorTicks": True, "minorTickCount": 1}, 26, 13),
        ({"showMinorTicks": True, "minorTickCount": 1, "tickLineVisible": False}, 17, 13),
        ({"grid": False}, 17, 13),
        ({"axisLineVisible": False}, 21, 13),
        ({"tickLabel": {"visible": False}}, 22, 8),
        ({"title": {"visible": False}, "tickCount": 2}, 16, 9),
        ({"visible": False, "gridColor": "not checked"}, 11, 7),
    ],
)
def test_axis_decorations(make_plot, x_axis, polylines, texts):
    cmds = make_plot({"panels": [{"xAxis": x_axis}]}).get_commands()["commands"]
    assert sum(c["type"] == "polyline" for c in cmds) == polylines
    assert sum(c["type"] == "text" for c in cmds) == texts
    if x_axis.get("showMinorTicks") and polylines == 26:
        minor = cmds[19:23]
        assert [c["points"][1][1] - c["points"][0][1] for c in minor] == [3.0] * 4  # half the tick length
        major = [c["points"][0][0] for c in cmds[14:19]]
        assert [c["points"][0][0] for c in minor] == pytest.approx([(a + b) / 2 for a, b in zip(major, major[1:])])


def test_panel_title_is_drawn_after_the_layers_inside_the_cell(make_plot):
    cmds = make_plot({"panels": [{"title": {"visible": True, "text": "Panel"}}]}).get_commands()["commands"]
    assert [c["type"] for c in cmds[-5:]] == ["push_clip_rect", "pop_clip_rect", "text", "pop_clip_rect", "text"]
    x, y, w, h = cmds[-3]["box"]
    # Centred in the panel content (36, 76, 1128, 688); its height is reserved above the axis area.
    assert (cmds[-3]["text"], y, h) == ("Panel", 76.0, 24.0)
    assert x == pytest.approx((1128 - w) / 2 + 36)
    assert cmds[-5]["rect"][1] >= 100.0


def test_non_overlay_legend(make_plot):
    legend = {"visible": True, "overlay": False, "legendElements": [
        {"label": {"text": "a"}, "iconColor": "#ff0000", "iconShape": "Circle"},
        {"label": {"visible": False}},
        {"label": {"text": "c"}, "iconSize": 10},
    ]}
    result = make_plot({"figure": {"legends": [legend]}}).get_commands()
    assert_well_formed(result)
    cmds = result["commands"]
    frame, icons, labels = cmds[39], cmds[40:43], cmds[43:45]
    assert [c["type"] for c in cmds[39:]] == ["rect"] + ["markers"] * 3 + ["text"] * 3
    lx, ly, lw, lh = frame["rect"]
    # The legend column takes its width off the right of the panel area.
    assert cmds[0]["rect"] == (24.0, 64.0, 1152.0 - lw, 712.0)
    assert (lx + lw, ly) == (1176.0, 64.0)
    assert lh == 8 + 40 + 12 + 24 + 12 + 40 + 8
    assert (frame["fill"], frame["stroke"], frame["stroke_width"]) == ((255, 255, 255, 255), (204, 204, 204, 255), 0.0)
    assert [(c["shape"], c["fills"], c["stroke"], c["sizes"], c["stroke_width"]) for c in icons] == [
        ("circle", [(255, 0, 0, 255)], (255, 0, 0, 255), [24.0], 0.0),
        ("square", [(13, 55, 240, 255)], (13, 55, 240, 255), [24.0], 0.0),
        ("square", [(13, 55, 240, 255)], (13, 55, 240, 255), [10.0], 0.0),
    ]
    assert [c["positions"] for c in icons] == [[(lx + 20, 92.0)], [(lx + 20, 136.0)], [(lx + 13, 180.0)]]
    assert [(c["text"], c["box"][:2]) for c in labels] == [("a", (lx + 44, 72.0)), ("c", (lx + 30, 160.0))]


@pytest.mark.parametrize(
    "placements, tops",
    [(["top", "bottom"], [64.0, 720.0]), (["top", "top"], [64.0, 120.0]), (["middle"], [392.0])],
)
def test_overlay_legends_stack_in_the_panel_area(make_plot, placements, tops):
    legends = [{"visible": True, "placement": p, "legendElements": [{"label": {"text": "a"}}]} for p in placements]
    cmds = make_plot({"figure": {"legends": legends}}).get_commands()["commands"]
    assert cmds[0]["rect"] == (24.0, 64.0, 1152.0, 712.0)
    frames = [c["rect"] for c in cmds[39:] if c["type"] == "rect"]
    assert [f[1] for f in frames] == tops and all(f[0] + f[2] == 1176.0 and f[3] == 56.0 for f in frames)


def test_layer_on_the_secondary_x_axis(make_plot):
    plot = make_plot({
        "datasets": [{"name": "d", "schema": {"x": "number", "y": "number"}}],
        "panels": [{"xSecondary": {"visible": True, "title": {"text": "Top"}},
                    "layers": [{"type": "scatter", "dataset": "d", "axisData": {"x": " Secondary "},
                                "config": {"domainPadding": 0},
                                "mapping": {"x": {"field": "x"}, "y": {"field": "y"}}}]}],
    })
    result = plot.with_data("d.x", [0.0, 100.0]).with_data("d.y", [0.0, 1.0]).get_commands()
    assert_well_formed(result)
    cmds = result["commands"]
    texts = [c["text"] for c in cmds if c["type"] == "text"]
    # xAxis keeps the unused domain (0, 1); xSecondary shows the layer's x data; then the titles.
    assert texts == ["0", "0.25", "0.5", "0.75", "1"] * 2 + ["0", "25", "50", "75", "100"] + [
        "X", "Y", "Top", "Untitled Plot"]
    x_line, y_line, top_line = cmds[17]["points"], cmds[18]["points"], cmds[19]["points"]
    (left, bottom), (right, _) = x_line
    top = y_line[1][1]
    assert top_line == [(left, top), (right, top)]
    # Secondary ticks point up, away from the data.
    assert [c["points"][1][1] for c in cmds[30:35]] == [top - 6] * 5
    clip = cmds[53]
    assert clip["rect"] == pytest.approx((left + 0.5, top + 0.5, right - left - 0.5, bottom - top - 1.0))
    [batch] = markers(result)
    assert batch["positions"] == [(left, bottom), (right, top)]


# --- calls and state -----------------------------------------------------------------------------

def test_repeated_calls_are_equal_and_independent(make_plot):
    def loaded():
        return make_plot(scatter_template()).with_data("d.x", [1.0, 2.0]).with_data("d.y", [3.0, 4.0])

    plot = loaded()
    first = plot.getCommands()
    second = plot.get_commands()
    assert first == second
    assert first is not second and first["commands"] is not second["commands"]
    assert all(a is not b for a, b in zip(first["commands"], second["commands"]))
    first["commands"].clear()
    markers(second)[0]["positions"].append((0.0, 0.0))
    second["width"] = 1
    assert plot.get_commands() == loaded().get_commands()


@pytest.mark.parametrize(
    "make_array, follows_changes",
    [
        (lambda: np.array([1.0, 2.0]), True),  # attached without a copy
        (lambda: np.array([1, 2], dtype=np.int32), False),
        (lambda: np.array([1.0, 2.0], dtype=np.float32), False),
        (lambda: np.array([1.0, 9.0, 2.0, 9.0])[::2], False),
    ],
    ids=["float64", "int32", "float32", "strided"],
)
def test_arrays_changed_in_place_after_with_data(make_plot, make_array, follows_changes):
    def positions(x):
        plot = make_plot(scatter_template()).with_data("d.x", x).with_data("d.y", [5.0, 5.0])
        return plot, markers(plot.get_commands())[0]["positions"]

    array = make_array()
    plot, before = positions(array)
    array *= 2
    after = markers(plot.get_commands())[0]["positions"]
    assert before == positions([1.0, 2.0])[1]
    assert after == (positions([2.0, 4.0])[1] if follows_changes else before)


def test_second_with_data_for_a_key_replaces_the_first(make_plot):
    plot = make_plot(scatter_template()).with_data("d.x", [1.0, 2.0]).with_data("d.y", [1.0, 1.0, 1.0])
    plot.with_data("d.x", np.array([3.0, 4.0, 5.0]))
    expected = make_plot(scatter_template()).with_data("d.x", [3.0, 4.0, 5.0]).with_data("d.y", [1.0] * 3)
    assert markers(plot.get_commands()) == markers(expected.get_commands())


@pytest.mark.parametrize(
    "value, width, error",
    [
        (640, 640, None),
        (640.0, None, "compileTemplateToSpec: 'figure.width' must be an integer"),
    ],
)
def test_set_figure_width_int_or_float(make_plot, value, width, error):
    plot = make_plot({}).set("figure.width", value)
    if error is None:
        assert plot.get_commands()["width"] == width
    else:
        with pytest.raises(RuntimeError) as e:
            plot.get_commands()
        assert str(e.value) == error


# --- fonts ---------------------------------------------------------------------------------------

def call(plot, method, tmp_path):
    return plot.get_commands() if method == "get_commands" else plot.write_png(str(tmp_path / "out.png"))


@pytest.mark.parametrize("method", ["get_commands", "write_png"])
def test_missing_default_font(make_plot, font_path, tmp_path, method):
    plot = make_plot({"fonts": [{"family": "Default", "weight": 400, "style": "normal", "path": font_path}]},
                     font=None)
    with pytest.raises(ValueError) as e:
        call(plot, method, tmp_path)
    assert str(e.value) == NO_FONT[method]
    assert not (tmp_path / "out.png").exists()


@pytest.mark.parametrize("method", ["get_commands", "write_png"])
def test_failed_set_default_font_drops_the_earlier_font(make_plot, tmp_path, method):
    plot = make_plot({})
    missing = str(tmp_path / "missing.ttf")
    with pytest.raises(RuntimeError) as e:
        plot.set_default_font(missing)
    assert str(e.value) == f"StbTextEngine::registerFont: unable to open font file '{missing}'"
    with pytest.raises(ValueError) as e:
        call(plot, method, tmp_path)
    assert str(e.value) == NO_FONT[method]
    assert not (tmp_path / "out.png").exists()


def test_engine_without_default_font(make_plot, font_path):
    plot = make_plot({}, font="")
    with pytest.raises(RuntimeError) as e:
        plot.get_commands()
    assert str(e.value) == ("StbTextEngine: no registered font for family 'Default', weight 700, style 'normal', "
                            "and no registered 'Default' fallback")
    # Template fonts are registered into the engine at each call and stay there...
    plot.set_json_raw("fonts", f'[{{"family": "default", "weight": 400, "style": "normal", "path": "{font_path}"}}]')
    assert len(plot.get_commands()["commands"]) == 40
    plot.set_json_raw("fonts", "[]")
    assert len(plot.get_commands()["commands"]) == 40
    # ...until set_default_font replaces the engine.
    plot.setDefaultFont("")
    with pytest.raises(RuntimeError):
        plot.get_commands()


@pytest.mark.parametrize(
    "fonts, error, message",
    [
        ({}, RuntimeError, "registerFonts: 'fonts' must be an array"),
        ([{"family": "A"}], RuntimeError, "registerFonts: 'fonts[0].style' is required"),
        ([{"family": "A", "style": "normal", "path": "x", "weight": 400.0}], RuntimeError,
         "registerFonts: 'fonts[0].weight' must be a non-negative integer"),
        ([{"family": "A", "style": "bold", "path": "x", "weight": 400}], ValueError,
         "parseFontStyle: unsupported font style 'bold'"),
        ([{"family": "A", "style": "normal", "path": "/nonexistent/a.ttf", "weight": 400}], RuntimeError,
         "StbTextEngine::registerFont: unable to open font file '/nonexistent/a.ttf'"),
    ],
)
def test_fonts_are_registered_before_the_template_is_compiled(make_plot, fonts, error, message):
    plot = make_plot({"version": "1.0", "fonts": fonts})
    with pytest.raises(error) as e:
        plot.get_commands()
    assert str(e.value) == message
    plot.set_json_raw("fonts", "[]")
    with pytest.raises(RuntimeError) as e:
        plot.get_commands()
    assert str(e.value) == "compileTemplateToSpec: unsupported version '1.0'"


# --- errors of the later stages ------------------------------------------------------------------

BOUND = {"datasets": [{"name": "d", "schema": {"x": "number", "y": "number"}}],
         "panels": [{"layers": [{"type": "scatter", "dataset": "d",
                                 "mapping": {"x": {"field": "x"}, "y": {"field": "y"}}}]}]}


def with_layer(**changes):
    layer = dict(BOUND["panels"][0]["layers"][0], **changes)
    return dict(BOUND, panels=[{"layers": [layer]}])


XY = {"d.x": [1.0, 2.0], "d.y": [3.0, 4.0]}


@pytest.mark.parametrize(
    "template, data, error, message",
    [
        ({"version": 2}, {}, RuntimeError, "compileTemplateToSpec: 'version' must be a string"),
        ({"figure": {"width": -5}}, {}, RuntimeError, "compileTemplateToSpec: 'figure.width' must be non-negative"),
        ({"panels": [{"layers": [{"type": "Scatter"}]}]}, {}, RuntimeError,
         "compileTemplateToSpec: unsupported layer type 'Scatter' at 'panels[0].layers[0].type'"),
        ({"figure": {"titlePlacement": "top"}}, {}, ValueError,
         "parseFigureTitlePlacement: unsupported figure title placement 'top'"),
        ({"panels": [{"title": {"wrapMode": "lines"}}]}, {}, ValueError,
         "parseTextWrapMode: unsupported text wrap mode 'lines'"),
        ({"figure": {"title": {"fontStyle": "bold"}}}, {}, ValueError,
         "parseFontStyle: unsupported font style 'bold'"),
        ({"figure": {"title": {"fontSize": 0}}}, {}, ValueError,
         "StbTextEngine::layoutText: fontSizePx must be positive"),
        (with_layer(dataset="nope"), XY, RuntimeError,
         "buildBoundIR: unknown dataset 'nope' used at panels[0].layers[0]"),
        (BOUND, {"d.x": ["a", "b"]}, RuntimeError,
         "buildBoundIR: type mismatch for 'd.x' (schema='number', provided='string')"),
        (BOUND, {"d.x": [1.0, 2.0], "d.y": [1.0]}, RuntimeError,
         "buildBoundIR: inconsistent vector lengths in dataset 'd'"),
        (with_layer(mapping={"x": {"field": "x"}, "y": {"field": "y"}, "color": {"field": "c"}}), XY, RuntimeError,
         "buildBoundIR: field 'c' at 'panels[0].layers[0].mapping.color.field' is not declared in dataset schema 'd'"),
        ({"figure": {"background": "#fff"}}, {}, RuntimeError,
         "resolvePlotIR: 'figure.background' color must be '#RRGGBB' or '#RRGGBBAA' (got '#fff')"),
        ({"panels": [{"xAxis": {"gridColor": "#12345g"}}]}, {}, RuntimeError,
         "resolvePlotIR: 'panels[0].xAxis.gridColor' has invalid color '#12345g'"),
        ({"panels": [{"padding": {"left": 600, "right": 552}}]}, {}, RuntimeError,
         "resolvePlotIR: panel padding leaves no content space at 'panels[0]'"),
        ({"figure": {"legends": [{"visible": True, "placement": "bottom", "legendElements": [
            {"label": {"box": {"height": 400}}}]}] * 2}}, {}, RuntimeError,
         "resolvePlotIR: stacked legends exceed their vertical placement area"),
        ({"panels": [{"xAxis": {"tickLabelFormat": "%.2s"}}]}, {}, RuntimeError,
         "resolvePlotIR: unsupported tick label format '%.2s' at 'panels[0].xAxis.tickLabelFormat'"),
        ({"panels": [{"yAxis": {"grid": False, "gridColor": "grey"}}]}, {}, RuntimeError,
         "resolvePlotIR: 'panels[0].yAxis.gridColor' color must start with '#'"),
        (dict(BOUND, panels=[{"layers": BOUND["panels"][0]["layers"] + [
            {"type": "histogram", "dataset": "d", "mapping": {"data": {"field": "x"}}}]}]), XY, RuntimeError,
         "resolvePlotIR: axis 'panels[0].yAxis' mixes data and derived layer mappings"),
        ({"figure": {"padding": {"left": 600, "right": 600}}}, {}, RuntimeError,
         "resolvePlotIR: figure padding leaves no usable space"),
        ({"layout": {"cols": 0}}, {}, RuntimeError, "resolvePlotIR: layout rows/cols must be greater than zero"),
        ({"panels": [{"yAxis": {"min": 5, "max": 1}}]}, {}, RuntimeError,
         "resolvePlotIR: axis min must be <= max at 'panels[0].yAxis'"),
        ({"panels": [{"xSecondary": {"scale": "ln"}}]}, {}, RuntimeError,
         "resolvePlotIR: unsupported axis scale 'ln' at 'panels[0].xSecondary.scale'"),
        (with_layer(style={"markerShape": "star"}), XY, RuntimeError,
         "resolvePlotIR: unsupported marker shape 'star' at 'panels[0].layers[0].style.markerShape'"),
        (with_layer(type="histogram", mapping={"data": {"field": "x"}}, config={"binCount": 0}), XY, RuntimeError,
         "resolvePlotIR: histogram binCount must be > 0 at 'panels[0].layers[0].config.binCount'"),
        (BOUND, {"d.x": [1.0, float("nan")], "d.y": [1.0, 2.0]}, RuntimeError,
         "resolvePlotIR: non-finite numeric value at 'panels[0].layers[0].data'"),
    ],
)
def test_stage_errors(make_plot, template, data, error, message):
    plot = make_plot(template)
    for key, column in data.items():
        plot.with_data(key, column)
    with pytest.raises(error) as e:
        plot.get_commands()
    assert str(e.value) == message


@pytest.mark.parametrize("enabled", [True, False])
def test_export_leaves_the_cyclic_collector_as_it_was(make_plot, enabled):
    import gc

    was = gc.isenabled()
    try:
        gc.enable() if enabled else gc.disable()
        make_plot({}).get_commands()
        assert gc.isenabled() is enabled
    finally:
        gc.enable() if was else gc.disable()
