"""Where a PNG goes: bytes in memory, file objects, the kinds of path, and files that are not plain files."""
import io
import os
import pathlib
import subprocess
import sys

import pytest

import _tarquell

SMALL = {
    "figure": {"width": 3, "height": 2, "background": "#336699", "title": {"visible": False},
               "padding": {"left": 0, "right": 0, "top": 0, "bottom": 0}},
    "panels": [{"visible": False}],
}


@pytest.fixture
def plot(make_plot):
    return make_plot(SMALL)


@pytest.fixture
def expected(plot, tmp_path):
    """What write_png writes to an ordinary new file."""
    path = tmp_path / "reference.png"
    plot.write_png(str(path))
    return path.read_bytes()


@pytest.mark.parametrize("template", [SMALL, {}], ids=["small", "default-figure"])
def test_to_png_and_repr_png_are_the_bytes_write_png_writes(make_plot, tmp_path, template):
    plot = make_plot(template)
    path = tmp_path / "out.png"
    plot.write_png(str(path))
    assert plot.to_png() == plot.toPng() == plot._repr_png_() == path.read_bytes()
    assert isinstance(plot.to_png(), bytes)


def test_without_a_font_repr_png_is_none_and_to_png_says_why(make_plot):
    plot = make_plot(SMALL, font=None)
    assert plot._repr_png_() is None
    with pytest.raises(ValueError) as e:
        plot.to_png()
    assert str(e.value) == "to_png() requires a default font in Python; call set_default_font(path_to_ttf) first"


class FsPath:
    def __init__(self, path):
        self.path = path

    def __fspath__(self):
        return self.path


@pytest.mark.parametrize("kind", ["str", "bytes", "Path", "PathLike-str", "PathLike-bytes"])
def test_write_png_takes_every_kind_of_path(plot, expected, tmp_path, kind):
    path = tmp_path / "out.png"
    given = {"str": str(path), "bytes": os.fsencode(path), "Path": path, "PathLike-str": FsPath(str(path)),
             "PathLike-bytes": FsPath(os.fsencode(path))}[kind]
    assert plot.write_png(given) is None
    assert path.read_bytes() == expected


def test_non_utf8_file_names(plot, expected, tmp_path):
    name = os.fsencode(tmp_path) + b"/caf\xe9.png"
    plot.write_png(name)
    assert pathlib.Path(os.fsdecode(name)).read_bytes() == expected  # the same name through surrogateescape
    plot.write_png(os.fsdecode(name))
    assert b"caf\xe9.png" in os.listdir(os.fsencode(tmp_path)) and len(list(tmp_path.glob("caf*"))) == 1


def test_plot_and_set_default_font_take_every_kind_of_path(tmp_path, font_path, expected):
    (tmp_path / "t.json").write_text('{"figure":{"width":3,"height":2,"background":"#336699","title":{"visible":false},'
                                     '"padding":{"left":0,"right":0,"top":0,"bottom":0}},"panels":[{"visible":false}]}')
    for template in [tmp_path / "t", os.fsencode(tmp_path / "t.json"), FsPath(str(tmp_path / "t"))]:
        for font in [pathlib.Path(font_path), os.fsencode(font_path), FsPath(font_path)]:
            assert _tarquell.plot(template).set_default_font(font).to_png() == expected


@pytest.mark.parametrize(
    "call, caller",
    [
        (lambda plot, p: plot.write_png(p), "write_png"),
        (lambda plot, p: plot.set_default_font(p), "set_default_font"),
        (lambda plot, p: _tarquell.plot(p), "plot"),
    ],
    ids=["write_png", "set_default_font", "plot"],
)
@pytest.mark.parametrize("kind", [str, os.fsencode, pathlib.Path])
def test_nul_in_a_path_is_refused_before_anything_is_written(plot, tmp_path, call, caller, kind):
    report = tmp_path / "report.png"
    report.write_bytes(b"report")
    before = sorted(tmp_path.iterdir())
    with pytest.raises(ValueError) as e:
        call(plot, kind(str(report) + "\x00.new.png"))
    assert str(e.value) == f"{caller}() path must not contain a NUL character"
    assert report.read_bytes() == b"report"
    assert sorted(tmp_path.iterdir()) == before
    assert plot.to_png()  # the font was not dropped


