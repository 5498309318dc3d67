"""Huge and malformed values: bounded messages, linear category matching, text that is not UTF-8."""
import json

import numpy as np
import pytest

import _tarquell

HUGE = "x" * 10_000_000
CUT = "x" * 200 + "..."
COLOR_PATH = "panels[0].layers[0].mapping.color.colorMapping-scatter"


def scatter(categories):
    return {
        "figure": {"width": 400, "height": 300},
        "datasets": [{"name": "d", "schema": {"x": "number", "y": "number", "g": "string"}}],
        "panels": [{"layers": [{
            "type": "scatter", "dataset": "d",
            "mapping": {"x": {"field": "x"}, "y": {"field": "y"},
                        "color": {"field": "g", "colorMapping-scatter": {
                            "type": "bins", "categories": categories,
                            "values": ["#%06x" % (i * 40503 % (1 << 24)) for i in range(len(categories))]}}},
        }]}],
    }


def with_groups(plot, groups):
    n = len(groups)
    return plot.with_data("d.x", np.arange(n, dtype=float)).with_data("d.y", np.ones(n)).with_data("d.g", groups)


@pytest.mark.parametrize("edit, error, message", [
    (lambda p: with_groups(p, ["a", HUGE]), RuntimeError,
     f"resolvePlotIR: value '{CUT}' at row 1 does not match any string bin category at '{COLOR_PATH}'"),
    (lambda p: with_groups(p, ["a"]).set("figure.title.fontStyle", HUGE), ValueError,
     f"parseFontStyle: unsupported font style '{CUT}'"),
    (lambda p: with_groups(p, ["a"]).set("panels[0].xAxis.gridColor", "#" + HUGE), RuntimeError,
     f"resolvePlotIR: 'panels[0].xAxis.gridColor' color must be '#RRGGBB' or '#RRGGBBAA' (got '#{CUT[1:]}')"),
    (lambda p: p.set(HUGE + "[", 1), ValueError, f"set: invalid token '{CUT}'"),
    (lambda p: p.set("version", HUGE), RuntimeError, f"compileTemplateToSpec: unsupported version '{CUT}'"),
    (lambda p: p.set("panels[0].layers[0].type", HUGE), RuntimeError,
     f"compileTemplateToSpec: unsupported layer type '{CUT}' at 'panels[0].layers[0].type'"),
    (lambda p: p.set_json_raw("datasets", json.dumps([{"name": HUGE, "schema": {}}] * 2)), RuntimeError,
     f"compileTemplateToSpec: duplicate dataset name '{CUT}'"),
    (lambda p: with_groups(p, ["a"]).set("panels[0].layers[0].dataset", HUGE), RuntimeError,
     f"buildBoundIR: unknown dataset '{CUT}' used at panels[0].layers[0]"),
    (lambda p: with_groups(p, ["a"]).set("panels[0].layers[0].mapping.x.field", HUGE), RuntimeError,
     f"buildBoundIR: field '{CUT}' at 'panels[0].layers[0].mapping.x.field' is not declared in dataset schema 'd'"),
    (lambda p: p.with_dataset(HUGE, {"x": [1.0]}), KeyError,
     f"\"with_dataset() dataset '{CUT}' is not declared in the template (declared: 'd')\""),
    (lambda p: p.with_dataset("d", {f"c{i}": [1.0] for i in range(25)} | {HUGE: [1.0]}), KeyError,
     "\"with_dataset() frame has no column for 'g', 'x', 'y' of dataset 'd' (schema fields: 'g', 'x', 'y'; "
     + "frame columns: " + ", ".join(f"'c{i}'" for i in range(20)) + " and 6 more)\""),
    (lambda p: p.with_data("d." + HUGE, np.array([1], dtype="timedelta64[s]")), TypeError,
     f"with_data() column 'd.{CUT[2:]}' holds durations, which no axis shows"),
])
def test_messages_cut_huge_values(make_plot, edit, error, message):
    plot = make_plot(scatter(["a"]))
    with pytest.raises(error) as e:
        edit(plot).get_commands()
    assert str(e.value) == message


def test_a_hundred_thousand_categories(make_plot):
    n = 100_000
    names = [f"c{i}" for i in range(n)]
    commands = with_groups(make_plot(scatter(names)), names[::-1]).get_commands()["commands"]
    fills = [fill for c in commands if c["type"] == "markers" for fill in c["fills"]]
    # Every category has a colour of its own, so each must show up exactly once.
    assert sorted((r << 16) | (g << 8) | b for r, g, b, _ in fills) == sorted(i * 40503 % (1 << 24) for i in range(n))


def test_lone_surrogate_is_drawn_and_exported_as_replacement_characters(make_plot, tmp_path):
    plot = make_plot({"figure": {"width": 300, "height": 200}})
    plot.set_json_raw("figure.title.text", r'"a\udc80b"')
    texts = [c["text"] for c in plot.get_commands()["commands"] if c["type"] == "text"]
    assert "a\ufffd\ufffd\ufffdb" in texts
    plot.write_png(str(tmp_path / "surrogate.png"))
    completed = json.loads(_tarquell.get_complete_json(r'{"figure": {"title": {"text": "a\udc80b"}}}'))
    assert completed["figure"]["title"]["text"] == "a\ufffd\ufffd\ufffdb"
