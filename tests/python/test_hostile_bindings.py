"""Hostile calls on the Python surface: forged pickles, Plots never initialised, malformed Arrow
arrays, raster scales out of range. What once crashed the interpreter runs in a child process,
which must end with a Python exception."""
import copy
import pickle
import struct
import subprocess
import sys
import textwrap

import pyarrow as pa
import pytest

import _tarquell


def run_child(script):
    """Runs `script` in a fresh interpreter; returns its stdout lines, failing on any crash."""
    done = subprocess.run([sys.executable, "-c", textwrap.dedent(script)], capture_output=True, text=True,
                          timeout=120)
    assert (done.returncode, done.stderr) == (0, "")
    return done.stdout.splitlines()


FORGED_PICKLE = """
    import json, pickle, tempfile, _tarquell

    def loads(levels):
        # A real Plot's pickle, its template text swapped for one of the same length.
        nested = b'{"a":' + b"[" * levels + b"]" * levels + b"}"
        placeholder = b'{"a":"' + b"x" * (len(nested) - 8) + b'"}'
        with tempfile.NamedTemporaryFile("wb", suffix=".json") as f:
            f.write(placeholder)
            f.flush()
            data = pickle.dumps(_tarquell.plot(f.name))
        assert data.count(placeholder) == 1
        try:
            plot = pickle.loads(data.replace(placeholder, nested))
            return "loaded " + type(plot).__name__
        except Exception as e:
            return f"{type(e).__name__}: {e}"
"""


def test_a_pickled_template_nested_too_deep_is_refused():
    lines = run_child(FORGED_PICKLE + """
    print(loads(100_000))
    print(loads(511))
    """)
    assert lines == ["ValueError: Plot pickle holds a template nested deeper than 512 levels", "loaded Plot"]


NOT_INITIALISED = "Plot object is not initialised; make Plots with plot() or plot_json()"
# Every method of a Plot, called on one made with Plot.__new__ and never initialised.
CALLS = {
    "to_png": "p.to_png()",
    "to_png-scaled": "p.to_png(scale=2, antialias=True)",
    "write_png": "p.write_png(io.BytesIO())",
    "get_commands": "p.get_commands()",
    "to_svg": "p.to_svg()",
    "write_svg": "p.write_svg(io.BytesIO())",
    "_repr_png_": "p._repr_png_()",
    "set": "p.set('figure.width', 10)",
    "set_json_raw": "p.set_json_raw('figure.width', '10')",
    "set_default_font": "p.set_default_font('font.ttf')",
    "with_data": "p.with_data('d.x', [1.0])",
    "with_dataset": "p.with_dataset('d', {'x': [1.0]})",
    "getstate": "p.__getstate__()",
    "copy": "copy.copy(p)",
    "deepcopy": "copy.deepcopy(p)",
    "pickle": "pickle.dumps(p)",
}


def test_every_method_of_a_plot_never_initialised_raises():
    script = "import copy, io, pickle, _tarquell\np = _tarquell.Plot.__new__(_tarquell.Plot)\n"
    for call in CALLS.values():
        script += f"try:\n    {call}\n    print('no error')\nexcept Exception as e:\n    print(type(e).__name__, e)\n"
    assert run_child(script) == [f"TypeError {NOT_INITIALISED}"] * len(CALLS)


def test_a_plot_made_by_new_can_still_be_unpickled_into(make_plot):
    plot = make_plot({"figure": {"width": 400, "height": 300}})
    twin = _tarquell.Plot.__new__(_tarquell.Plot)
    twin.__setstate__(plot.__getstate__())
    assert twin.get_commands() == plot.get_commands()
    assert copy.copy(twin).to_png() == plot.to_png() == pickle.loads(pickle.dumps(twin)).to_png()


def string_view(views, data):
    """A string_view array of the given (length, buffer index, offset) views over one data block."""
    packed = b"".join(struct.pack("<i4sii", length, b"abcd", index, offset) for length, index, offset in views)
    return pa.Array.from_buffers(pa.string_view(), len(views), [None, pa.py_buffer(packed), pa.py_buffer(data)])


def offsets_string(offsets, data, kind=pa.string()):
    packed = struct.pack(f"<{len(offsets)}{'q' if kind == pa.large_string() else 'i'}", *offsets)
    return pa.Array.from_buffers(kind, len(offsets) - 1, [None, pa.py_buffer(packed), pa.py_buffer(data)])


