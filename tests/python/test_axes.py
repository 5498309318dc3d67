"""Axis tick modes, log scales and tick label patterns, end to end through get_commands."""
import math

import numpy as np
import pytest

import _tarquell

SCATTER = {"type": "scatter", "dataset": "d", "mapping": {"x": {"field": "x"}, "y": {"field": "y"}}}
HISTOGRAM = {"type": "histogram", "dataset": "d", "mapping": {"data": {"field": "x"}}}


def template(panel=None, layers=(SCATTER,), panels=None, layout=None):
    t = {"datasets": [{"name": "d", "schema": {"x": "number", "y": "number"}}],
         "panels": panels or [dict({"layers": list(layers)}, **(panel or {}))]}
    if layout:
        t["layout"] = layout
    return t


def texts(plot):
    return [c["text"] for c in plot.get_commands()["commands"] if c["type"] == "text"]


def render(make_plot, t, x=(2.0, 7.0, 12.0), y=(5.0, 5.0, 5.0)):
    plot = make_plot(t)
    plot.with_data("d.x", list(x)).with_data("d.y", list(y))
    return plot


@pytest.mark.parametrize(
    "panel, x, y, labels",
    [
        # Round steps inside the padded 1.5 .. 12.5 and 4.75 .. 5.25.
        ({"xAxis": {"tickMode": "nice"}, "yAxis": {"tickMode": " NICE "}}, (2, 7, 12), (5, 5, 5),
         ["2", "4", "6", "8", "10", "12", "4.8", "4.9", "5", "5.1", "5.2"]),
        # niceDomain widens the unpadded 2 .. 12 and the zero span around 5 to round steps instead.
        ({"xAxis": {"tickMode": "nice", "niceDomain": True}, "yAxis": {"tickMode": "nice", "niceDomain": True}},
         (2, 7, 12), (5, 5, 5), ["2", "4", "6", "8", "10", "12", "2", "4", "6", "8"]),
        ({"xAxis": {"tickMode": "values", "tickValues": [12, 3, 3, 100, 7.5, -50]},
          "yAxis": {"tickMode": "values", "tickValues": []}}, (2, 7, 12), (5, 5, 5), ["3", "7.5", "12"]),
        ({"xAxis": {"scale": "log", "tickCount": 6}, "yAxis": {"scale": "Log", "tickCount": 2}}, (0.02, 30000), (1, 1e6),
         ["0.01", "0.1", "1", "10", "100", "1000", "10000", "1", "1000", "1e+06"]),
        ({"xAxis": {"scale": "log", "tickMode": "values", "tickValues": [0.5, 2, 5, -1, 0]},
          "yAxis": {"scale": "log", "tickLabelFormat": "%.0e"}}, (0.4, 8), (10, 10),
         ["0.5", "2", "5", "1e+01"]),
        ({"xAxis": {"min": 0, "max": 1, "tickLabelFormat": "%.0f%%"}, "yAxis": {"min": 0, "max": 2e6,
          "tickCount": 3, "tickLabelFormat": "$%,.2f"}}, (0.5,), (1,),
         ["0%", "0%", "0%", "1%", "1%", "$0.00", "$1,000,000.00", "$2,000,000.00"]),
        ({"xAxis": {"tickMode": "nice", "min": 0, "max": 1, "tickLabelFormat": "%.1f%%"},
          "yAxis": {"tickMode": "nice", "min": 0, "max": 1, "tickCount": 2, "tickLabelFormat": "%+d"}},
         (0.5,), (1,), ["0.0%", "0.2%", "0.4%", "0.6%", "0.8%", "1.0%", "+0", "+1", "+1"]),
    ],
)
def test_tick_modes_scales_and_formats(make_plot, panel, x, y, labels):
    plot = render(make_plot, template(panel), x, y)
    assert texts(plot) == labels + ["X", "Y", "Untitled Plot"]


def tick_xs(commands, y_of_axis):
    """x of the vertical tick lines that start on the horizontal axis at y_of_axis."""
    return [c["points"][0][0] for c in commands
            if c["type"] == "polyline" and c["points"][0][1] == y_of_axis and c["points"][1][1] > y_of_axis]


@pytest.mark.parametrize("axis", [{"scale": "log"}, {"tickMode": "nice"}, {"tickMode": "nice", "invert": True},
                                  {"scale": "log", "invert": True, "tickMode": "values", "tickValues": [10, 1000]}])
