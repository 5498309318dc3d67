"""Bar layers and band (categorical) axes end to end: bars from NumPy, pandas and polars, grouped,
stacked and overlaid series, horizontal bars, bars over numbers and dates, band x band heatmaps,
label thinning, PNG and SVG, and clear errors for bad settings."""
import io

import numpy as np
import pandas as pd
import polars as pl
import pytest
from PIL import Image

NO_PADDING = {"left": 0, "right": 0, "top": 0, "bottom": 0}
BAND = {"scale": "band", "bandPaddingInner": 0, "bandPaddingOuter": 0}
LAYER = "panels[0].layers[0]"


def template(layer=None, x_axis=None, y_axis=None, schema=None, width=120, height=84):
    hidden = {"visible": False}
    bar = {"type": "bar", "dataset": "d", "mapping": {"x": {"field": "c"}, "y": {"field": "v"}},
           "config": {"domainPadding": 0}}
    for key, value in (layer or {}).items():
        bar[key] = {**bar.get(key, {}), **value} if isinstance(value, dict) else value
    figure = {"width": width, "height": height, "padding": NO_PADDING, "title": {"visible": False}}
    return {"figure": figure,
            "datasets": [{"name": "d", "schema": schema or {"c": "string", "v": "number", "s": "string"}}],
            "panels": [{"padding": NO_PADDING, "xAxis": {**hidden, **BAND, **(x_axis or {})},
                        "yAxis": {**hidden, **(y_axis or {})}, "layers": [bar]}]}


def rects(commands):
    """The rectangles after the panel frame: the bars."""
    return [c for c in commands["commands"] if c["type"] == "rect"][1:]


def bar_rects(plot):
    return [r["rect"] for r in rects(plot.get_commands())]


@pytest.mark.parametrize("frame", [
    lambda: {"c": np.array(["a", "b", "c"], dtype=object), "v": np.array([1.0, 2.0, 4.0])},
    lambda: pd.DataFrame({"c": ["a", "b", "c"], "v": [1.0, 2.0, 4.0]}),
    lambda: pl.DataFrame({"c": ["a", "b", "c"], "v": [1.0, 2.0, 4.0]}),
], ids=["numpy", "pandas", "polars"])
def test_one_bar_per_row_on_equal_bands(make_plot, frame):
    plot = make_plot(template(schema={"c": "string", "v": "number"}))
    columns = frame()
    if isinstance(columns, dict):
        for name, values in columns.items():
            plot.with_data(f"d.{name}", values)
    else:
        plot.with_dataset("d", columns)
    # Three 40-pixel bands; the value axis runs from the baseline 0 to 4 over 84 pixels.
    assert bar_rects(plot) == [(0.0, 63.0, 40.0, 21.0), (40.0, 42.0, 40.0, 42.0), (80.0, 0.0, 40.0, 84.0)]


def test_domain_padding_spares_the_baseline(make_plot):
    plot = make_plot(template(layer={"config": {"domainPadding": 0.05}}, height=84))
    plot.with_data("d.c", ["a", "b"]).with_data("d.v", [2.0, 4.0])
    # 0 to 4.2: the bars stand on the bottom edge, the top keeps 5 % of room.
    assert bar_rects(plot) == [(0.0, 44.0, 60.0, 40.0), (60.0, 4.0, 60.0, 80.0)]


@pytest.mark.parametrize("axis,expected", [
    # Half of each 48-pixel step is the gap between bands; no gap outside the first and last.
    ({"bandPaddingInner": 0.5}, [(0.0, 0.0, 24.0, 84.0), (48.0, 0.0, 24.0, 84.0), (96.0, 0.0, 24.0, 84.0)]),
    # Outer padding of one step on each side: five steps of 24 pixels.
    ({"bandPaddingOuter": 1}, [(24.0, 0.0, 24.0, 84.0), (48.0, 0.0, 24.0, 84.0), (72.0, 0.0, 24.0, 84.0)]),
    ({"invert": True}, [(80.0, 0.0, 40.0, 84.0), (40.0, 0.0, 40.0, 84.0), (0.0, 0.0, 40.0, 84.0)]),
])
def test_band_paddings_and_inversion(make_plot, axis, expected):
    plot = make_plot(template(x_axis=axis)).with_data("d.c", ["a", "b", "c"]).with_data("d.v", [1.0, 1.0, 1.0])
    assert bar_rects(plot) == expected


