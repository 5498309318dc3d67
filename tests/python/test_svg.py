"""Plot.to_svg / write_svg end to end: well-formed documents that an independent SVG
renderer (rsvg-convert) draws like the anti-aliased PNG of the same plot."""
import io
import json
import os
import pathlib
import subprocess
import sys
import warnings
import xml.etree.ElementTree as ET

import numpy as np
import pytest
from PIL import Image

import _tarquell

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "examples"))
import render_all  # noqa: E402

SVG_NS = "{http://www.w3.org/2000/svg}"
# Per channel: renderers smooth edges differently, and text is filled from the outline
# by each with its own rasteriser.
TOLERANCE = 16
NO_PADDING = {"left": 0, "right": 0, "top": 0, "bottom": 0}


def rasterise_svg(svg_text, tmp_path):
    source = tmp_path / "figure.svg"
    source.write_text(svg_text, encoding="utf-8")
    target = tmp_path / "figure_svg.png"
    subprocess.run(["rsvg-convert", "-o", str(target), str(source)], check=True)
    return np.asarray(Image.open(target).convert("RGBA"), dtype=np.int16)


def smooth_png(plot, tmp_path):
    target = tmp_path / "figure_aa.png"
    plot.write_png(str(target), antialias=True)
    return np.asarray(Image.open(target).convert("RGBA"), dtype=np.int16)


def edge_pixels(image):
    """Pixels whose 3x3 neighbourhood is not one colour."""
    padded = np.pad(image, ((1, 1), (1, 1), (0, 0)), mode="edge")
    edge = np.zeros(image.shape[:2], dtype=bool)
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            shifted = padded[1 + dy:1 + dy + image.shape[0], 1 + dx:1 + dx + image.shape[1]]
            edge |= (shifted != image).any(axis=2)
    return edge


def assert_agrees(plot, tmp_path):
    svg = plot.to_svg()
    ET.fromstring(svg.encode("utf-8"))
    vector = rasterise_svg(svg, tmp_path)
    raster = smooth_png(plot, tmp_path)
    assert vector.shape == raster.shape
    off = (np.abs(vector - raster) > TOLERANCE).any(axis=2)
    assert off.mean() <= 0.01, f"{off.sum()} of {off.size} pixels differ"
    near_edges = edge_pixels(raster) | edge_pixels(vector)
    assert not (off & ~near_edges).any(), f"pixels differ away from edges at {np.argwhere(off & ~near_edges)[:5]}"


@pytest.mark.parametrize("template", render_all.examples(), ids=lambda p: p.stem)
def test_every_example_renders_alike_from_svg(template, tmp_path):
    assert_agrees(render_all.load_example(template), tmp_path)


def figure(layers=(), texts=(), background="#ffffff", width=160, height=120):
    """One panel filling the figure, its axes hidden, with the given layers and title texts."""
    hidden = {"visible": False}
    panel = {"padding": NO_PADDING, "background": "#ffffff", "xAxis": {"min": 0, "max": 100, **hidden},
             "yAxis": {"min": 0, "max": 100, **hidden}, "layers": list(layers)}
    template = {"version": "2.0",
                "figure": {"width": width, "height": height, "padding": NO_PADDING, "background": background},
                "datasets": [{"name": "d", "schema": {"x": "number", "y": "number"}}],
                "layout": {"rows": 1, "cols": 1}, "panels": [panel]}
    if texts:
        template["figure"]["title"] = {"text": texts[0], "fontSize": 20}
    return template


def scatter(shape, size, color="#2255aa", opacity=1.0):
    return {"type": "scatter", "dataset": "d", "opacity": opacity,
            "mapping": {"x": {"field": "x"}, "y": {"field": "y"}},
            "style": {"markerShape": shape, "markerSize": size, "fillColor": color, "strokeWidth": 0}}


XS = [5.0, 20.3, 33.3, 50.0, 61.7, 80.2, 95.0, 47.5]
YS = [10.0, 90.0, 45.5, 50.0, 12.1, 77.7, 95.0, 52.0]


@pytest.mark.parametrize("shape,size,opacity", [
    ("circle", 6, 1.0), ("circle", 17, 0.5), ("square", 9, 1.0), ("diamond", 12, 0.8), ("triangle", 14, 1.0),
    ("circle", 1, 1.0),
], ids=lambda v: str(v))
def test_markers_render_alike(make_plot, tmp_path, shape, size, opacity):
    plot = make_plot(figure([scatter(shape, size, opacity=opacity)]))
    plot.with_data("d.x", XS).with_data("d.y", YS)
    assert_agrees(plot, tmp_path)