def test_ticks_sit_where_their_values_are_drawn(make_plot, axis):
    # Markers placed at tick values land exactly on the tick lines.
    plot = render(make_plot, template({"xAxis": axis, "yAxis": {"visible": False}}), (1, 10, 100, 1000), (1, 1, 1, 1))
    commands = plot.get_commands()["commands"]
    frame = next(c for c in commands if c["type"] == "push_clip_rect" and c is not commands[0])
    x, y, w, h = frame["rect"]
    xs = tick_xs(commands, y + h)
    markers = [p[0] for c in commands if c["type"] == "markers" for p in c["positions"]]
    on_ticks = [m for m in markers if any(abs(m - t) < 1e-3 for t in xs)]
    labels = texts(plot)[:len(xs)]
    values = [float(t) for t in labels]
    assert len(on_ticks) == len([v for v in values if v in (1, 10, 100, 1000)])
    assert xs == sorted(xs)
    assert values == (sorted(values, reverse=True) if axis.get("invert") else sorted(values))


def test_histogram_count_axes(make_plot):
    layer = dict(HISTOGRAM, config={"binCount": 4})
    values = [1.0] * 37 + [2.0, 3.0, 4.0]  # counts 37, 1, 1, 1
    ones = [1.0] * len(values)
    nice = render(make_plot, template({"yAxis": {"tickMode": "nice", "minorTickCount": 1, "showMinorTicks": True}},
                                      [layer]), values, ones)
    assert texts(nice)[5:-3] == ["0", "10", "20", "30"]  # inside 0 .. 38.85
    nice_domain = render(make_plot, template({"yAxis": {"tickMode": "nice", "niceDomain": True}}, [layer]), values,
                         ones)
    assert texts(nice_domain)[5:-3] == ["0", "10", "20", "30", "40"]  # 37 widened to the step; the minimum stays 0
    log = render(make_plot, template({"yAxis": {"scale": "log", "tickLabelFormat": "%g"}}, [layer]), values, ones)
    assert texts(log)[5:-3] == ["1", "10"]
    horizontal = render(make_plot, template({"xAxis": {"scale": "log"}}, [dict(layer, mapping={
        "data": {"field": "x", "axis": "y"}})]), values, ones)
    assert texts(horizontal)[:2] == ["1", "10"]
    with pytest.raises(RuntimeError) as e:
        render(make_plot, template({"xAxis": {"scale": "log"}}, [layer]), values, ones).get_commands()
    assert str(e.value) == "resolvePlotIR: histogram data axis cannot use a log scale at 'panels[0].xAxis.scale'"


def test_secondary_axes_and_a_panel_grid(make_plot):
    secondary = dict(SCATTER, axisData={"x": "secondary", "y": "secondary"})
    panels = [
        {"layers": [SCATTER, secondary], "xSecondary": {"visible": True, "scale": "log"},
         "ySecondary": {"visible": True, "tickMode": "values", "tickValues": [5, 6]}},
        {"layers": [SCATTER], "xAxis": {"tickMode": "nice", "tickLabelFormat": "%.1f"}, "yAxis": {"scale": "log"}},
    ]
    plot = render(make_plot, template(panels=panels, layout={"cols": 2}), (10, 100, 1000), (5, 5.5, 6))
    # Panel 0: uniform primaries, log x and listed y on the secondaries. Panel 1: round steps on x;
    # its log y axis holds no power of ten between 4.95 and 6.05, so it shows no major tick.
    assert texts(plot) == (["-39.5", "232.75", "505", "777.25", "1049.5", "4.95", "5.225", "5.5", "5.775", "6.05",
                            "10", "100", "1000", "5", "6", "X", "Y", "X", "Y"]
                           + ["0.0", "200.0", "400.0", "600.0", "800.0", "1000.0", "X", "Y", "Untitled Plot"])


