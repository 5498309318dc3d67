"""Plot.with_data: NumPy arrays and Python sequences."""
import array
import gc
import sys
import weakref

import numpy as np
import pytest

import _tarquell


@pytest.fixture
def plot(tmp_path):
    (tmp_path / "t.json").write_text("{}")
    return _tarquell.plot(str(tmp_path / "t"))


class Seq:
    """A sequence that is neither list nor tuple; item access may raise."""

    def __init__(self, items, fail_at=None):
        self.items, self.fail_at = items, fail_at

    def __len__(self):
        return len(self.items)

    def __getitem__(self, i):
        if i == self.fail_at:
            raise KeyError("boom")
        return self.items[i]


@pytest.mark.parametrize(
    "data",
    [
        np.arange(5.0),
        np.arange(5, dtype=np.int32),
        np.array([True, False]),
        np.arange(10.0)[::2],
        np.asfortranarray(np.arange(4.0)),
        np.array(["1.5", "2"]),  # strings NumPy can cast to numbers
        np.array([], dtype=np.float64),
        [1, 2.5, 3],
        (1.0, 2.0),
        [np.float64(1.0), 2],
        [np.int64(1), np.float32(2.0)],
        [1.0, np.uint64(2**64 - 1)],
        ["a", "b", ""],
        [],
        range(10),
        b"\x00\xff",
        Seq([1.0, 2.0]),
        Seq(["x", "y"]),
    ],
)
def test_accepted_columns_return_the_plot(plot, data):
    assert plot.with_data("d.x", data) is plot
    assert plot.withData(dataset_field="d.x.y", data=data) is plot


@pytest.mark.parametrize(
    "data, error, message",
    [
        (np.zeros((2, 2)), ValueError, "with_data() NumPy arrays must be 1D"),
        (np.array(1.0), ValueError, "with_data() NumPy arrays must be 1D"),
        (np.array(["a", "b"]), TypeError, "with_data() NumPy arrays must contain numeric data"),
        (np.array([{}, 1.0], dtype=object), TypeError, "with_data() NumPy arrays must contain numeric data"),
        ([True, 1.0], TypeError, "with_data() boolean sequences are not supported yet"),
        ([None], TypeError, "with_data() sequence items must be numbers or strings"),
        ([[1.0]], TypeError, "with_data() sequence items must be numbers or strings"),
        ([np.bool_(True)], TypeError, "with_data() sequence items must be numbers or strings"),
        ([np.complex128(1j)], TypeError, "with_data() sequence items must be numbers or strings"),
        ([1.0, "a"], TypeError, "numeric data sequences cannot contain non-numeric values"),
        ([1, True], TypeError, "numeric data sequences cannot contain non-numeric values"),
        ([1.0, np.bool_(True)], TypeError, "numeric data sequences cannot contain non-numeric values"),
        ([np.int8(1), np.complex64(1j)], TypeError, "numeric data sequences cannot contain non-numeric values"),
        (Seq([1.0, None]), TypeError, "numeric data sequences cannot contain non-numeric values"),
        (["a", 1.0], TypeError, "string data sequences cannot contain non-string values"),
        (("a", None), TypeError, "string data sequences cannot contain non-string values"),
        ("abc", TypeError, "with_data() expects a 1D sequence or NumPy array"),
        ({"a": 1}, TypeError, "with_data() expects a 1D sequence or NumPy array"),
        ({1.0}, TypeError, "with_data() expects a 1D sequence or NumPy array"),
        (None, TypeError, "with_data() expects a 1D sequence or NumPy array"),
        (3.0, TypeError, "with_data() expects a 1D sequence or NumPy array"),
        (np.float64(2.5), TypeError, "with_data() expects a 1D sequence or NumPy array"),
        (np.int64(3), TypeError, "with_data() expects a 1D sequence or NumPy array"),
        (np.bool_(True), TypeError, "with_data() expects a 1D sequence or NumPy array"),
        (iter([1.0]), TypeError, "with_data() expects a 1D sequence or NumPy array"),
    ],
)
def test_refused_columns(plot, data, error, message):
    with pytest.raises(error) as e:
        plot.with_data("d.x", data)
    assert str(e.value) == message