def test_the_malformed_string_view_of_a_file_is_refused_in_a_child(make_plot, tmp_path):
    template = tmp_path / "strings.json"
    template.write_text('{"datasets": [{"name": "d", "schema": {"g": "string"}}]}')
    lines = run_child(f"""
    import struct, pyarrow as pa, _tarquell
    plot = _tarquell.plot({str(template)!r})
    for length in (100, 10 ** 8):
        views = pa.py_buffer(struct.pack("<i4sii", length, b"abcd", 0, 0))
        array = pa.Array.from_buffers(pa.string_view(), 1, [None, views, pa.py_buffer(b"x" * 20)])
        array.validate()  # what pyarrow checks by default passes
        try:
            plot.with_data("d.g", array)
            print("accepted")
        except ValueError as e:
            print(e)
    """)
    assert lines == ["with_data() column 'd.g' is a malformed Arrow array: "
                     "string view at row 0 points outside its data buffers"] * 2


MALFORMED = "with_data() column 'd.g' is a malformed Arrow array: {}"


@pytest.mark.parametrize("array, problem", [
    (string_view([(13, 0, 0), (20, 0, 1)], b"y" * 20), "string view at row 1 points outside its data buffers"),
    (string_view([(13, 1, 0)], b"y" * 20), "string view at row 0 points outside its data buffers"),
    (string_view([(13, 0, -4)], b"y" * 20), "string view at row 0 points outside its data buffers"),
    (string_view([(-1, 0, 0)], b"y" * 20), "negative string length at row 0"),
    (pa.chunked_array([pa.array(["fine"], pa.string_view()), string_view([(40, 0, 0)], b"z" * 16)]),
     "string view at row 0 points outside its data buffers"),
    (offsets_string([0, 5, 3], b"abcde"), "string offsets decrease at row 1"),
    (offsets_string([0, 9, 4], b"abcdefghi", pa.large_string()), "string offsets decrease at row 1"),
    (pa.DictionaryArray.from_arrays(pa.array([0, 0], pa.int8()), string_view([(64, 0, 0)], b"w" * 16)),
     "string view at row 0 points outside its data buffers"),
], ids=["view-past-end", "view-buffer-index", "view-negative-offset", "view-negative-length", "chunked",
        "offsets-decrease", "large-offsets", "dictionary"])
def test_malformed_arrow_arrays_are_refused_before_any_row_is_read(make_plot, array, problem):
    plot = make_plot({"datasets": [{"name": "d", "schema": {"g": "string"}}]})
    with pytest.raises(ValueError) as e:
        plot.with_data("d.g", array)
    assert str(e.value) == MALFORMED.format(problem)


LONG = "x" * 10**7  # 30 rows of it pass the text a column may hold


@pytest.mark.parametrize("column", [
    [LONG] * 30,
    pa.DictionaryArray.from_arrays(pa.array([0] * 30, pa.int8()), pa.array([LONG])),
    pa.array([LONG] * 30, pa.large_string()),
], ids=["list", "arrow-dictionary", "arrow"])
def test_one_long_string_repeated_is_refused_before_memory_runs_out(make_plot, column):
    plot = make_plot({"datasets": [{"name": "d", "schema": {"g": "string"}}]})
    with pytest.raises(ValueError) as e:
        plot.with_data("d.g", column)
    assert str(e.value) == "with_data() column 'd.g' holds more than 268435456 bytes of text"


SCALED = {"figure": {"width": 400, "height": 300, "title": {"text": "Big title", "fontSize": 1000}}}


@pytest.mark.parametrize("scale, message", [
    (10, "to_png() scale '10' makes text of 10000 px, more than 4096 px; "
         "this plot's largest text (1000 px) allows a scale of at most 4.096"),
    (0.001, "to_png() scale '0.001' makes the canvas 0x0, an empty image; "
            "this plot needs a scale of at least 0.0016666666666666668"),
    (0.0016, "to_png() scale '0.0016' makes the canvas 1x0, an empty image; "
             "this plot needs a scale of at least 0.0016666666666666668"),
])
def test_scales_that_cannot_be_drawn_are_refused_naming_the_scale(make_plot, scale, message):
    plot = make_plot(SCALED)
    assert plot.to_png()  # scale 1 draws
    with pytest.raises(ValueError) as e:
        plot.to_png(scale=scale)
    assert str(e.value) == message
    assert plot.to_png(scale=4.096)
    assert plot.to_png(scale=0.0016666666666666668)