@pytest.mark.parametrize(
    "panel, x, error, message",
    [
        ({"xAxis": {"tickMode": "round"}}, (1,), RuntimeError,
         "compileTemplateToSpec: unsupported tick mode 'round' at 'panels[0].xAxis.tickMode'"),
        ({"xAxis": {"tickMode": 3}}, (1,), RuntimeError, "compileTemplateToSpec: 'panels[0].xAxis.tickMode' must be a string"),
        ({"xAxis": {"scale": "log", "min": 0}}, (1,), RuntimeError,
         "resolvePlotIR: log axis min must be > 0 at 'panels[0].xAxis.min'"),
        ({"xAxis": {"scale": "log"}}, (3, 0.5, -2, 0), RuntimeError,
         "resolvePlotIR: log axis needs values > 0, found -2 in row 2 of field 'x' at 'panels[0].layers[0].mapping.x.field'"),
        ({"xAxis": {"tickLabelFormat": "%.1000f"}}, (1,), RuntimeError,
         "resolvePlotIR: tick label format precision exceeds the limit of 30 at 'panels[0].xAxis.tickLabelFormat'"),
        ({"xAxis": {"tickLabelFormat": "%999d"}}, (1,), RuntimeError,
         "resolvePlotIR: tick label format width exceeds the limit of 64 at 'panels[0].xAxis.tickLabelFormat'"),
        ({"xAxis": {"tickLabelFormat": "%s%n"}}, (1,), RuntimeError,
         "resolvePlotIR: unsupported tick label format '%s%n' at 'panels[0].xAxis.tickLabelFormat'"),
        ({"xAxis": {"tickLabelFormat": "%d%d"}}, (1,), RuntimeError,
         "resolvePlotIR: unsupported tick label format '%d%d' at 'panels[0].xAxis.tickLabelFormat'"),
        ({"xAxis": {"tickMode": "values", "tickValues": list(range(10**6))}}, (1,), RuntimeError,
         "resolvePlotIR: tickValues exceed the limit of 10000 at 'panels[0].xAxis.tickValues'"),
        ({}, (-1e308, 1e308), RuntimeError,
         "resolvePlotIR: axis range overflows a double at 'panels[0].xAxis' (data of "
         "'panels[0].layers[0].mapping.x.field' and 'panels[0].layers[0].mapping.x.field')"),
    ],
)
def test_bad_axis_settings(make_plot, panel, x, error, message):
    plot = render(make_plot, template(panel), x, [1.0] * len(x))
    with pytest.raises(error) as e:
        plot.get_commands()
    assert str(e.value) == message


def test_bad_patterns_are_not_reported_without_labels(make_plot):
    plot = render(make_plot, template({"xAxis": {"tickLabelFormat": "%s", "tickCount": 0},
                                       "yAxis": {"tickLabelFormat": "%n", "tickLabel": {"visible": False}}}))
    assert texts(plot) == ["X", "Y", "Untitled Plot"]


@pytest.mark.parametrize("value", [math.nan, math.inf, -math.inf])
def test_non_finite_tick_values_are_refused(make_plot, value):
    plot = render(make_plot, template({"xAxis": {"tickMode": "values", "tickValues": [1, 2]}}))
    plot.set("panels[0].xAxis.tickValues[1]", value)
    with pytest.raises(RuntimeError) as e:
        plot.get_commands()
    assert str(e.value) == "compileTemplateToSpec: 'panels[0].xAxis.tickValues[1]' must be a number"


@pytest.mark.parametrize(
    "panel, x",
    [
        ({"xAxis": {"tickMode": "nice"}}, (1e308, 1.7e308)),        # step overflows: evenly spaced instead
        ({"xAxis": {"tickMode": "nice"}}, (1e-310, 1.5e-310)),      # step underflows
        ({"xAxis": {"tickMode": "nice", "tickCount": 10000}}, (1e17, 1e17 + 64)),
        ({"xAxis": {"scale": "log", "tickMode": "nice"}}, (7, 7)),  # zero span on a log axis
        ({"xAxis": {"scale": "log", "showMinorTicks": True}}, (1e-300, 1e300)),
    ],
)
def test_hostile_ranges_fall_back_without_nan(make_plot, panel, x):
    plot = render(make_plot, template(panel), x, [1.0] * len(x))
    result = plot.get_commands()
    labels = texts(plot)
    assert labels and not any("nan" in t or "inf" in t for t in labels)
    for c in result["commands"]:
        for p in c.get("points", []) + c.get("positions", []):
            assert all(math.isfinite(v) for v in p)


def test_huge_patterns_end_in_a_clear_error(make_plot):
    plot = render(make_plot, template({"xAxis": {"tickLabelFormat": "x" * 10000 + "%.30e" + "%%" * 5000}}), (1, 2), (1, 1))
    with pytest.raises(RuntimeError) as e:
        plot.get_commands()
    assert str(e.value) == "resolvePlotIR: axis decorations leave no data space at 'panels[0]'"


def test_defaults_show_the_new_keys():
    import json
    axis = json.loads(_tarquell.get_complete_json('{"panels":[{}]}'))["panels"][0]["xAxis"]
    assert (axis["tickMode"], axis["scale"], axis["tickLabelFormat"], axis["tickValues"]) == ("uniform", "linear", "auto", [])
