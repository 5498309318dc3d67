"""write_png's resolution scale and smoothing, and its warning for other file names."""
import io
import math
import os
import pathlib
import warnings

import numpy as np
import pytest
from PIL import Image

import _tarquell

NO_PADDING = {"left": 0, "right": 0, "top": 0, "bottom": 0}
WHITE = (255, 255, 255, 255)


def marker_plot(make_plot, shape="circle", size=6, width=100, height=80):
    """One marker of `size` in the middle of a panel without axes, filling the figure."""
    hidden = {"visible": False, "grid": False}
    template = {
        "version": "2.0",
        "figure": {"width": width, "height": height, "padding": NO_PADDING, "background": "#ffffff",
                   "title": {"visible": False}},
        "datasets": [{"name": "d", "schema": {"x": "number", "y": "number"}}],
        "layout": {"rows": 1, "cols": 1},
        "panels": [{"padding": NO_PADDING, "background": "#ffffff", "borderWidth": 0,
                    "xAxis": {"min": 0, "max": 100, **hidden}, "yAxis": {"min": 0, "max": 100, **hidden},
                    "layers": [{"type": "scatter", "dataset": "d", "opacity": 1, "mapping": {"x": {"field": "x"}, "y": {"field": "y"}},
                                "style": {"markerShape": shape, "markerSize": size, "fillColor": "#000000",
                                          "strokeWidth": 0}}]}],
    }
    return make_plot(template).with_data("d.x", [50.0]).with_data("d.y", [50.0])


def pixels(path):
    return np.asarray(Image.open(path).convert("RGBA"))


def footprint(shape, size):
    """Pixel count of the whole-pixel marker rule."""
    r = max(size * 0.5, 0.5)
    big = math.ceil(r)
    ks = range(-big, big + 1)
    if shape == "circle":
        return sum(1 for j in ks for k in ks if j * j + k * k <= r * r)
    if shape == "diamond":
        return sum(1 for j in ks for k in ks if abs(j) + abs(k) <= big)
    return sum(2 * (big - (k + big) // 2) + 1 for k in ks)


@pytest.mark.parametrize("shape", ["circle", "diamond", "triangle", "square"])
def test_scale_two_doubles_canvas_and_markers(make_plot, tmp_path, shape):
    plot = marker_plot(make_plot, shape=shape)
    plot.write_png(str(tmp_path / "x2.png"), scale=2)
    image = pixels(tmp_path / "x2.png")
    assert image.shape == (160, 200, 4)
    drawn = int((image != WHITE).any(axis=2).sum())
    assert drawn == (144 if shape == "square" else footprint(shape, 12))


def test_scale_rounds_the_canvas(make_plot, tmp_path):
    plot = marker_plot(make_plot, width=101, height=81)
    plot.write_png(str(tmp_path / "x.png"), scale=1.5)
    assert pixels(tmp_path / "x.png").shape[:2] == (122, 152)  # 121.5 and 151.5 round up


def test_scale_one_and_no_smoothing_are_todays_bytes(make_plot, tmp_path):
    plot = marker_plot(make_plot)
    plot.write_png(str(tmp_path / "plain.png"))
    plot.write_png(str(tmp_path / "one.png"), scale=1.0, antialias=False)
    plot.writePng(str(tmp_path / "alias.png"), scale=1)
    plain = (tmp_path / "plain.png").read_bytes()
    assert (tmp_path / "one.png").read_bytes() == plain
    assert (tmp_path / "alias.png").read_bytes() == plain
    assert plot.to_png(scale=1, antialias=False) == plain
    assert plot.toPng(scale=1.0) == plain


@pytest.mark.parametrize("scale,antialias", [(2, False), (0.5, True), (3, True)])
def test_to_png_takes_the_same_options_as_write_png(make_plot, tmp_path, scale, antialias):
    plot = marker_plot(make_plot)
    plot.write_png(str(tmp_path / "x.png"), scale=scale, antialias=antialias)
    data = plot.to_png(scale=scale, antialias=antialias)
    assert data == (tmp_path / "x.png").read_bytes()
    assert Image.open(io.BytesIO(data)).size == (round(100 * scale), round(80 * scale))


@pytest.mark.parametrize("method", ["write_png", "to_png"])
@pytest.mark.parametrize("scale,message", [
    (0, "write_png() scale must be finite and greater than 0, got '0'"),
    (-1.5, "write_png() scale must be finite and greater than 0, got '-1.5'"),
    (float("nan"), "write_png() scale must be finite and greater than 0, got 'nan'"),
    (float("inf"), "write_png() scale must be finite and greater than 0, got 'inf'"),
    (400, "write_png() scale '400' makes the canvas 40000x32000, more than 134217728 pixels"),
])
def test_bad_scales_are_refused(make_plot, tmp_path, method, scale, message):
    target = tmp_path / "x.png"
    plot = marker_plot(make_plot)
    with pytest.raises(ValueError) as err:
        if method == "write_png":
            plot.write_png(str(target), scale=scale)
        else:
            plot.to_png(scale=scale)
    assert str(err.value) == message.replace("write_png", method)
    assert not target.exists()


def test_antialiased_disc_has_smooth_edges_and_its_area(make_plot, tmp_path):
    plot = marker_plot(make_plot)
    plot.write_png(str(tmp_path / "aa.png"), antialias=True)
    image = pixels(tmp_path / "aa.png").astype(float)
    assert len({tuple(p) for p in image.reshape(-1, 4)}) > 2
    coverage = ((255 - image[..., 0]) / 255).sum()
    assert coverage == pytest.approx(math.pi * 9, rel=0.02)


def test_antialiased_scaled_output(make_plot, tmp_path):
    plot = marker_plot(make_plot)
    plot.write_png(str(tmp_path / "aa2.png"), scale=2, antialias=True)
    image = pixels(tmp_path / "aa2.png").astype(float)
    assert image.shape == (160, 200, 4)
    assert ((255 - image[..., 0]) / 255).sum() == pytest.approx(math.pi * 36, rel=0.02)


@pytest.mark.parametrize("name,warned", [("fig.svg", True), ("fig", True), ("fig.png.txt", True),
                                         ("fig.png", False), ("FIG.PNG", False)])
@pytest.mark.parametrize("kind", [str, bytes, pathlib.Path])
def test_write_png_warns_for_other_file_names(make_plot, tmp_path, name, warned, kind):
    target = tmp_path / name
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        marker_plot(make_plot).write_png(kind(target))
    assert target.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    messages = [(w.category, str(w.message)) for w in caught]
    expected = [(_tarquell.TarquellWarning,
                 f"write_png() writes PNG data, but '{target}' does not end in '.png'; write_svg() writes SVG")]
    assert messages == (expected if warned else [])
    assert issubclass(_tarquell.TarquellWarning, UserWarning)


def test_pipes_and_devices_are_written_without_a_warning(make_plot, tmp_path):
    read_end, write_end = os.pipe()
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        with os.fdopen(read_end, "rb") as reader:
            plot = marker_plot(make_plot)
            plot.write_png(f"/proc/self/fd/{write_end}")
            os.close(write_end)
            assert reader.read(8) == b"\x89PNG\r\n\x1a\n"
        marker_plot(make_plot).write_png("/dev/null")
    assert caught == []