def test_write_png_into_binary_file_objects(plot, expected, tmp_path):
    buffer = io.BytesIO()
    plot.write_png(buffer)
    assert buffer.getvalue() == expected
    with open(tmp_path / "opened.png", "wb") as f:
        f.write(b"head:")
        plot.writePng(f)  # written where the file stands, as f.write would
    assert (tmp_path / "opened.png").read_bytes() == b"head:" + expected

    class ReturnsNone:
        def __init__(self):
            self.parts = []

        def write(self, data):
            self.parts.append(data)

    writer = ReturnsNone()
    plot.write_png(writer)
    assert writer.parts == [expected]


class Short:
    def write(self, data):
        return len(data) - 1


class Raises:
    def write(self, data):
        raise BlockingIOError("disk said no")


class ReturnsText:
    def write(self, data):
        return "ok"


@pytest.mark.parametrize(
    "writer, error, message",
    [
        (Short(), OSError, "write_png() file object wrote {short} of {size} bytes"),
        (Raises(), BlockingIOError, "disk said no"),
        (ReturnsText(), TypeError, "write_png() file object's write() returned str, not the number of bytes written"),
        (io.StringIO(), TypeError, "string argument expected, got 'bytes'"),
        (42, TypeError, "write_png() output must be a path (str, bytes or os.PathLike) or a binary file object, not int"),
    ],
    ids=["short-count", "raises", "returns-text", "text-file", "not-a-target"],
)
def test_failing_writers_raise_and_leave_the_plot_as_it_was(plot, expected, writer, error, message):
    with pytest.raises(error) as e:
        plot.write_png(writer)
    assert type(e.value) is error
    assert str(e.value) == message.format(short=len(expected) - 1, size=len(expected))
    assert plot.to_png() == expected


def test_pipe_through_its_descriptor_link(plot, expected):
    read_end, write_end = os.pipe()
    try:
        plot.write_png(f"/proc/self/fd/{write_end}")
        os.close(write_end)
        write_end = None
        received = b""
        while chunk := os.read(read_end, 1 << 16):
            received += chunk
    finally:
        os.close(read_end)
        if write_end is not None:
            os.close(write_end)
    assert received == expected


def test_memfd_through_its_descriptor_link(plot, expected):
    fd = os.memfd_create("tarquell-png")
    try:
        os.write(fd, b"\xff" * 100_000)
        plot.write_png(f"/proc/self/fd/{fd}")
        assert os.pread(fd, 200_000, 0) == expected  # written from the start and cut to its length
    finally:
        os.close(fd)
    assert not os.path.lexists("/memfd:tarquell-png (deleted)")


WRITE_TO_STDOUT = """
import sys, _tarquell
_tarquell.plot(sys.argv[1]).set_default_font(sys.argv[2]).write_png("/dev/stdout")
"""


@pytest.mark.parametrize("stdout", ["pipe", "file"])
def test_dev_stdout(make_plot, tmp_path, font_path, expected, stdout):
    (tmp_path / "small.json").write_text(__import__("json").dumps(SMALL))
    cwd = tmp_path / "cwd"
    cwd.mkdir()
    args = [sys.executable, "-c", WRITE_TO_STDOUT, str(tmp_path / "small.json"), font_path]
    if stdout == "pipe":
        done = subprocess.run(args, cwd=cwd, capture_output=True, timeout=120)
        received = done.stdout
    else:
        with open(tmp_path / "redirected.png", "wb") as out:
            before = os.fstat(out.fileno()).st_ino
            done = subprocess.run(args, cwd=cwd, stdout=out, stderr=subprocess.PIPE, timeout=120)
            assert os.stat(tmp_path / "redirected.png").st_ino == before  # the file the shell opened, not a new one
        received = (tmp_path / "redirected.png").read_bytes()
    assert done.returncode == 0, done.stderr
    assert received == expected
    assert list(cwd.iterdir()) == []  # no stray file named after the link's text
