"""Templates built in code: plot(dict) and plot_json(text) give the Plot their JSON file gives."""
import collections
import json
import math
import pathlib
import types

import numpy as np
import pytest

import _tarquell

ROOT = pathlib.Path(__file__).resolve().parents[2]
EXAMPLES = sorted((ROOT / "examples").glob("*.json"))


def held_template(plot):
    """The template text a Plot holds, exactly (its pickled state)."""
    return plot.__getstate__()[1]


@pytest.mark.parametrize("example", EXAMPLES, ids=[p.stem for p in EXAMPLES])
def test_dicts_and_json_texts_hold_what_the_file_holds(example):
    from_file = held_template(_tarquell.plot(str(example)))
    text = example.read_text(encoding="utf-8")
    assert held_template(_tarquell.plot(json.loads(text))) == from_file
    assert held_template(_tarquell.plot_json(text)) == from_file
    assert held_template(_tarquell.plotJson(text)) == from_file


SCATTER = {
    "figure": {"width": 320, "height": 240, "title": {"text": "From code ✓", "fontSize": 16}},
    "datasets": [{"name": "d", "schema": {"x": "number", "y": "number"}}],
    "panels": [{"xAxis": {"min": 0.1, "max": 0.30000000000000004},
                "layers": [{"dataset": "d", "mapping": {"x": {"field": "x"}, "y": {"field": "y"}}}]}],
}


def test_a_dict_with_numpy_scalars_and_other_mappings_renders_like_its_file(make_plot, font_path):
    built = {
        "figure": types.MappingProxyType({"width": np.int64(320), "height": np.uint16(240),
                                          "title": collections.OrderedDict(text="From code ✓", fontSize=16)}),
        "datasets": ({"name": "d", "schema": {"x": "number", "y": "number"}},),
        "panels": [{"xAxis": {"min": np.float64(0.1), "max": 0.30000000000000004},
                    "layers": [{"dataset": "d", "mapping": {"x": {"field": "x"}, "y": {"field": "y"}}}]}],
    }
    xs, ys = [0.1, 0.2, 0.3], [1.0, 3.0, 2.0]
    from_code = _tarquell.plot(built).set_default_font(font_path).with_data("d.x", xs).with_data("d.y", ys)
    from_file = make_plot(SCATTER).with_data("d.x", xs).with_data("d.y", ys)
    assert from_code.get_commands() == from_file.get_commands()
    assert from_code.to_png() == from_file.to_png()


def test_a_dict_is_read_when_plot_is_called():
    built = {"figure": {"width": 320, "height": 240}}
    plot = _tarquell.plot(built)
    built["figure"]["width"] = 10
    assert json.loads(held_template(plot))["figure"]["width"] == 320


def nested(levels):
    value = {}
    for _ in range(levels):
        value = {"a": value}
    return value


# The path is cut after 200 bytes, as every quoted value of a message is.
NESTED = "plot: JSON template '<dict>' is nested deeper than 512 levels at '" + "a." * 100 + "...'"


@pytest.mark.parametrize("template, error, message", [
    ({"figure": {"title": {"text": {1, 2}}}}, TypeError,
     "plot() template value at 'figure.title.text' has type 'set', which JSON cannot represent"),
    ({"panels": [{"layers": [{}, {"opacity": 1j}]}]}, TypeError,
     "plot() template value at 'panels[0].layers[1].opacity' has type 'complex', which JSON cannot represent"),
    ({"figure": {"width": np.datetime64("2020-01-01")}}, TypeError,
     "plot() template value at 'figure.width' has type 'numpy.datetime64', which JSON cannot represent"),
    ({"datasets": [{"schema": {1: "number"}}]}, TypeError,
     "plot() template value at 'datasets[0].schema' has a key of type 'int'; JSON keys are str"),
    ({1: 2}, TypeError, "plot() template value at the root has a key of type 'int'; JSON keys are str"),
    ({"figure": {"width": math.nan}}, ValueError,
     "plot() template value at 'figure.width' is nan, which JSON cannot represent"),
    ({"figure": {"width": np.float32("-inf")}}, ValueError,
     "plot() template value at 'figure.width' is -inf, which JSON cannot represent"),
    (nested(10 ** 6), RuntimeError, NESTED),
    (3, TypeError, "plot() expects a path (str, bytes or os.PathLike) or a mapping, not int"),
    ([{"figure": {}}], TypeError, "plot() expects a path (str, bytes or os.PathLike) or a mapping, not list"),
], ids=["set", "complex-in-list", "numpy-date", "int-key", "int-key-at-root", "nan", "inf", "deep", "int", "list"])
def test_dicts_that_are_not_json_are_refused_naming_the_key_path(template, error, message):
    with pytest.raises(error) as e:
        _tarquell.plot(template)
    assert str(e.value) == message


def test_a_dict_nesting_itself_stops_at_the_depth_limit():
    loop = {"figure": {}}
    loop["figure"]["again"] = loop
    with pytest.raises(RuntimeError) as e:
        _tarquell.plot(loop)
    assert str(e.value) == ("plot: JSON template '<dict>' is nested deeper than 512 levels at '"
                            + ("figure.again." * 20)[:200] + "...'")


def test_511_levels_of_a_dict_load():
    assert _tarquell.plot({"deep": nested(510)})


@pytest.mark.parametrize("text, message", [
    ('{"figure": ', "plot_json: failed to parse JSON template '<json>' at offset 11: Invalid value."),
    ("[1, 2]", "plot_json: template root must be a JSON object"),
    ('{"a": ' + "[" * 600 + "]" * 600 + "}", "plot_json: JSON template '<json>' is nested deeper than 512 levels "
                                            "at offset 517"),
    ("", "plot_json: failed to parse JSON template '<json>' at offset 0: The document is empty."),
])
def test_json_texts_that_are_not_templates_are_refused_naming_json(text, message):
    with pytest.raises(RuntimeError) as e:
        _tarquell.plot_json(text)
    assert str(e.value) == message
