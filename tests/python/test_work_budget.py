"""The work budget: a render over its limit stops with one message and touches no output, and a
budget that is not reached changes nothing."""
import copy
import io
import pathlib
import pickle
import sys

import numpy as np
import pytest

import _tarquell

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "examples"))
sys.path.insert(0, str(ROOT / "bench"))
import hostile_inputs  # noqa: E402
import render_all  # noqa: E402

BUDGET = 10**9
OVER = f"render work budget exceeded ({BUDGET} units)"


def outlined_squares(rows):
    template, _ = hostile_inputs.CASES["outlined square markers size 1e9, 1000 markers"]
    x = np.arange(rows, dtype=float)
    return template, {"d.x": x, "d.y": x % 97}


def wide_lines():
    return hostile_inputs.CASES["10000 grid lines and ticks 1e9 wide, both axes"]


def plot_of(make_plot, template, data=None):
    plot = make_plot(template)
    for key, column in (data or {}).items():
        plot.with_data(key, column)
    return plot


# Tick labels 4096 pixels high over a canvas of the largest size: a canvas that costs more to
# write out than the budget allows is refused before any drawing.
@pytest.mark.parametrize("orientation", ["horizontal", "verticalClockwise"])
def test_huge_tick_labels_stop_at_the_budget(make_plot, orientation):
    plot = make_plot(hostile_inputs.huge_tick_labels(1000, orientation)).set_max_work(BUDGET)
    with pytest.raises(RuntimeError) as e:
        plot.to_png()
    assert str(e.value) == OVER


# Squares larger than the canvas and lines in one colour wider than it cost one fill of it per
# run, smoothed or not: they render under the budget, as they render without it.
@pytest.mark.parametrize("make", [lambda: outlined_squares(10**6), wide_lines], ids=["squares", "lines"])
@pytest.mark.parametrize("antialias", [False, True])
def test_canvas_wide_shapes_render_under_the_budget(make_plot, make, antialias):
    template, data = make()
    plot = plot_of(make_plot, template, data)
    free = plot.to_png(antialias=antialias)
    assert plot.set_max_work(BUDGET).to_png(antialias=antialias) == free


# Stopped while drawing glyphs (PNG) or while laying out (SVG): nothing is written either way.
@pytest.mark.parametrize("kind, limit", [("png", 5 * 10**8), ("svg", 500)])
def test_output_is_untouched(make_plot, tmp_path, kind, limit):
    plot = make_plot(hostile_inputs.huge_tick_labels(50, size=4000)).set_max_work(limit)
    write = plot.write_png if kind == "png" else plot.write_svg
    target = tmp_path / f"out.{kind}"
    target.write_bytes(b"old contents")
    with pytest.raises(RuntimeError) as e:
        write(str(target))
    assert str(e.value) == f"render work budget exceeded ({limit} units)"
    assert target.read_bytes() == b"old contents"
    stream = io.BytesIO()
    with pytest.raises(RuntimeError):
        write(stream)
    assert stream.getvalue() == b""


@pytest.mark.parametrize("template", render_all.examples(), ids=lambda p: p.stem)
def test_examples_render_alike_under_the_budget(template):
    plot = render_all.load_example(template)
    free = (plot.to_png(), plot.to_png(antialias=True), plot.to_svg(), plot.get_commands())
    plot.set_max_work(BUDGET)
    assert (plot.to_png(), plot.to_png(antialias=True), plot.to_svg(), plot.get_commands()) == free


def test_every_render_counts(make_plot):
    """Commands and SVG cost rows, glyphs and ticks; a PNG its pixels besides."""
    plot = make_plot({"figure": {"width": 300, "height": 200}})
    for render, enough in [(plot.to_png, 10**6), (plot.to_svg, 1000), (plot.get_commands, 1000)]:
        render()
        with pytest.raises(RuntimeError) as e:
            plot.set_max_work(10)
            render()
        assert str(e.value) == "render work budget exceeded (10 units)"
        plot.set_max_work(enough)
        render()
        plot.set_max_work(None)


def test_module_default_and_own_limits(make_plot):
    plot = make_plot({"figure": {"width": 300, "height": 200}})
    _tarquell.set_default_max_work(1000)
    try:
        with pytest.raises(RuntimeError):
            plot.to_png()
        plot.setMaxWork(10**7).to_png()  # its own limit wins
        plot.set_max_work(None)
        with pytest.raises(RuntimeError):
            plot.to_png()
        for twin in (copy.copy(plot.set_max_work(5)), pickle.loads(pickle.dumps(plot))):
            _tarquell.set_default_max_work(None)
            with pytest.raises(RuntimeError) as e:
                twin.to_svg()
            assert str(e.value) == "render work budget exceeded (5 units)"
    finally:
        _tarquell.set_default_max_work(None)
    plot.set_max_work(None).to_png()


@pytest.mark.parametrize("value, error, message", [
    (-1, ValueError, "set_max_work() needs a non-negative number of work units"),
    (-10**30, ValueError, "set_max_work() needs a non-negative number of work units"),
    (1.5, TypeError, "set_max_work() takes an int or None, not float"),
    (True, TypeError, "set_max_work() takes an int or None, not bool"),
    ("10", TypeError, "set_max_work() takes an int or None, not str"),
])
def test_bad_limits(make_plot, value, error, message):
    with pytest.raises(error) as e:
        make_plot({}).set_max_work(value)
    assert str(e.value) == message


def test_a_limit_beyond_any_render_is_no_limit(make_plot):
    plot = make_plot({"figure": {"width": 300, "height": 200}})
    assert plot.set_max_work(10**30).to_png() == plot.set_max_work(None).to_png()
