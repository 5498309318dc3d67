"""Plot.write_png end to end: the file, its pixels and the failure cases."""
import os
import pathlib
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import zlib

import pytest

SIGNATURE = b"\x89PNG\r\n\x1a\n"
NO_PADDING = {"left": 0, "right": 0, "top": 0, "bottom": 0}
HIDDEN_AXIS = {"visible": False}


def read_png(path):
    """Chunks and pixels of an 8-bit RGBA, non-interlaced PNG, checking its structure on the way."""
    data = path.read_bytes()
    assert data[:8] == SIGNATURE
    chunks, pos = [], 8
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        assert crc == zlib.crc32(kind + body)
        chunks.append((kind.decode("ascii"), body))
        pos += 12 + length
    assert pos == len(data)
    assert [k for k, _ in chunks] == ["IHDR", "IDAT", "IEND"]
    width, height, depth, color_type, compression, filtering, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    assert (depth, color_type, compression, filtering, interlace) == (8, 6, 0, 0, 0)
    return width, height, unfilter(zlib.decompress(chunks[1][1]), width, height)


def unfilter(raw, width, height):
    """Rows of (r, g, b, a) tuples, undoing the five PNG row filters."""
    stride = width * 4
    assert len(raw) == height * (stride + 1)
    rows, prior = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        assert f <= 4
        for i in range(stride if f else 0):
            left = line[i - 4] if i >= 4 else 0
            up = prior[i]
            if f == 1:
                line[i] = (line[i] + left) & 0xFF
            elif f == 2:
                line[i] = (line[i] + up) & 0xFF
            elif f == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif f == 4:
                upleft = prior[i - 4] if i >= 4 else 0
                p = left + up - upleft
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - upleft)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else upleft
                line[i] = (line[i] + pred) & 0xFF
        rows.append([tuple(line[x * 4:x * 4 + 4]) for x in range(width)])
        prior = line
    return rows


def bare_figure(width, height, background, panels=None, cols=1):
    """A figure with no title, no padding and panels that fill their cells with their background."""
    return {
        "figure": {"width": width, "height": height, "background": background, "padding": NO_PADDING,
                   "title": {"visible": False}},
        "layout": {"rows": 1, "cols": cols, "gap": 0},
        "panels": panels or [{"visible": False}],
    }


def bare_panel(background):
    return {"background": background, "borderWidth": 0, "padding": NO_PADDING,
            "xAxis": HIDDEN_AXIS, "yAxis": HIDDEN_AXIS}


@pytest.mark.parametrize(
    "width, height, background, pixel",
    [
        (1, 1, "#11223344", (17, 34, 51, 68)),  # translucent backgrounds keep their alpha
        (1, 1, "#ffffff", (255, 255, 255, 255)),
        (3, 2, "#00000000", (0, 0, 0, 0)),
        (5, 3, "#FF000080", (255, 0, 0, 128)),
    ],
)
def test_background_only_figure(make_plot, tmp_path, width, height, background, pixel):
    plot = make_plot(bare_figure(width, height, background))
    assert plot.get_commands()["commands"] == []
    out = tmp_path / "bg.png"
    assert plot.write_png(str(out)) is None
    assert read_png(out) == (width, height, [[pixel] * width] * height)


@pytest.mark.parametrize(
    "right_background, right_pixel",
    [
        ("#00000080", (127, 127, 127, 255)),  # black at alpha 128 over opaque white
        ("#00000000", (255, 255, 255, 255)),  # a clear panel without border leaves the figure as it was
    ],
)
def test_panels_paint_their_cells(make_plot, tmp_path, right_background, right_pixel):
    template = bare_figure(4, 2, "#ffffff", [bare_panel("#ff0000"), bare_panel(right_background)], cols=2)
    out = tmp_path / "cells.png"
    make_plot(template).writePng(output_path=str(out))
    red = (255, 0, 0, 255)
    assert read_png(out) == (4, 2, [[red, red, right_pixel, right_pixel]] * 2)


def test_markers_are_clipped_to_the_data_area(make_plot, tmp_path):
    panel = bare_panel("#00ff00")
    panel["xAxis"] = panel["yAxis"] = {"visible": False, "min": 0, "max": 10}
    panel["layers"] = [{"type": "scatter", "dataset": "d", "mapping": {"x": {"field": "x"}, "y": {"field": "y"}},
                        "style": {"markerShape": "square", "markerSize": 4, "fillColor": "#0000ff"}}]
    template = bare_figure(12, 12, "#ffffff", [panel])
    template["figure"]["padding"] = {"left": 1, "right": 1, "top": 1, "bottom": 1}
    template["datasets"] = [{"name": "d", "schema": {"x": "number", "y": "number"}}]
    plot = make_plot(template).with_data("d.x", [5.0, 10.0]).with_data("d.y", [5.0, 0.0])
    out = tmp_path / "markers.png"
    plot.write_png(str(out))
    # Data area (1, 1, 10, 10): (5, 5) is centred at pixel (6, 6), (10, 0) at (11, 11) on its corner.
    white, green, blue = (255, 255, 255, 255), (0, 255, 0, 255), (0, 0, 255, 255)
    expected = [[white] * 12 for _ in range(12)]
    for y in range(1, 11):
        for x in range(1, 11):
            expected[y][x] = blue if 4 <= x <= 7 and 4 <= y <= 7 or x >= 9 and y >= 9 else green
    assert read_png(out) == (12, 12, expected)


