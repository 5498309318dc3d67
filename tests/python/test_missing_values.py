"""The dataset key "missing": "error" (the default) stops at a missing or non-finite value, "skip"
leaves the rows holding one out of each layer that maps the field, with one warning per layer."""
import warnings

import numpy as np
import pandas as pd
import polars as pl
import pyarrow as pa
import pytest

import _tarquell


def scatter(missing=None, color=False):
    dataset = {"name": "d", "schema": {"x": "number", "y": "number", "g": "string"}}
    if missing is not None:
        dataset["missing"] = missing
    mapping = {"x": {"field": "x"}, "y": {"field": "y"}}
    if color:
        mapping["color"] = {"field": "g", "colorMapping-scatter": {"categories": ["a", "b"],
                                                                   "values": ["#ff0000", "#0000ff"]}}
    return {"figure": {"width": 400, "height": 300}, "datasets": [dataset],
            "panels": [{"xAxis": {"min": 0, "max": 10}, "yAxis": {"min": 0, "max": 10},
                        "layers": [{"dataset": "d", "mapping": mapping}]}]}


def rendered(plot):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        commands = plot.get_commands()
    return commands, [str(w.message) for w in caught if w.category is _tarquell.TarquellWarning]


def left_out(rows, total, fields):
    return (f"panels[0].layers[0] leaves out {rows} of {total} rows of dataset 'd' with a missing or non-finite "
            f"value in {fields}")


X = [1.0, 2.0, 3.0, 4.0, 5.0]
Y = [5.0, 4.0, 3.0, 2.0, 1.0]
G = ["a", "b", "a", "b", "a"]


@pytest.mark.parametrize("x, y", [
    (np.array([1.0, np.nan, 3.0, 4.0, 5.0]), np.array([5.0, 4.0, 3.0, np.inf, 1.0])),
    (pd.Series([1.0, np.nan, 3.0, 4.0, 5.0]), pd.Series([5.0, 4.0, 3.0, -np.inf, 1.0])),
    (pd.Series([1, None, 3, 4, 5], dtype="Int64"), pd.array([5, 4, 3, None, 1], dtype="Int64")),
    (pd.Series([1.0, None, 3.0, 4.0, 5.0], dtype=object), pd.Index(pd.array([5.0, 4.0, 3.0, None, 1.0], dtype="Float64"))),
    (pl.Series([1.0, None, 3.0, 4.0, 5.0]), pl.Series([5, 4, 3, None, 1])),
    (pa.array([1.0, None, 3.0, 4.0, 5.0]), pa.chunked_array([[5, 4], [3, None, 1]])),
    (np.ma.array(X, mask=[0, 1, 0, 0, 0]), np.ma.array(Y, mask=[0, 0, 0, 1, 0])),
], ids=["numpy", "pandas-nan", "pandas-na", "pandas-object-and-index", "polars", "pyarrow", "masked"])
def test_skip_leaves_out_the_rows_with_a_missing_value(make_plot, x, y):
    plot = make_plot(scatter("skip", color=True)).with_data("d.x", x).with_data("d.y", y).with_data("d.g", G)
    commands, caught = rendered(plot)
    kept = [0, 2, 4]
    same = (make_plot(scatter(color=True)).with_data("d.x", [X[i] for i in kept])
            .with_data("d.y", [Y[i] for i in kept]).with_data("d.g", [G[i] for i in kept]))
    assert commands == same.get_commands()
    assert caught == [left_out(2, 5, "'x', 'y'")]


def test_a_field_the_layer_does_not_map_leaves_no_row_out(make_plot):
    template = scatter("skip")
    template["datasets"][0]["schema"]["unused"] = "number"
    plot = (make_plot(template).with_data("d.x", X).with_data("d.y", Y).with_data("d.g", G)
            .with_data("d.unused", [np.nan] * 5))
    commands, caught = rendered(plot)
    assert commands == make_plot(scatter()).with_data("d.x", X).with_data("d.y", Y).with_data("d.g", G).get_commands()
    assert caught == []


def test_a_histogram_skips_too(make_plot):
    template = {"figure": {"width": 400, "height": 300},
                "datasets": [{"name": "d", "schema": {"v": "number"}, "missing": "skip"}],
                "panels": [{"layers": [{"type": "histogram", "dataset": "d", "mapping": {"data": {"field": "v"}}}]}]}
    plot = make_plot(template).with_data("d.v", [1.0, np.nan, 2.0, 2.5, np.inf, 3.0])
    commands, caught = rendered(plot)
    template["datasets"][0].pop("missing")
    assert commands == make_plot(template).with_data("d.v", [1.0, 2.0, 2.5, 3.0]).get_commands()
    assert caught == [left_out(2, 6, "'v'")]


@pytest.mark.parametrize("x, y, rows", [
    (np.full(10 ** 7, np.nan), np.zeros(10 ** 7), 10 ** 7),
    (np.arange(4.0), [None, None, None, None], 4),
], ids=["ten-million-nan", "every-row-of-one-field"])
def test_a_layer_with_every_row_missing_is_empty_with_a_warning(make_plot, x, y, rows):
    template = scatter("skip")
    template["datasets"][0]["schema"].pop("g")
    plot = make_plot(template).with_data("d.x", x).with_data("d.y", pd.Series(y, dtype=object) if isinstance(y, list) else y)
    commands, caught = rendered(plot)
    assert not [c for c in commands["commands"] if c["type"] == "markers"]
    field = "'x'" if rows == 10 ** 7 else "'y'"
    assert caught == [left_out(rows, rows, field)]