def axis_labels(commands):
    return [c["text"] for c in commands["commands"] if c["type"] == "text"]


@pytest.mark.parametrize("axis,labels", [
    ({}, ["b", "a", "c"]),
    ({"categoryOrder": "ascending"}, ["a", "b", "c"]),
    ({"categoryOrder": "Descending"}, ["c", "b", "a"]),
    ({"categories": ["c", "a", "b", "d"]}, ["c", "a", "b", "d"]),
])
def test_category_order_and_listed_categories(make_plot, axis, labels):
    t = template(x_axis={"visible": True, "title": {"visible": False}, **axis}, width=400, height=200)
    plot = make_plot(t).with_data("d.c", ["b", "a", "c", "a"]).with_data("d.v", [1.0, 2.0, 3.0, 4.0])
    assert axis_labels(plot.get_commands()) == labels


def test_number_categories_use_the_tick_format(make_plot):
    t = template(x_axis={"visible": True, "title": {"visible": False}, "tickLabelFormat": "%.1f",
                         "categoryOrder": "ascending"}, schema={"c": "number", "v": "number"}, width=400, height=200)
    plot = make_plot(t).with_data("d.c", [2020.0, 2019.0, 2021.0, float("nan")]).with_data("d.v", [1.0, 2.0, 3.0, 4.0])
    assert axis_labels(plot.get_commands()) == ["2019.0", "2020.0", "2021.0"]  # NaN is no category


def test_a_million_categories_are_thinned(make_plot):
    n = 1_000_000
    names = np.array([f"c{i}" for i in range(n)], dtype=object)
    # NaN values draw no bar, so only the axis is exported; the rows' categories still make it.
    t = template(x_axis={"visible": True, "title": {"visible": False}}, width=1200, height=300)
    plot = make_plot(t).with_data("d.c", names).with_data("d.v", np.full(n, np.nan))
    labels = axis_labels(plot.get_commands())
    assert 2 <= len(labels) <= 60 and labels[0] == "c0"
    step = int(labels[1][1:])
    assert [int(label[1:]) for label in labels] == list(range(0, n, step))


def test_bands_narrower_than_a_pixel_still_draw_every_bar(make_plot):
    n = 10_000
    plot = make_plot(template()).with_data("d.c", [f"c{i}" for i in range(n)]).with_data("d.v", np.ones(n))
    drawn = bar_rects(plot)
    assert len(drawn) == n and drawn[-1][0] + drawn[-1][2] == pytest.approx(120.0)
    png = np.asarray(Image.open(io.BytesIO(plot.to_png())).convert("RGBA"))
    assert (png[:, :, :3] != 255).any(axis=2).all()  # the bars cover the whole canvas


def test_turned_labels_are_thinned_by_their_height(make_plot):
    names = [f"category_{i:02d}" for i in range(100)]

    def shown(tick_label):
        t = template(x_axis={"visible": True, "title": {"visible": False}, "tickLabel": tick_label},
                     width=400, height=300)
        plot = make_plot(t).with_data("d.c", names).with_data("d.v", np.ones(100))
        return axis_labels(plot.get_commands())

    flat, turned = shown({}), shown({"orientation": "verticalCounterClockwise"})
    assert flat[0] == turned[0] == "category_00"
    assert 2 <= len(flat) < 10 and len(turned) >= 3 * len(flat)


