"""with_data from pandas, polars, pyarrow, masked arrays and typed buffers: read by position."""
import array
import datetime

import numpy as np
import pandas as pd
import polars as pl
import pyarrow as pa
import pytest

# Strings of more than 12 bytes sit outside an Arrow string view.
LONG, LONG_UTF8 = "a string longer than twelve bytes", "é and more than twelve bytes"
TEMPLATE = {
    "datasets": [{"name": "d", "schema": {"x": "number", "y": "number", "g": "string"}}],
    "panels": [{"layers": [{
        "type": "scatter", "dataset": "d",
        "mapping": {"x": {"field": "x"}, "y": {"field": "y"},
                    "color": {"field": "g", "colorMapping-scatter": {
                        "type": "bins", "categories": ["a", "b", "c", LONG, LONG_UTF8],
                        "values": ["#ff0000", "#00ff00", "#0000ff", "#ffff00", "#00ffff"]}}},
    }]}],
}
COLUMNS = {"x": [1.0, 2.0, 3.0], "y": [30.0, 20.0, 10.0], "g": ["a", "b", "c"]}


def commands(make_plot, **replaced):
    plot = make_plot(TEMPLATE)
    for field, data in {**COLUMNS, **replaced}.items():
        assert plot.with_data(f"d.{field}", data) is plot
    return plot.get_commands()


def sorted_series():
    # Labels 1, 2, 0 after sorting: reading by label would draw 3, 1, 2 against y.
    return pd.Series([3.0, 1.0, 2.0]).sort_values()


def filtered_series():
    s = pd.Series([9.0, 1.0, 9.0, 2.0, 3.0])
    return s[s < 5]


@pytest.mark.parametrize(
    "field, data, same_as",
    [
        ("x", sorted_series(), [1.0, 2.0, 3.0]),
        ("x", filtered_series(), [1.0, 2.0, 3.0]),
        ("x", pd.Series([1, 2, 3], index=["p", "q", "r"]), [1, 2, 3]),
        ("x", pd.Series([1, 2, 3], dtype="Int64"), [1, 2, 3]),
        ("x", pd.Series([3, 1, 2], dtype="uint8").sort_values(), [1, 2, 3]),
        ("x", pd.Series([True, False, True]), [1.0, 0.0, 1.0]),
        ("x", pd.Series([True, False, True], dtype="boolean"), [1.0, 0.0, 1.0]),
        ("x", pd.Index([5, 6, 7]), [5, 6, 7]),
        ("x", pd.DataFrame({"v": [1.0, 2.0, 3.0], "w": [4.0, 5.0, 6.0]})["w"], [4.0, 5.0, 6.0]),
        ("x", pl.Series([1.5, 2.5, 3.5]), [1.5, 2.5, 3.5]),
        ("x", pl.Series([1, 2, 3], dtype=pl.Int16), [1, 2, 3]),
        ("x", pa.array([1, 2, 3], type=pa.uint32()), [1, 2, 3]),
        ("x", pa.array([None, 1.0, 2.0, 3.0], type=pa.float32())[1:], [1.0, 2.0, 3.0]),  # sliced: an offset
        ("x", pa.chunked_array([[1, 2], [3]]), [1, 2, 3]),
        ("x", pa.array([True, False, True]), [1.0, 0.0, 1.0]),
        ("x", array.array("i", [4, 5, 6]), [4, 5, 6]),
        ("x", memoryview(array.array("d", [4.0, 5.0, 6.0])), [4.0, 5.0, 6.0]),
        ("x", [np.int64(1), np.float32(2.5), 3], [1, 2.5, 3]),
        ("x", [np.uint8(200), np.int16(-3), np.float16(0.5)], [200, -3, 0.5]),
        ("x", np.ma.array([1.0, 2.0, 3.0], mask=[False, False, False]), [1.0, 2.0, 3.0]),
        ("g", pd.Series(["c", "a", "b"], index=[9, 8, 7]).sort_index(), ["b", "a", "c"]),
        ("g", pd.Series(["a", "b", "c"], dtype=object), ["a", "b", "c"]),
        ("g", pd.Series(["b", "a", "b"], dtype="category"), ["b", "a", "b"]),
        ("g", pd.Index(["c", "b", "a"]), ["c", "b", "a"]),
        ("g", pl.Series(["a", "c", LONG]), ["a", "c", LONG]),
        ("g", pl.Series(["b", "b", "a"], dtype=pl.Categorical), ["b", "b", "a"]),
        ("g", pa.array(["a", "b", "c"], type=pa.large_string()), ["a", "b", "c"]),
        ("g", pa.array(["x", "a", "b", "c"])[1:], ["a", "b", "c"]),
        ("g", pa.array(["c", "a", "c"]).dictionary_encode(), ["c", "a", "c"]),
        ("g", pa.chunked_array([["a"], [LONG_UTF8, LONG]], type=pa.string_view()), ["a", LONG_UTF8, LONG]),
    ],
)
def test_objects_of_other_libraries_draw_like_the_same_list(make_plot, field, data, same_as):
    assert commands(make_plot, **{field: data}) == commands(make_plot, **{field: same_as})


