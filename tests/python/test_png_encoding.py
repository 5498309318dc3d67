"""Every kind of figure the PNG encoder meets, read back by three independent readers: zlib with
a row unfilter of our own, Pillow, and pngcheck. All must accept the file and agree on each pixel."""
import shutil
import struct
import subprocess
import sys
import zlib

import numpy as np
import pytest
from PIL import Image

from test_examples import render_all

NO_PADDING = {"left": 0, "right": 0, "top": 0, "bottom": 0}


def zlib_pixels(png):
    """(height, width, 4) pixels through zlib.decompress and the five row filters."""
    chunks, pos = {}, 8
    assert png[:8] == b"\x89PNG\r\n\x1a\n"
    while pos < len(png):
        length, kind = struct.unpack(">I4s", png[pos:pos + 8])
        body = png[pos + 8:pos + 8 + length]
        assert struct.unpack(">I", png[pos + 8 + length:pos + 12 + length])[0] == zlib.crc32(kind + body)
        chunks.setdefault(kind, []).append(body)
        pos += 12 + length
    width, height = struct.unpack(">II", chunks[b"IHDR"][0][:8])
    raw = np.frombuffer(zlib.decompress(b"".join(chunks[b"IDAT"])), dtype=np.uint8)
    stride = width * 4
    assert raw.size == height * (stride + 1)
    rows = raw.reshape(height, stride + 1)
    out = np.zeros((height, stride), dtype=np.uint8)
    prior = np.zeros(stride, dtype=np.uint8)
    for y in range(height):
        f, line = rows[y, 0], rows[y, 1:]
        if f == 0:
            cur = line.copy()
        elif f == 1:
            cur = np.cumsum(line.reshape(-1, 4), axis=0, dtype=np.uint8).reshape(-1)
        elif f == 2:
            cur = line + prior
        else:
            cur = bytearray(line.tobytes())
            for i in range(stride):
                a = cur[i - 4] if i >= 4 else 0
                b = int(prior[i])
                c = int(prior[i - 4]) if i >= 4 else 0
                if f == 3:
                    pred = (a + b) // 2
                else:
                    pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                    pred = a if pa <= pb and pa <= pc else b if pb <= pc else c
                cur[i] = (cur[i] + pred) & 0xFF
            cur = np.frombuffer(bytes(cur), dtype=np.uint8)
        out[y] = cur
        prior = out[y]
    return out.reshape(height, width, 4)


def scatter_template(width, height, **style):
    return {
        "figure": {"width": width, "height": height},
        "datasets": [{"name": "d", "schema": {"x": "number", "y": "number"}}],
        "panels": [{"layers": [{"type": "scatter", "dataset": "d",
                                 "mapping": {"x": {"field": "x"}, "y": {"field": "y"}}, "style": style}]}],
    }


def bare(width, height):
    return {"figure": {"width": width, "height": height, "background": "#336699", "padding": NO_PADDING,
                       "title": {"visible": False}},
            "layout": {"rows": 1, "cols": 1, "gap": 0}, "panels": [{"visible": False}]}


rng = np.random.default_rng(7)
FIGURES = {
    "one_pixel": (bare(1, 1), {}),
    "one_colour": (bare(1200, 800), {}),
    "one_column": (bare(1, 70000), {}),
    "one_row": (bare(70000, 1), {}),
    "scatter_1e4": (scatter_template(1200, 800, markerSize=6, strokeWidth=0),
                    {"d.x": rng.standard_normal(10_000), "d.y": rng.standard_normal(10_000)}),
    # Dense tiny markers over the whole canvas: the busiest image a figure gives.
    "scatter_busy": (scatter_template(600, 400, markerSize=1.5, strokeWidth=0),
                     {"d.x": rng.random(200_000), "d.y": rng.random(200_000)}),
}


def figure_png(name, make_plot):
    if name in FIGURES:
        template, data = FIGURES[name]
        plot = make_plot(template)
        for field, values in data.items():
            plot.with_data(field, values)
        return plot.to_png()
    return render_all.load_example(next(t for t in render_all.examples() if t.stem == name)).to_png()


@pytest.mark.parametrize("name", [*FIGURES, *(t.stem for t in render_all.examples())])
def test_three_readers_agree_on_every_pixel(name, make_plot, tmp_path):
    png = figure_png(name, make_plot)
    ours = zlib_pixels(png)
    path = tmp_path / "figure.png"
    path.write_bytes(png)
    with Image.open(path) as image:
        assert image.mode == "RGBA"
        assert np.array_equal(np.asarray(image), ours)
    pngcheck = shutil.which("pngcheck")
    assert pngcheck, "pngcheck is missing (tools/bootstrap.sh installs it)"
    result = subprocess.run([pngcheck, "-q", str(path)], capture_output=True, text=True)
    assert (result.returncode, result.stdout) == (0, ""), result.stdout
    if name.startswith("one_"):
        assert np.all(ours == (0x33, 0x66, 0x99, 0xFF))


def test_a_busy_canvas_compresses_and_a_plain_one_is_tiny(make_plot):
    # A run costs a few bits per longest deflate match (258 bytes).
    plain = figure_png("one_colour", make_plot)
    assert len(plain) < 800 * (1200 * 4 + 1) // 500
    busy = figure_png("scatter_busy", make_plot)
    # Stored blocks bound the worst case: the filtered rows plus a few bytes per 64 KiB.
    raw = 400 * (600 * 4 + 1)
    assert len(busy) <= raw + 5 * (raw // 65535 + 1) + 100