@pytest.mark.parametrize("arrange,expected", [
    # Two series side by side in each 60-pixel band; the value axis spans -2..4 over 84 pixels.
    ("group", [(0.0, 28.0, 30.0, 28.0), (30.0, 56.0, 30.0, 28.0), (60.0, 42.0, 30.0, 14.0), (90.0, 0.0, 30.0, 56.0)]),
    # Stacked: a's 2 then b's -2 below 0 on its own pile; c: 1 then 3 on top.
    ("stack", [(0.0, 28.0, 60.0, 28.0), (0.0, 56.0, 60.0, 28.0), (60.0, 42.0, 60.0, 14.0), (60.0, 0.0, 60.0, 42.0)]),
    ("overlay", [(0.0, 28.0, 60.0, 28.0), (0.0, 56.0, 60.0, 28.0), (60.0, 42.0, 60.0, 14.0), (60.0, 0.0, 60.0, 56.0)]),
])
def test_series_grouped_stacked_and_overlaid(make_plot, arrange, expected):
    t = template(layer={"mapping": {"series": {"field": "s"}}, "config": {"arrange": arrange}})
    plot = make_plot(t)
    plot.with_data("d.c", ["a", "a", "c", "c"]).with_data("d.s", ["p", "q", "p", "q"])
    if arrange == "stack":
        plot.with_data("d.v", [2.0, -2.0, 1.0, 3.0])
        expected_span = expected
    else:
        plot.with_data("d.v", [2.0, -2.0, 1.0, 4.0])
        expected_span = expected
    commands = plot.get_commands()
    assert [r["rect"] for r in rects(commands)] == expected_span
    fills = [r["fill"] for r in rects(commands)]
    assert fills[0] == fills[2] and fills[1] == fills[3] and fills[0] != fills[1]  # one colour per series


def test_stacks_pile_per_band_in_series_order(make_plot):
    t = template(layer={"mapping": {"series": {"field": "s"}}, "config": {"arrange": "stack"}}, height=100)
    plot = make_plot(t)
    # q appears first, so it is the bottom of every pile, though a's q row comes after its p row.
    plot.with_data("d.c", ["b", "a", "b", "a", "b"]).with_data("d.s", ["q", "p", "p", "q", "p"])
    plot.with_data("d.v", [5.0, 1.0, 2.0, 9.0, 3.0])
    spans = [(r[0], r[1] + r[3], r[1]) for r in bar_rects(plot)]  # (x, bottom, top) in pixels
    # Value axis 0..10 over 100 pixels; band b (first seen): q 5, p 2, p 3; band a: q 9, p 1.
    assert spans == [(0.0, 100.0, 50.0), (0.0, 50.0, 30.0), (0.0, 30.0, 0.0), (60.0, 100.0, 10.0), (60.0, 10.0, 0.0)]


def test_nan_values_draw_no_bar_and_missing_categories_leave_a_gap(make_plot):
    t = template(layer={"mapping": {"series": {"field": "s"}}}, x_axis={"categories": ["a", "b", "c"]})
    plot = make_plot(t).with_data("d.c", ["a", "a", "c"]).with_data("d.s", ["p", "q", "q"])
    plot.with_data("d.v", [1.0, float("nan"), 1.0])
    assert bar_rects(plot) == [(0.0, 0.0, 20.0, 84.0), (100.0, 0.0, 20.0, 84.0)]


def test_horizontal_bars_list_the_first_category_at_the_top(make_plot):
    t = template(layer={"mapping": {"x": {"field": "v"}, "y": {"field": "c"}}}, x_axis={"scale": "linear"},
                 y_axis=BAND, width=100, height=90)
    plot = make_plot(t).with_data("d.c", ["a", "b", "c"]).with_data("d.v", [1.0, 2.0, 4.0])
    assert bar_rects(plot) == [(0.0, 0.0, 25.0, 30.0), (0.0, 30.0, 50.0, 30.0), (0.0, 60.0, 100.0, 30.0)]