def test_default_figure(make_plot, tmp_path):
    out = tmp_path / "default.png"
    make_plot({}).write_png(str(out))
    width, height, rows = read_png(out)
    assert (width, height) == (1200, 800)
    white = (255, 255, 255, 255)
    assert rows[0][0] == rows[0][1199] == rows[799][0] == rows[799][1199] == white
    assert rows[300][300] == (248, 248, 248, 255)  # panel background between grid lines
    assert rows[300][24] == (204, 204, 204, 255)  # panel border, at the left edge of the cell
    assert rows[500][500] != rows[500][620] == (224, 224, 224, 255)  # the middle vertical grid line


@pytest.mark.parametrize(
    "figure",
    [
        {"width": 0, "padding": NO_PADDING},
        {"height": 0, "padding": NO_PADDING},
        {"width": 0},
    ],
)
def test_empty_figure_is_refused_before_rendering(make_plot, tmp_path, figure):
    out = tmp_path / "empty.png"
    with pytest.raises(RuntimeError) as e:
        make_plot({"figure": figure}).write_png(str(out))
    assert str(e.value) == "resolvePlotIR: figure padding leaves no usable space"
    assert not out.exists()


@pytest.mark.parametrize("target", ["missing/dir/out.png", "."], ids=["missing-directory", "directory"])
def test_unwritable_path(make_plot, tmp_path, target):
    path = tmp_path / target
    plot = make_plot(bare_figure(2, 2, "#ffffff"))
    before = sorted(tmp_path.rglob("*"))
    with pytest.raises(RuntimeError) as e:
        plot.write_png(str(path))
    assert str(e.value) == f"CpuRenderer::writePng: failed to write '{path}'"
    assert sorted(tmp_path.rglob("*")) == before


def test_existing_file_is_replaced_by_a_complete_png(make_plot, tmp_path):
    plot = make_plot(bare_figure(3, 2, "#336699"))
    fresh, existing = tmp_path / "fresh.png", tmp_path / "existing.png"
    plot.write_png(str(fresh))
    existing.write_bytes(b"\xff" * 100_000)
    plot.write_png(str(existing))
    assert existing.read_bytes() == fresh.read_bytes()
    assert read_png(existing) == (3, 2, [[(0x33, 0x66, 0x99, 255)] * 3] * 2)


@pytest.mark.parametrize("kind", ["fifo", "dangling-symlink", "symlink-into-missing-directory"])
def test_output_path_is_opened_not_replaced(make_plot, tmp_path, kind):
    plot = make_plot(bare_figure(2, 2, "#336699"))
    reference = tmp_path / "reference.png"
    plot.write_png(str(reference))
    out = tmp_path / "out.png"
    if kind == "fifo":
        os.mkfifo(out)
        reader = os.open(out, os.O_RDONLY | os.O_NONBLOCK)  # lets the writer open without blocking
        try:
            plot.write_png(str(out))
            received = os.read(reader, 1 << 16)
        finally:
            os.close(reader)
        assert stat.S_ISFIFO(os.lstat(out).st_mode)
        assert received == reference.read_bytes()
    elif kind == "dangling-symlink":
        out.symlink_to("target.png")
        plot.write_png(str(out))
        assert out.is_symlink() and (tmp_path / "target.png").read_bytes() == reference.read_bytes()
    else:
        out.symlink_to("missing/target.png")
        with pytest.raises(RuntimeError) as e:
            plot.write_png(str(out))
        assert str(e.value) == f"CpuRenderer::writePng: failed to write '{out}'"
        assert out.is_symlink()


