"""Plot.with_dataset: every schema field of one dataset from a frame's columns."""
import numpy as np
import pandas as pd
import polars as pl
import pyarrow as pa
import pytest

TEMPLATE = {
    "datasets": [{"name": "flowers", "schema": {"length": "number", "width": "number", "species": "string"}},
                 {"name": "other", "schema": {"v": "number"}}],
    "panels": [{"layers": [{
        "type": "scatter", "dataset": "flowers",
        "mapping": {"x": {"field": "length"}, "y": {"field": "width"},
                    "color": {"field": "species", "colorMapping-scatter": {
                        "type": "bins", "categories": ["a", "b"], "values": ["#ff0000", "#0000ff"]}}},
    }]}],
}
COLUMNS = {"length": [5.0, 6.0, 7.0], "width": [3.0, 1.0, 2.0], "species": ["a", "b", "a"]}


def by_columns(make_plot, columns=COLUMNS):
    plot = make_plot(TEMPLATE)
    for field, values in columns.items():
        plot.with_data(f"flowers.{field}", values)
    return plot.get_commands()


def pandas_frame():
    # Rows reordered: columns are read by position, not by the frame's index labels.
    return pd.DataFrame({**COLUMNS, "extra": [0, 0, 0]}, index=[2, 0, 1])


@pytest.mark.parametrize(
    "frame",
    [
        pandas_frame(),
        pd.DataFrame(COLUMNS).astype({"species": "category"}),
        pl.DataFrame(COLUMNS),
        pa.table(COLUMNS),
        pa.concat_tables([pa.table(COLUMNS).slice(0, 1), pa.table(COLUMNS).slice(1)]),  # two chunks
        pa.record_batch(COLUMNS),
        {**COLUMNS, "unused": "not a column"},
        {k: np.array(v) if k != "species" else pd.Series(v) for k, v in COLUMNS.items()},
    ],
)
def test_frames_attach_every_schema_field(make_plot, frame):
    plot = make_plot(TEMPLATE)
    assert plot.with_dataset("flowers", frame) is plot
    assert plot.get_commands() == by_columns(make_plot)
    assert plot.withDataset(name="flowers", frame=frame) is plot


def key_error(call):
    with pytest.raises(KeyError) as e:
        call()
    return e.value.args[0]


@pytest.mark.parametrize(
    "frame, columns",
    [
        (pd.DataFrame({"length": [1.0], "species": ["a"], "extra": [0]}), "'length', 'species', 'extra'"),
        (pl.DataFrame({"species": ["a"], "length": [1.0]}), "'species', 'length'"),
        (pa.table({"length": [1.0], "species": ["a"]}), "'length', 'species'"),
        ({"length": [1.0], "species": ["a"]}, "'length', 'species'"),
    ],
)
def test_a_schema_field_without_a_column(make_plot, frame, columns):
    plot = make_plot(TEMPLATE)
    assert key_error(lambda: plot.with_dataset("flowers", frame)) == (
        "with_dataset() frame has no column for 'width' of dataset 'flowers' "
        f"(schema fields: 'length', 'species', 'width'; frame columns: {columns})")
    assert key_error(lambda: plot.with_dataset("flowers", {})) == (
        "with_dataset() frame has no column for 'length', 'species', 'width' of dataset 'flowers' "
        "(schema fields: 'length', 'species', 'width'; frame columns: none)")


def test_undeclared_dataset_and_broken_template(make_plot):
    plot = make_plot(TEMPLATE)
    assert key_error(lambda: plot.with_dataset("trees", pd.DataFrame(COLUMNS))) == (
        "with_dataset() dataset 'trees' is not declared in the template (declared: 'flowers', 'other')")
    plot.set("figure.width", "wide")
    with pytest.raises(RuntimeError) as rendered:
        plot.get_commands()
    with pytest.raises(RuntimeError) as attached:
        plot.with_dataset("flowers", pd.DataFrame(COLUMNS))
    assert str(attached.value) == str(rendered.value)


@pytest.mark.parametrize(
    "frame, error, message",
    [
        (3, TypeError,
         "with_dataset() expects a DataFrame, an Arrow table or record batch, or a mapping of names to columns"),
        (pl.DataFrame({**COLUMNS, "width": [1.0, None, 2.0]}), TypeError,
         "with_dataset() column 'flowers.width' has a missing value at row 1"),
        ({**COLUMNS, "length": np.zeros((3, 2))}, ValueError, "with_dataset() NumPy arrays must be 1D"),
    ],
)
def test_a_bad_column_leaves_the_plot_unchanged(make_plot, frame, error, message):
    plot = make_plot(TEMPLATE)
    for field, values in COLUMNS.items():
        plot.with_data(f"flowers.{field}", values)
    with pytest.raises(error) as e:
        plot.with_dataset("flowers", frame)
    assert str(e.value) == message
    assert plot.get_commands() == by_columns(make_plot)


def test_column_types_are_checked_at_render_as_for_with_data(make_plot):
    plot = make_plot(TEMPLATE).with_dataset("flowers", {**COLUMNS, "species": [1.0, 2.0, 3.0]})
    with pytest.raises(RuntimeError) as e:
        plot.get_commands()
    assert str(e.value) == "buildBoundIR: type mismatch for 'flowers.species' (schema='string', provided='number')"