def test_bars_over_numbers_and_dates(make_plot):
    t = template(x_axis={"scale": "linear"}, schema={"c": "number", "v": "number"}, width=100, height=50)
    plot = make_plot(t).with_data("d.c", [1.0, 2.0, 4.0]).with_data("d.v", [1.0, 1.0, 1.0])
    # Width 0.8 of the closest distance (1); the axis spans 0.6..4.4 over 100 pixels.
    xs = [round(r[0], 3) for r in bar_rects(plot)]
    widths = {round(r[2], 3) for r in bar_rects(plot)}
    assert widths == {round(80 / 3.8, 3)} and xs == [0.0, round(100 / 3.8, 3), round(300 / 3.8, 3)]

    t = template(layer={"config": {"width": 43200}}, x_axis={"scale": "linear"},
                 schema={"c": "datetime", "v": "number"}, width=100, height=50)
    days = np.array(["2024-01-01", "2024-01-02"], dtype="datetime64[ns]")
    dated = bar_rects(make_plot(t).with_data("d.c", days).with_data("d.v", [1.0, 2.0]))
    # Half a day wide, a day apart: the axis spans 1.5 days, each bar a third of it.
    assert [round(r[2], 3) for r in dated] == [round(100 / 3, 3)] * 2


def test_band_heatmap_is_a_grid_of_categories(make_plot):
    heat = {"type": "heatmap", "dataset": "d", "mapping": {"x": {"field": "c"}, "y": {"field": "s"},
                                                           "value": {"field": "v"}},
            "style": {"scheme": "greys", "missingColor": "#ff0000"}}
    t = template(y_axis=BAND, width=120, height=80)
    t["panels"][0]["layers"] = [heat]
    plot = make_plot(t).with_data("d.c", ["a", "b", "c", "a"]).with_data("d.s", ["p", "p", "q", "q"])
    plot.with_data("d.v", [0.0, 10.0, 5.0, 10.0])
    cells = rects(plot.get_commands())
    assert len(cells) == 6
    # Top row p (first category at the top): a=0 white, b=10 black, c none red.
    assert [c["rect"] for c in cells[:3]] == [(0.0, 0.0, 40.0, 40.0), (40.0, 0.0, 40.0, 40.0), (80.0, 0.0, 40.0, 40.0)]
    assert [c["fill"] for c in cells] == [(255, 255, 255, 255), (0, 0, 0, 255), (255, 0, 0, 255),
                                          (0, 0, 0, 255), (255, 0, 0, 255), (149, 149, 149, 255)]


def test_png_and_svg_draw_the_bars(make_plot, tmp_path):
    from test_svg import assert_agrees
    t = template(layer={"mapping": {"series": {"field": "s"}}, "config": {"arrange": "stack"},
                        "style": {"strokeColor": "#222222", "strokeWidth": 1}},
                 x_axis={"visible": True, "bandPaddingInner": 0.2}, y_axis={"visible": True}, width=300, height=200)
    plot = make_plot(t).with_data("d.c", ["north", "south", "north", "east"])
    plot.with_data("d.s", ["p", "p", "q", "q"]).with_data("d.v", [3.0, 5.0, 2.0, -1.0])
    png = np.asarray(Image.open(io.BytesIO(plot.to_png())).convert("RGBA"))
    assert png.shape == (200, 300, 4)
    assert_agrees(plot, tmp_path)