def test_the_policy_in_force_when_attaching_decides_what_is_kept(make_plot):
    nullable = pd.Series([1, None, 3, 4, 5], dtype="Int64")
    plot = make_plot(scatter()).with_data("d.y", Y)
    with pytest.raises(TypeError) as e:  # under "error" a missing value is refused at once
        plot.with_data("d.x", nullable)
    assert str(e.value) == "with_data() column 'd.x' has a missing value at row 1"
    plot.set("datasets[0].missing", "skip").with_data("d.x", nullable)  # kept as NaN
    assert rendered(plot)[1] == [left_out(1, 5, "'x'")]
    plot.set("datasets[0].missing", "error")  # what was kept now stops the render, naming the row
    with pytest.raises(RuntimeError) as e:
        plot.get_commands()
    assert str(e.value) == "resolvePlotIR: non-finite numeric value at 'panels[0].layers[0].data'"
    assert e.value.__notes__ == ["d.x row 1 is NaN"]


@pytest.mark.parametrize("g", [
    pd.Series(["a", None, "b", "b", "a"]),
    pd.Series(["a", pd.NA, "b", "b", "a"], dtype="string"),
    pd.Series(["a", None, "b", "b", "a"], dtype="category"),
    pl.Series(["a", None, "b", "b", "a"]),
    pl.Series(["a", None, "b", "b", "a"], dtype=pl.Categorical),
    pa.chunked_array([["a", None], ["b", "b", "a"]]),
    pa.array(["a", None, "b", "b", "a"], type=pa.large_string()),
    pa.array(["a", None, "b", "b", "a"]).dictionary_encode(),
], ids=["pandas-object", "pandas-string", "pandas-category", "polars", "polars-categorical", "arrow-chunked",
        "arrow-large", "arrow-dictionary"])
def test_skip_leaves_out_rows_with_a_missing_string(make_plot, g):
    plot = make_plot(scatter("skip", color=True)).with_data("d.x", X).with_data("d.y", Y).with_data("d.g", g)
    commands, caught = rendered(plot)
    kept = [0, 2, 3, 4]
    same = (make_plot(scatter(color=True)).with_data("d.x", [X[i] for i in kept])
            .with_data("d.y", [Y[i] for i in kept]).with_data("d.g", ["a", "b", "b", "a"]))
    assert commands == same.get_commands()
    assert caught == [left_out(1, 5, "'g'")]


def test_missing_strings_are_refused_under_error(make_plot):
    plot = make_plot(scatter(color=True))
    with pytest.raises(TypeError) as e:
        plot.with_data("d.g", pd.Series(["a", None, "b"]))
    assert str(e.value) == "with_data() column 'd.g' has a missing value at row 1"


def test_missing_strings_kept_under_skip_survive_copies_and_stop_a_render_under_error(make_plot):
    import copy
    import pickle
    plot = (make_plot(scatter("skip", color=True)).with_data("d.x", X).with_data("d.y", Y)
            .with_data("d.g", pl.Series(["a", "b", None, "b", "a"])))
    expected = rendered(plot)
    assert expected[1] == [left_out(1, 5, "'g'")]
    for twin in (copy.copy(plot), copy.deepcopy(plot), pickle.loads(pickle.dumps(plot))):
        assert rendered(twin) == expected
    plot.set("datasets[0].missing", "error")
    with pytest.raises(RuntimeError) as e:
        plot.get_commands()
    assert str(e.value) == ("buildBoundIR: column 'd.g' has a missing value at row 2 and dataset 'd' does not skip "
                            "missing values")


def test_masked_string_arrays_are_refused_like_other_string_arrays(make_plot):
    plot = make_plot(scatter("skip", color=True))
    with pytest.raises(TypeError) as e:
        plot.with_data("d.g", np.ma.array(np.array(G, dtype=object), mask=[0, 1, 0, 0, 0]))
    assert str(e.value) == "with_data() NumPy arrays must contain numeric data"


def test_with_dataset_follows_the_policy(make_plot):
    frame = pd.DataFrame({"x": pd.array([1, None, 3], dtype="Int64"), "y": [1.0, 2.0, np.nan], "g": ["a", "b", "a"]})
    plot = make_plot(scatter("skip", color=True)).with_dataset("d", frame)
    assert rendered(plot)[1] == [left_out(2, 3, "'x', 'y'")]
    with pytest.raises(TypeError) as e:
        make_plot(scatter(color=True)).with_dataset("d", frame)
    assert str(e.value) == "with_dataset() column 'd.x' has a missing value at row 1"


@pytest.mark.parametrize("policy", ["drop", 1, None])
def test_an_unknown_policy_is_refused(make_plot, policy):
    template = scatter()
    template["datasets"][0]["missing"] = policy
    plot = make_plot(template).with_data("d.x", X).with_data("d.y", Y)
    with pytest.raises(RuntimeError) as e:
        plot.get_commands()
    assert str(e.value) == "compileTemplateToSpec: 'datasets[0].missing' must be \"error\" or \"skip\""
