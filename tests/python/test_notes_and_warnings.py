"""Mistakes that speak: render errors keep their message and gain notes (PEP 678) that point at
the data, and renders that draw something other than meant warn once."""
import warnings

import numpy as np
import pandas as pd
import pytest

import _tarquell

SCATTER = {
    "figure": {"width": 400, "height": 300},
    "datasets": [{"name": "d", "schema": {"x": "number", "y": "number", "g": "string", "s": "number", "t": "string"}}],
    "panels": [{"layers": [{"dataset": "d", "mapping": {"x": {"field": "x"}, "y": {"field": "y"}}}]}],
}
HISTOGRAM = {
    "figure": {"width": 400, "height": 300},
    "datasets": [{"name": "h", "schema": {"v": "number", "g": "string"}}],
    "panels": [{"layers": [{"type": "histogram", "dataset": "h", "mapping": {"data": {"field": "v"}}}]}],
}


def with_mapping(template, **mapping):
    layer = dict(template["panels"][0]["layers"][0])
    layer["mapping"] = {**layer["mapping"], **mapping}
    return {**template, "panels": [{"layers": [layer]}]}


def render_error(plot):
    with pytest.raises(RuntimeError) as e:
        plot.get_commands()
    return str(e.value), getattr(e.value, "__notes__", [])


@pytest.mark.parametrize("x, y, note", [
    ([1.0, 2.0, np.nan, 4.0], [1.0, 2.0, 3.0, 4.0], "d.x row 2 is NaN"),
    ([1.0, 2.0, 3.0, np.nan], [1.0, np.inf, 3.0, 4.0], "d.y row 1 is inf"),
    (np.array([-np.inf, 1.0]), pd.Series([np.nan, 2.0]), "d.x row 0 is -inf"),
], ids=["nan", "first-row-of-any-field", "both-in-row-0"])
def test_a_non_finite_value_keeps_its_message_and_names_field_and_row(make_plot, x, y, note):
    plot = make_plot(SCATTER).with_data("d.x", x).with_data("d.y", y)
    message, notes = render_error(plot)
    assert message.startswith("resolvePlotIR: non-finite numeric value at 'panels[0].layers[0]")
    assert notes == [note]


def test_a_non_finite_histogram_value_is_named_too(make_plot):
    plot = make_plot(HISTOGRAM).with_data("h.v", [1.0, 2.0, 3.0, np.nan, 5.0])
    _, notes = render_error(plot)
    assert notes == ["h.v row 3 is NaN"]


def test_inconsistent_lengths_list_every_column(make_plot):
    plot = make_plot(SCATTER).with_data("d.x", [1.0, 2.0, 3.0]).with_data("d.y", [1.0, 2.0]).with_data("d.g", ["a"])
    assert render_error(plot) == ("buildBoundIR: inconsistent vector lengths in dataset 'd'",
                                  ["columns of dataset 'd': 'd.g' has 1 row, 'd.x' has 3 rows, 'd.y' has 2 rows"])


@pytest.mark.parametrize("template, message, note", [
    (with_mapping(SCATTER, y={"field": "yy"}),
     "buildBoundIR: field 'yy' at 'panels[0].layers[0].mapping.y.field' is not declared in dataset schema 'd'",
     "fields of dataset 'd': 'g', 's', 't', 'x', 'y'; did you mean 'y'?"),
    (with_mapping(SCATTER, color={"field": "colour"}),
     "buildBoundIR: field 'colour' at 'panels[0].layers[0].mapping.color.field' is not declared in dataset schema 'd'",
     "fields of dataset 'd': 'g', 's', 't', 'x', 'y'"),
    ({**SCATTER, "panels": [{"layers": [{**SCATTER["panels"][0]["layers"][0], "dataset": "dd"}]}]},
     "buildBoundIR: unknown dataset 'dd' used at panels[0].layers[0]",
     "datasets of the template: 'd'; did you mean 'd'?"),
], ids=["close-field", "no-close-field", "dataset"])
def test_unknown_names_in_a_mapping_list_the_declared_ones(make_plot, template, message, note):
    plot = make_plot(template).with_data("d.x", [1.0]).with_data("d.y", [2.0])
    assert render_error(plot) == (message, [note])