@pytest.mark.parametrize(
    "field, message",
    [
        ("", "withData: datasetField cannot be empty"),
        ("plain", "withData: expected format 'dataset.field'"),
        (".x", "withData: expected format 'dataset.field'"),
        ("d.", "withData: expected format 'dataset.field'"),
    ],
)
def test_dataset_field_format(plot, field, message):
    for data in ([1.0], ["s"], np.arange(2.0), []):
        with pytest.raises(ValueError) as e:
            plot.with_data(field, data)
        assert str(e.value) == message


def test_bad_data_is_reported_before_a_bad_field(plot):
    with pytest.raises(TypeError) as e:
        plot.with_data("", [1.0, "a"])
    assert str(e.value) == "numeric data sequences cannot contain non-numeric values"


def test_python_errors_of_the_sequence_propagate(plot):
    with pytest.raises(KeyError):
        plot.with_data("d.x", Seq([1.0, 2.0, 3.0], fail_at=1))

    class BadLength(Seq):
        def __len__(self):
            raise OverflowError("len")

    with pytest.raises(OverflowError):
        plot.with_data("d.x", BadLength([1.0]))
    with pytest.raises(UnicodeEncodeError):
        plot.with_data("d.x", ["ok", "\udcff"])


def test_int_too_large_for_a_double_is_a_cast_error(plot):
    with pytest.raises(RuntimeError):
        plot.with_data("d.x", [1.0, 10**400])


def test_float64_arrays_are_held_without_copy(tmp_path):
    (tmp_path / "t.json").write_text("{}")
    plot = _tarquell.plot(str(tmp_path / "t"))
    held = np.arange(5.0)
    before = sys.getrefcount(held)
    plot.with_data("d.x", held)
    assert sys.getrefcount(held) == before + 1  # the array itself is held, not a copy

    converted = np.arange(5, dtype=np.int32)
    strided = np.arange(10.0)[::2]
    for array in (converted, strided):
        before = sys.getrefcount(array)
        plot.with_data("d.y", array)
        assert sys.getrefcount(array) == before  # a converted copy is held instead

    alive = weakref.ref(held)
    del held
    gc.collect()
    assert alive() is not None  # kept alive by the Plot
    plot.with_data("d.x", [1.0])  # replacing the column releases the array
    gc.collect()
    assert alive() is None
    held = np.arange(3.0)
    alive = weakref.ref(held)
    plot.with_data("d.x", held)
    del held
    gc.collect()
    assert alive() is not None
    del plot
    gc.collect()
    assert alive() is None


SCATTER = {"datasets": [{"name": "d", "schema": {"x": "number", "y": "number"}}],
           "panels": [{"layers": [{"dataset": "d", "mapping": {"x": {"field": "x"}, "y": {"field": "y"}}}]}]}


def test_a_misaligned_float64_array_is_read_right(make_plot):
    raw = b"\0" + np.array([1.0, 2.0, 4.0]).tobytes()
    misaligned = np.frombuffer(raw, offset=1)
    assert not misaligned.flags.aligned and misaligned.flags.c_contiguous
    plot = make_plot(SCATTER).with_data("d.x", misaligned).with_data("d.y", [3.0, 2.0, 1.0])
    same = make_plot(SCATTER).with_data("d.x", [1.0, 2.0, 4.0]).with_data("d.y", [3.0, 2.0, 1.0])
    assert plot.get_commands() == same.get_commands()
    assert plot.to_png() == same.to_png()


@pytest.mark.parametrize("make", [
    lambda: array.array("d", [1.0, 2.0, 4.0]),
    lambda: array.array("i", [1, 2, 4]),
    lambda: bytearray(b"\x01\x02\x04"),
], ids=["array-d", "array-i", "bytearray"])
def test_plain_buffers_are_converted_when_attached(make_plot, make):
    data = make()
    plot = make_plot(SCATTER).with_data("d.x", data).with_data("d.y", [3.0, 2.0, 1.0])
    before = plot.get_commands()
    data.append(8)  # the caller's buffer stays free to grow
    data[0] = 0
    assert plot.get_commands() == before
    assert before == make_plot(SCATTER).with_data("d.x", [1.0, 2.0, 4.0]).with_data("d.y", [3.0, 2.0, 1.0]).get_commands()


def test_large_list_and_non_utf8_field_names(plot):
    assert plot.with_data("d.x", [float(i) for i in range(1_000_000)]) is plot
    assert plot.with_data(b"d\xff.x\xfe", [1.0]) is plot