def test_text_is_glyph_outlines_placed_like_the_raster(make_plot, tmp_path):
    plot = make_plot(figure(texts=["Tarquell <&> 42"], width=300, height=80))
    plot.with_data("d.x", [1.0]).with_data("d.y", [1.0])
    svg = plot.to_svg()
    root = ET.fromstring(svg)
    assert root.findall(f".//{SVG_NS}text") == []
    labels = [g.get("aria-label") for g in root.iter(f"{SVG_NS}g") if g.get("aria-label")]
    assert labels == ["Tarquell <&> 42"]
    assert_agrees(plot, tmp_path)


@pytest.mark.parametrize("text", [
    "a < b & c > \"d\" 'e'", "line\nbreak\ttab", "nul\x00bell\x07esc\x1b",
    "caf\u00e9 \u20ac \U0001F33C", "]]> <!-- --> <![CDATA[", "\ufffe\uffff",
])
def test_any_text_gives_a_well_formed_document(make_plot, text):
    plot = make_plot(figure(texts=["x"]))
    plot.with_data("d.x", [1.0]).with_data("d.y", [1.0])
    plot.set("figure.title.text", text)
    root = ET.fromstring(plot.to_svg().encode("utf-8"))
    labels = [g.get("aria-label") for g in root.iter(f"{SVG_NS}g") if g.get("aria-label")]
    expected = "".join(c if (c >= " " or c in "\t\n\r") and c not in "\ufffe\uffff" else "\ufffd" for c in text)
    assert labels == [expected]


def test_text_that_is_not_utf8_is_replaced(tmp_path, font_path):
    template = json.dumps(figure(texts=["TITLE"])).encode("ascii").replace(b"TITLE", b"bad \xff \xed\xa0\x80 end")
    path = tmp_path / "raw.json"
    path.write_bytes(template)
    plot = _tarquell.plot(str(path)).set_default_font(font_path)
    plot.with_data("d.x", [1.0]).with_data("d.y", [1.0])
    root = ET.fromstring(plot.to_svg().encode("utf-8"))
    labels = [g.get("aria-label") for g in root.iter(f"{SVG_NS}g") if g.get("aria-label")]
    assert labels == ["bad \ufffd \ufffd\ufffd\ufffd end"]


def test_svg_renders_raise_the_pipeline_warnings(make_plot):
    plot = make_plot(figure([scatter("circle", 6)]))
    plot.with_data("d.x", XS).with_data("d.y", YS).set("figure.titel", 1)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        plot.to_svg()
    assert [(w.category, str(w.message)) for w in caught] == [
        (_tarquell.TarquellWarning, "unknown template key 'figure.titel'; did you mean 'title'?")]


def test_write_svg_to_path_file_and_stream(make_plot, tmp_path):
    plot = make_plot(figure([scatter("circle", 6)]))
    plot.with_data("d.x", XS).with_data("d.y", YS)
    expected = plot.to_svg()
    plot.write_svg(str(tmp_path / "a.svg"))
    plot.writeSvg(tmp_path / "b.svg")
    plot.write_svg(bytes(tmp_path / "c.svg"))
    for name in ("a.svg", "b.svg", "c.svg"):
        assert (tmp_path / name).read_text(encoding="utf-8") == expected
    binary, text = io.BytesIO(), io.StringIO()
    plot.write_svg(binary)
    plot.write_svg(text)
    assert binary.getvalue() == expected.encode("utf-8")
    assert text.getvalue() == expected
    assert plot.toSvg() == expected


def test_write_svg_errors(make_plot, tmp_path):
    plot = make_plot(figure([scatter("circle", 6)]))
    plot.with_data("d.x", XS).with_data("d.y", YS)
    missing = tmp_path / "missing" / "a.svg"
    with pytest.raises(RuntimeError) as err:
        plot.write_svg(str(missing))
    assert str(err.value) == f"writeSvg: failed to write '{missing}'"
    assert not missing.parent.exists()
    with pytest.raises(TypeError) as err:
        plot.write_svg(42)
    assert str(err.value) == "write_svg() output must be a path (str, bytes or os.PathLike) or a file object, not int"
    no_font = make_plot(figure(), font=None)
    with pytest.raises(ValueError) as err:
        no_font.to_svg()
    assert str(err.value) == "to_svg() requires a default font in Python; call set_default_font(path_to_ttf) first"


