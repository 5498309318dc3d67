"""Axis ends as doubles: epoch seconds a minute apart, and ranges far below a float's."""
import pytest

NO_PADDING = {"left": 0, "right": 0, "top": 0, "bottom": 0}


def axis_template(lo, hi, **axis):
    return {"figure": {"width": 400, "height": 300, "padding": NO_PADDING, "title": {"visible": False}},
            "datasets": [{"name": "d", "schema": {"x": "number", "y": "number"}}],
            "panels": [{"xAxis": dict({"min": lo, "max": hi, "tickCount": 4, "title": {"visible": False}}, **axis),
                        "yAxis": {"min": 0, "max": 1, "title": {"visible": False}},
                        "layers": [{"type": "scatter", "dataset": "d",
                                    "mapping": {"x": {"field": "x"}, "y": {"field": "y"}}}]}]}


def x_labels_and_markers(make_plot, template, xs):
    commands = make_plot(template).with_data("d.x", xs).with_data("d.y", [0.5] * len(xs)).get_commands()
    texts = [c for c in commands["commands"] if c["type"] == "text"]
    bottom = max(t["box"][1] for t in texts)  # the x axis labels sit lowest
    labels = [t["text"] for t in texts if t["box"][1] == bottom]
    markers = [c for c in commands["commands"] if c["type"] == "markers"]
    return labels, [p[0] for p in markers[0]["positions"]]


def test_epoch_seconds_a_minute_apart(make_plot):
    labels, xs = x_labels_and_markers(make_plot, axis_template(1700000000, 1700000060, tickMode="nice"),
                                      [1700000000.0, 1700000030.0, 1700000060.0])
    assert labels[1:] == ["1700000020", "1700000040", "1700000060"]
    assert float(labels[0]) == 1700000000
    assert xs[0] < xs[1] < xs[2]


@pytest.mark.parametrize("lo, hi", [(0.0, 1e-50), (1e-300, 3e-300), (-2.5e-46, 2.5e-46)])
def test_tiny_ranges_keep_distinct_labels_and_places(make_plot, lo, hi):
    mid = (lo + hi) / 2
    labels, xs = x_labels_and_markers(make_plot, axis_template(lo, hi), [lo, mid, hi])
    assert len(set(labels)) == 4, labels
    assert xs[0] < xs[1] < xs[2]


def test_ends_beyond_a_float(make_plot):
    labels, xs = x_labels_and_markers(make_plot, axis_template(0, 1e300), [0.0, 5e299, 1e300])
    assert len(set(labels)) == 4
    assert xs[0] < xs[1] < xs[2]
    with pytest.raises(RuntimeError) as e:
        make_plot(axis_template(-1.7e308, 1.7e308)).get_commands()
    assert str(e.value) == "resolvePlotIR: axis range overflows a double at 'panels[0].xAxis'"