def test_errors_without_anything_to_add_have_no_notes(make_plot):
    plot = make_plot(SCATTER).with_data("d.x", ["a"]).with_data("d.y", [1.0])
    message, notes = render_error(plot)
    assert message == "buildBoundIR: type mismatch for 'd.x' (schema='number', provided='string')"
    assert notes == []


def caught_warnings(plot):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        plot.get_commands()
    return [str(w.message) for w in caught if w.category is _tarquell.TarquellWarning]


COLOR = {"field": "g", "colorMapping-scatter": {"categories": ["a", "b"], "values": ["#ff0000", "#0000ff"]}}


@pytest.mark.parametrize("template, attached, expected", [
    (with_mapping(SCATTER, color=COLOR), {"d.x": [1.0, 2.0], "d.y": [1.0, 2.0]},
     ["panels[0].layers[0] field 'd.g' (mapping.color.field) has no column attached: "
      "the layer is drawn as if color were not mapped"]),
    (with_mapping(SCATTER, size={"field": "s"}, label={"field": "t"}), {"d.x": [1.0], "d.y": [1.0]},
     ["panels[0].layers[0] field 'd.s' (mapping.size.field) has no column attached: "
      "the layer is drawn as if size were not mapped",
      "panels[0].layers[0] field 'd.t' (mapping.label.field) has no column attached: "
      "the layer is drawn as if label were not mapped"]),
    (with_mapping(HISTOGRAM, color={"field": "g"}), {"h.v": [1.0, 2.0]},
     ["panels[0].layers[0] field 'h.g' (mapping.color.field) has no column attached: "
      "the layer is drawn as if color were not mapped"]),
    (with_mapping(SCATTER, color=COLOR), {"d.x": [1.0, 2.0], "d.y": [1.0, 2.0], "d.g": ["a", "b"]}, []),
    (with_mapping(SCATTER, color=COLOR), {"d.x": [1.0, 2.0]},
     ["panels[0].layers[0] draws nothing: field 'd.y' (mapping.y.field) has no column attached"]),
], ids=["color", "size-and-label", "histogram-color", "all-attached", "layer-draws-nothing"])
def test_a_mapped_channel_without_a_column_warns(make_plot, template, attached, expected):
    plot = make_plot(template)
    for field, data in attached.items():
        plot.with_data(field, data)
    assert caught_warnings(plot) == expected


INDEXES = ("columns 'd.x' and 'd.y' come from pandas objects whose indexes differ; columns are paired by position, "
           "not by label: use reset_index(drop=True) on each, or attach the frame with with_dataset()")


@pytest.mark.parametrize("x, y, expected", [
    (pd.Series([3.0, 1.0, 2.0]), pd.Series([3.0, 1.0, 2.0]).sort_values(), [INDEXES]),
    (pd.Series([3.0, 1.0, 2.0], index=[5, 6, 7]), pd.Series([1.0, 2.0, 3.0]), [INDEXES]),
    (pd.Series([3.0, 1.0, 2.0]), pd.Series([3.0, 1.0, 2.0]).sort_values().reset_index(drop=True), []),
    (pd.Series([3.0, 1.0, 2.0]), [1.0, 2.0, 3.0], []),
    (pd.DataFrame({"a": [1.0, 2.0]})["a"], pd.DataFrame({"b": [3.0, 4.0]})["b"], []),
], ids=["sorted", "other-labels", "reset", "list", "same-range"])
def test_pandas_columns_with_different_indexes_warn_once(make_plot, x, y, expected):
    plot = make_plot(SCATTER).with_data("d.x", x).with_data("d.y", y)
    assert caught_warnings(plot) == expected


def test_a_column_replacing_one_of_a_frame_is_compared_with_the_frame_index(make_plot):
    frame = pd.DataFrame({"x": [1.0, 2.0, 3.0], "y": [3.0, 2.0, 1.0], "g": ["a", "b", "a"], "s": [1.0, 1.0, 1.0],
                          "t": ["p", "q", "r"]}, index=[2, 1, 0])
    plot = make_plot(SCATTER).with_dataset("d", frame)
    assert caught_warnings(plot) == []
    plot.with_data("d.y", pd.Series([3.0, 2.0, 1.0]))
    assert caught_warnings(plot) == [INDEXES.replace("'d.x'", "'d.g'")]  # the first column by name