@pytest.mark.parametrize(
    "template, font, error, message",
    [
        ({}, None, ValueError,
         "write_png() requires a default font in Python; call set_default_font(path_to_ttf) first"),
        ({"fonts": [{"family": "A"}]}, "default", RuntimeError, "registerFonts: 'fonts[0].style' is required"),
        ({"version": "3.0"}, "default", RuntimeError, "compileTemplateToSpec: unsupported version '3.0'"),
        ({"figure": {"background": "white"}}, "default", RuntimeError,
         "resolvePlotIR: 'figure.background' color must start with '#'"),
        ({"figure": {"title": {"fontSize": -1}}}, "default", ValueError,
         "StbTextEngine::layoutText: fontSizePx must be positive"),
    ],
)
def test_failed_render_leaves_an_existing_file_untouched(make_plot, font_path, tmp_path, template, font, error,
                                                         message):
    out = tmp_path / "keep.png"
    out.write_bytes(b"previous content")
    plot = make_plot(template, font=font_path if font else None)
    with pytest.raises(error) as e:
        plot.write_png(str(out))
    assert str(e.value) == message
    assert out.read_bytes() == b"previous content"


def test_symlink_to_an_existing_file_is_written_through(make_plot, tmp_path):
    target, link = tmp_path / "target.png", tmp_path / "link.png"
    target.write_bytes(b"old")
    link.symlink_to(target.name)
    make_plot(bare_figure(1, 1, "#123456")).write_png(str(link))
    assert link.is_symlink()
    assert read_png(target) == (1, 1, [[(0x12, 0x34, 0x56, 255)]])


NOBODY = 65534

# Renders the default figure in a child process, which first gives up root or limits file sizes.
CHILD = """
import os, resource, signal, sys, _tarquell
plot = _tarquell.plot(sys.argv[1]).set_default_font(sys.argv[2])
if sys.argv[4] == "nobody":
    os.setgid(65534)
    os.setuid(65534)
elif sys.argv[4] == "fsize":
    signal.signal(signal.SIGXFSZ, signal.SIG_DFL)  # Python ignores it; the default kills the process
    resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))
plot.write_png(sys.argv[3])
"""


def run_child(tmp_path, font_path, target, mode):
    template = tmp_path / "default.json"
    template.write_text("{}")
    return subprocess.run([sys.executable, "-c", CHILD, str(template), font_path, str(target), mode],
                          capture_output=True, timeout=120)


def test_file_of_another_owner_is_written_in_place(make_plot, tmp_path):
    plot = make_plot(bare_figure(3, 2, "#336699"))
    out = tmp_path / "theirs.png"
    out.write_bytes(b"x" * 10_000)
    os.chown(out, NOBODY, NOBODY)
    os.chmod(out, 0o664)
    before = os.stat(out)
    plot.write_png(out)
    after = os.stat(out)
    assert (after.st_ino, after.st_uid, after.st_gid, stat.S_IMODE(after.st_mode)) == (before.st_ino, NOBODY, NOBODY,
                                                                                        0o664)
    assert read_png(out) == (3, 2, [[(0x33, 0x66, 0x99, 255)] * 3] * 2)


@pytest.fixture
def shared_dir(tmp_path):
    """A directory under /tmp that an unprivileged child can reach (pytest's own are private)."""
    path = pathlib.Path(tempfile.mkdtemp(prefix="tarquell_"))
    os.chmod(path, 0o755)
    yield path
    os.chmod(path, 0o755)
    shutil.rmtree(path)


def test_writable_file_in_a_read_only_directory_is_written_in_place(tmp_path, font_path, shared_dir):
    out = shared_dir / "mine.png"
    out.write_bytes(b"old")
    os.chown(out, NOBODY, NOBODY)
    os.chmod(shared_dir, 0o555)
    done = run_child(tmp_path, font_path, out, "nobody")
    assert done.returncode == 0, done.stderr
    assert read_png(out)[:2] == (1200, 800)
    assert sorted(p.name for p in shared_dir.iterdir()) == ["mine.png"]

    # Without the file, nothing can be written there: the usual failure.
    missing = shared_dir / "new.png"
    done = run_child(tmp_path, font_path, missing, "nobody")
    assert done.returncode != 0
    assert f"RuntimeError: CpuRenderer::writePng: failed to write '{missing}'" in done.stderr.decode()


@pytest.mark.parametrize("existing", [True, False], ids=["existing-file", "new-file"])
def test_killed_mid_write_leaves_no_temporary_file(tmp_path, font_path, existing):
    # A file size limit stops the child with SIGXFSZ in the middle of writing the PNG.
    out_dir = tmp_path / "out"
    out_dir.mkdir()
    out = out_dir / "plot.png"
    if existing:
        out.write_bytes(b"previous")
    done = run_child(tmp_path, font_path, out, "fsize")
    assert done.returncode == -signal.SIGXFSZ, done.stderr
    assert [p.name for p in out_dir.iterdir()] == (["plot.png"] if existing else [])
    if existing:
        assert out.read_bytes() == b"previous"


def test_path_objects_are_written_like_their_text(make_plot, tmp_path):
    plot = make_plot(bare_figure(1, 1, "#123456"))
    plot.write_png(tmp_path / "out.png")
    assert read_png(tmp_path / "out.png") == (1, 1, [[(0x12, 0x34, 0x56, 255)]])