def test_pandas_float64_is_held_without_copy(make_plot):
    values = np.array([1.0, 2.0, 3.0])
    plot = make_plot(TEMPLATE).with_data("d.y", COLUMNS["y"]).with_data("d.g", COLUMNS["g"])
    plot.with_data("d.x", pd.Series(values, copy=False))
    before = plot.get_commands()
    values *= 2  # the Series' own buffer
    assert plot.get_commands() != before
    assert plot.get_commands() == commands(make_plot, x=[2.0, 4.0, 6.0])


MISSING = "with_data() column 'd.x' has a missing value at row {}"


@pytest.mark.parametrize(
    "data, row",
    [
        (pd.Series([1, None, 3], dtype="Int64"), 1),
        (pd.Series([1.0, pd.NA, 3.0], dtype=object), 1),
        (pd.Series(["a", None, "b"]), 1),
        (pd.Series(["a", "b", np.nan], dtype=object), 2),
        (pd.Series(["a", "b", None], dtype="category"), 2),
        (pd.Series([True, None], dtype="boolean"), 1),
        (pl.Series([1.0, 2.0, None]), 2),
        (pl.Series([None, "b"]), 0),
        (pl.Series(["a", None], dtype=pl.Categorical), 1),
        (pa.chunked_array([[1, 2], [3, None]]), 3),
        (pa.array([None, 1, 2, None])[1:], 2),
        (pa.array(["a", "b", None]).dictionary_encode(), 2),
        (pa.array([None, None]), 0),
        (np.ma.array([1.0, 2.0, 3.0, 4.0], mask=[0, 0, 1, 1]), 2),
        (np.ma.masked_invalid([1.0, np.inf]), 1),
        (pd.array([1, None, 3], dtype="Int64"), 1),
        (pd.Index(pd.array([1, 2, None], dtype="Int64")), 2),
        (pd.array([None, 1.5], dtype="Float64"), 0),
        (pd.array([1, None], dtype="int64[pyarrow]"), 1),
    ],
)
def test_missing_values_are_refused_with_field_and_row(make_plot, data, row):
    def one_row():
        return make_plot(TEMPLATE).with_data("d.x", [7.0]).with_data("d.y", [7.0]).with_data("d.g", ["a"])

    plot = one_row()
    with pytest.raises(TypeError) as e:
        plot.with_data("d.x", data)
    assert str(e.value) == MISSING.format(row)
    assert plot.get_commands() == one_row().get_commands()  # unchanged


DURATIONS = "with_data() column 'd.x' holds durations, which no axis shows"


@pytest.mark.parametrize(
    "data",
    [
        np.array([1, 2], dtype="timedelta64[s]"),
        pd.Series(pd.to_timedelta([1, 2], unit="s")),
        pl.Series([datetime.timedelta(seconds=1)]),
        pa.array([1, 2], type=pa.duration("s")),
        [np.timedelta64(1, "s")],
        pd.Series(pd.period_range("2020-01-01", periods=3, freq="D")),
        pd.period_range("2020-01-01", periods=3, freq="D"),
        pd.period_range("2020-01", periods=2, freq="M").array,
    ],
)
def test_durations_are_refused(make_plot, data):
    with pytest.raises(TypeError) as e:
        make_plot(TEMPLATE).with_data("d.x", data)
    if isinstance(data, list):  # a list keeps the list rules: its items are neither numbers nor strings
        assert str(e.value) == "with_data() sequence items must be numbers or strings"
    else:
        assert str(e.value) == DURATIONS


class RaisingArray:
    def __array__(self, dtype=None, copy=None):
        raise ZeroDivisionError("no array today")


class TwoDimensional:
    def __array__(self, dtype=None, copy=None):
        return np.zeros((2, 3))


@pytest.mark.parametrize(
    "data, error, message",
    [
        (RaisingArray(), ZeroDivisionError, "no array today"),
        (TwoDimensional(), ValueError, "with_data() column 'd.x' must be one-dimensional, got 2 dimensions"),
        (pd.DataFrame({"a": [1.0]}), ValueError,
         "with_data() column 'd.x' must be one-dimensional, got a table of several columns "
         "(attach its columns one by one or use with_dataset())"),
        (pl.DataFrame({"a": [1.0]}), ValueError,
         "with_data() column 'd.x' must be one-dimensional, got a table of several columns "
         "(attach its columns one by one or use with_dataset())"),
        (pd.Series([1 + 2j]), TypeError, "with_data() column 'd.x' has type 'complex128', which is neither numeric nor string"),
        (pa.array([b"raw"]), TypeError, "with_data() column 'd.x' has type 'Arrow z', which is neither numeric nor string"),
        (pd.Series([1.0, "a"], dtype=object), TypeError, "numeric data sequences cannot contain non-numeric values"),
        (pd.Series(["a", 1.0], dtype=object), TypeError, "string data sequences cannot contain non-string values"),
        (pd.Series([{}], dtype=object), TypeError, "with_data() sequence items must be numbers or strings"),
    ],
)
def test_bad_objects_give_clear_errors(make_plot, data, error, message):
    with pytest.raises(error) as e:
        make_plot(TEMPLATE).with_data("d.x", data)
    assert str(e.value) == message