class Counts:
    """A writer that takes the document and reports `count` as what it wrote."""

    def __init__(self, count):
        self.count = count

    def write(self, data):
        return self.count(data) if callable(self.count) else self.count


@pytest.mark.parametrize("count, error, message", [
    (lambda data: len(data) - 1, OSError, "write_svg() file object wrote {short} of {size} bytes"),
    (0, OSError, "write_svg() file object wrote 0 of {size} bytes"),
    (-1, OSError, "write_svg() file object wrote -1 of {size} bytes"),
    (10 ** 30, OSError, "write_svg() file object wrote 1000000000000000000000000000000 of {size} bytes"),
    (2.0, TypeError, "write_svg() file object's write() returned float, not the number of bytes written"),
    ("ok", TypeError, "write_svg() file object's write() returned str, not the number of bytes written"),
], ids=["short", "zero", "minus-one", "huge", "float", "str"])
def test_write_svg_never_reports_a_short_write_as_success(make_plot, count, error, message):
    plot = make_plot(figure([scatter("circle", 6)])).with_data("d.x", XS).with_data("d.y", YS)
    size = len(plot.to_svg().encode("utf-8"))
    with pytest.raises(error) as e:
        plot.write_svg(Counts(count))
    assert type(e.value) is error
    assert str(e.value) == message.format(short=size - 1, size=size)


def test_write_svg_into_a_full_non_blocking_pipe_fails(make_plot):
    xs = np.linspace(1.0, 99.0, 20000)
    plot = make_plot(figure([scatter("square", 3)])).with_data("d.x", xs).with_data("d.y", xs[::-1].copy())
    size = len(plot.to_svg().encode("utf-8"))
    read_end, write_end = os.pipe()
    os.set_blocking(write_end, False)
    try:
        with os.fdopen(write_end, "wb", buffering=0, closefd=False) as pipe:
            with pytest.raises(OSError) as e:
                plot.write_svg(pipe)
        taken = len(os.read(read_end, size))
    finally:
        os.close(read_end)
        os.close(write_end)
    assert taken < size
    assert str(e.value) == f"write_svg() file object wrote {taken} of {size} bytes"


@pytest.mark.parametrize("encoding", ["utf-8", "UTF8", "utf_8"])
def test_write_svg_into_utf8_text_streams(make_plot, encoding):
    plot = make_plot(figure([scatter("circle", 6)], texts=["Größe €"]))
    plot.with_data("d.x", XS).with_data("d.y", YS)
    raw = io.BytesIO()
    stream = io.TextIOWrapper(raw, encoding=encoding)
    plot.write_svg(stream)
    stream.flush()
    assert raw.getvalue() == plot.to_svg().encode("utf-8")
    ET.fromstring(raw.getvalue())


@pytest.mark.parametrize("encoding", ["latin-1", "utf-16", "ascii"])
def test_write_svg_refuses_text_streams_of_other_encodings(make_plot, encoding):
    plot = make_plot(figure([scatter("circle", 6)])).with_data("d.x", XS).with_data("d.y", YS)
    raw = io.BytesIO()
    stream = io.TextIOWrapper(raw, encoding=encoding)
    with pytest.raises(ValueError) as e:
        plot.write_svg(stream)
    assert str(e.value) == (f"write_svg() text stream encodes as '{encoding}', but SVG documents are UTF-8; "
                            "open it with encoding='utf-8' or in binary mode")
    stream.flush()
    assert raw.getvalue() == b""


def test_large_batches_stay_compact(make_plot):
    rng = np.random.default_rng(7)
    plot = make_plot(figure([scatter("circle", 4)], width=400, height=300))
    plot.with_data("d.x", rng.uniform(0, 100, 20000)).with_data("d.y", rng.uniform(0, 100, 20000))
    svg = plot.to_svg()
    paths = [p for p in ET.fromstring(svg).iter(f"{SVG_NS}path") if p.get("d", "").count("h0") > 1]
    assert len(paths) == 1
    assert len(svg) < 20000 * 20