def test_a_legend_from_a_bar_layer_shows_a_swatch_per_series(make_plot):
    colors = {"categories": ["p", "q"], "values": ["#1b9e77", "#d95f02"]}
    t = template(layer={"id": "sales", "mapping": {"series": {"field": "s", "colorMapping-bar": colors}}},
                 width=300, height=200)
    t["figure"]["legends"] = [{"visible": True, "overlay": False, "from": "sales"}]
    plot = make_plot(t).with_data("d.c", ["a", "a"]).with_data("d.s", ["p", "q"]).with_data("d.v", [1.0, 2.0])
    commands = plot.get_commands()["commands"]
    assert [c["text"] for c in commands if c["type"] == "text"][-2:] == ["p", "q"]
    fills = [c["fill"] for c in commands if c["type"] == "rect"]
    # The two bars, then the legend's frame and its two swatches in the series' colours.
    assert fills[-2:] == [(0x1b, 0x9e, 0x77, 255), (0xd9, 0x5f, 0x02, 255)]


@pytest.mark.parametrize("layer,x_axis,y_axis,message", [
    ({"config": {"arrange": "pile"}}, {}, {}, f"resolvePlotIR: unsupported bar arrange 'pile' at '{LAYER}.config.arrange'"),
    ({}, {"categoryOrder": "random"}, {},
     "resolvePlotIR: unsupported category order 'random' at 'panels[0].xAxis.categoryOrder'"),
    ({}, {"scale": "bands"}, {}, "resolvePlotIR: unsupported axis scale 'bands' at 'panels[0].xAxis.scale'"),
    ({}, {"bandPaddingInner": 1.5}, {},
     "resolvePlotIR: bandPaddingInner must be a number from 0 to 1 at 'panels[0].xAxis.bandPaddingInner'"),
    ({}, {"bandPaddingOuter": -1}, {},
     "resolvePlotIR: bandPaddingOuter must be a number from 0 to 10 at 'panels[0].xAxis.bandPaddingOuter'"),
    ({}, {"categories": ["a"]}, {},
     "resolvePlotIR: value 'b' at row 1 is not among the categories of 'panels[0].xAxis' at "
     f"'{LAYER}.mapping.x.field'"),
    ({}, {"min": 0}, {}, "resolvePlotIR: a band axis takes no min at 'panels[0].xAxis.min'"),
    ({}, {"scale": "linear"}, {}, f"resolvePlotIR: text field at '{LAYER}.mapping.x.field' needs a band axis "
                                  "(scale \"band\")"),
    ({}, {}, BAND, f"resolvePlotIR: bar values need a number axis, but both axes of the layer are band axes at '{LAYER}'"),
    ({}, {}, {"scale": "log"}, "resolvePlotIR: bar values cannot use a log axis at 'panels[0].yAxis.scale'"),
    ({"config": {"width": 0}}, {"scale": "linear"}, {}, None),
    ({"type": "scatter"}, {}, {}, f"resolvePlotIR: layer at '{LAYER}' cannot be drawn on band axis 'panels[0].xAxis'; "
                                  "bar and heatmap layers can"),
])
def test_bad_settings_name_their_key(make_plot, layer, x_axis, y_axis, message):
    t = template(layer=layer, x_axis=x_axis, y_axis=y_axis)
    plot = make_plot(t).with_data("d.c", ["a", "b"]).with_data("d.v", [1.0, 2.0])
    if message is None:  # a width on numbers needs numbers first
        t["datasets"][0]["schema"]["c"] = "number"
        plot = make_plot(t).with_data("d.c", [1.0, 2.0]).with_data("d.v", [1.0, 2.0])
        message = f"resolvePlotIR: bar width must be a number > 0 at '{LAYER}.config.width'"
    with pytest.raises(RuntimeError) as raised:
        plot.get_commands()
    assert str(raised.value) == message


def test_empty_data_and_empty_categories(make_plot):
    t = template(x_axis={"visible": True}, y_axis={"visible": True}, schema={"c": "number", "v": "number"})
    plot = make_plot(t).with_data("d.c", []).with_data("d.v", [])
    assert rects(plot.get_commands()) == []
    # An empty list takes the categories of the data.
    plot = make_plot(template(x_axis={"categories": []})).with_data("d.c", ["a"]).with_data("d.v", [1.0])
    assert bar_rects(plot) == [(0.0, 0.0, 120.0, 84.0)]
