"""Line layers over time axes: instants from NumPy, pandas (with a zone) and polars place the
vertices by elapsed time, in the commands and in the PNG."""
import datetime
import io

import numpy as np
import pandas as pd
import polars as pl
import pytest
from PIL import Image

# Irregular steps (1, 2, 4 and 1 days): places proportional to elapsed time, not to row number.
DAYS = ["2025-03-01", "2025-03-02", "2025-03-04", "2025-03-08", "2025-03-09"]
VALUES = [1.0, 3.0, 2.0, 5.0, 4.0]
RED = (255, 0, 0, 255)


def template(style=None, config=None):
    return {
        "figure": {"width": 600, "height": 300, "title": {"visible": False}},
        "datasets": [{"name": "d", "schema": {"t": "datetime", "v": "number"}}],
        "panels": [{
            "xAxis": {"title": {"visible": False}},
            "yAxis": {"visible": False},
            "layers": [{"type": "line", "dataset": "d", "config": {"domainPadding": 0, **(config or {})},
                        "mapping": {"x": {"field": "t"}, "y": {"field": "v"}},
                        "style": {"strokeColor": "#ff0000", "strokeWidth": 1, **(style or {})}}],
        }],
    }


def lines(plot):
    return [c["points"] for c in plot.get_commands()["commands"] if c["type"] == "polyline" and c["color"] == RED]


def texts(plot):
    return [c["text"] for c in plot.get_commands()["commands"] if c["type"] == "text"]


def pixels(png):
    return Image.open(io.BytesIO(png)).convert("RGBA")


SOURCES = {
    "numpy datetime64[s]": lambda: np.array(DAYS, dtype="datetime64[s]"),
    "numpy datetime64[D]": lambda: np.array(DAYS, dtype="datetime64[D]"),
    "pandas Berlin": lambda: pd.Series(pd.to_datetime(DAYS).tz_localize("UTC").tz_convert("Europe/Berlin")),
    "pandas naive": lambda: pd.Series(pd.to_datetime(DAYS)),
    "polars": lambda: pl.Series([datetime.datetime.fromisoformat(d) for d in DAYS]),
    "polars UTC": lambda: pl.Series([datetime.datetime.fromisoformat(d) for d in DAYS]).dt.replace_time_zone("UTC"),
}


@pytest.mark.parametrize("source", SOURCES.values(), ids=SOURCES.keys())
def test_every_source_draws_the_same_line_and_image(make_plot, source):
    reference = make_plot(template()).with_data("d.t", np.array(DAYS, dtype="datetime64[ns]")).with_data("d.v", VALUES)
    plot = make_plot(template()).with_data("d.t", source()).with_data("d.v", VALUES)
    assert plot.get_commands() == reference.get_commands()
    assert texts(plot) == ["Mar", "Mar 3", "Mar 5", "Mar 7", "Mar 9"]
    for antialias in (False, True):
        assert plot.to_png(antialias=antialias) == reference.to_png(antialias=antialias)


def test_vertices_sit_at_elapsed_time_and_in_the_image(make_plot):
    plot = make_plot(template()).with_data("d.t", np.array(DAYS, dtype="datetime64[s]")).with_data("d.v", VALUES)
    [points] = lines(plot)
    xs = np.array([p[0] for p in points])
    elapsed = np.array([0, 1, 3, 7, 8]) / 8.0
    assert xs == pytest.approx(xs[0] + elapsed * (xs[-1] - xs[0]), abs=1e-3)
    ys = np.array([p[1] for p in points])
    assert list(np.argsort(ys)) == [3, 4, 1, 2, 0]  # the highest value is drawn highest
    # The ends lie on the data rectangle's edges, under the axis line.
    image = pixels(plot.to_png())
    for x, y in points[1:-1]:
        assert image.getpixel((int(round(x)), int(round(y)))) == RED
    smooth = pixels(plot.to_png(antialias=True))
    for x, y in points[1:-1]:
        r, g, b, _ = smooth.getpixel((int(x), int(y)))
        assert r > 200 and g < 120 and b < 120


def test_gaps_sorting_and_steps_over_instants(make_plot):
    t = np.array(DAYS, dtype="datetime64[s]")
    values = VALUES.copy()
    values[2] = float("nan")
    plot = make_plot(template()).with_data("d.t", t).with_data("d.v", values)
    first, second = lines(plot)
    assert len(first) == 2 and len(second) == 2  # the gap at row 2 splits the line

    shuffled = [3, 0, 4, 2, 1]
    ordered = make_plot(template()).with_data("d.t", t).with_data("d.v", VALUES)
    by_x = make_plot(template(config={"sort": "x"})).with_data("d.t", t[shuffled])
    by_x.with_data("d.v", [VALUES[i] for i in shuffled])
    assert lines(by_x) == lines(ordered)

    stepped = make_plot(template(style={"interpolate": "step-after"})).with_data("d.t", t).with_data("d.v", VALUES)
    [steps] = lines(stepped)
    [straight] = lines(ordered)
    assert steps[::2] == straight
    assert [p[0] for p in steps[1::2]] == [p[0] for p in straight[1:]]
    assert [p[1] for p in steps[1::2]] == [p[1] for p in straight[:-1]]


def test_instants_written_as_nat_after_attaching_are_refused(make_plot):
    t = np.array(DAYS, dtype="datetime64[ns]")
    plot = make_plot(template()).with_data("d.t", t).with_data("d.v", VALUES)
    t[1] = np.datetime64("NaT", "ns")
    with pytest.raises(RuntimeError) as e:
        plot.to_png()
    assert str(e.value) == ("resolvePlotIR: missing instant (NaT) in the data of 'panels[0].layers[0].mapping.x.field' "
                            "at 'panels[0].xAxis'")


def test_label_texts_are_not_instants(make_plot):
    doc = template()
    doc["panels"][0]["layers"].append({"type": "text", "dataset": "d", "mapping": {
        "x": {"field": "t"}, "y": {"field": "v"}, "text": {"field": "t"}}})
    plot = make_plot(doc).with_data("d.t", np.array(DAYS, dtype="datetime64[s]")).with_data("d.v", VALUES)
    with pytest.raises(RuntimeError) as e:
        plot.get_commands()
    assert str(e.value) == "resolvePlotIR: field must be numeric at 'panels[0].layers[1].mapping.text.field'"
