"""The font root: a template's font paths are opened inside one folder, and every refusal reads
the same whatever the file system holds outside it."""
import json
import os
import pathlib
import shutil
import subprocess
import sys
import textwrap

import pytest

import _tarquell

DEFAULT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
LEAVES = "registerFonts: font path leaves the font root at 'fonts[0].path'"
UNAVAILABLE = "registerFonts: font file not available at 'fonts[0].path'"


def with_font(path):
    return {"figure": {"width": 200, "height": 150, "title": {"text": "A", "fontFamily": "Body", "fontSize": 20}},
            "panels": [{"visible": False}],
            "fonts": [{"family": "Body", "style": "normal", "weight": 400, "path": path}]}


@pytest.fixture
def font_root(tmp_path):
    root = tmp_path / "fonts"
    root.mkdir()
    shutil.copy(DEFAULT_FONT, root / "body.ttf")
    shutil.copy(DEFAULT_FONT, tmp_path / "outside.ttf")
    (root / "notes.txt").write_text("not a font")
    (root / "empty.ttf").write_bytes(b"")
    (root / "folder").mkdir()
    os.mkfifo(root / "fifo")
    os.symlink("../outside.ttf", root / "escape.ttf")
    os.symlink("/dev/zero", root / "zero")
    os.symlink("body.ttf", root / "inside-link.ttf")
    return root


REFUSALS = [
    ("/etc/passwd", LEAVES),
    ("../outside.ttf", LEAVES),
    (DEFAULT_FONT, LEAVES),
    ("escape.ttf", LEAVES),
    ("/dev/zero", LEAVES),
    ("zero", LEAVES),
    ("fifo", UNAVAILABLE),
    ("missing.ttf", UNAVAILABLE),
    ("notes.txt", UNAVAILABLE),
    ("empty.ttf", UNAVAILABLE),
    ("folder", UNAVAILABLE),
]


@pytest.mark.parametrize("path, message", REFUSALS)
def test_paths_outside_or_unusable_are_refused(make_plot, font_root, path, message):
    plot = make_plot(with_font(path)).set_font_root(font_root)
    with pytest.raises(RuntimeError) as e:
        plot.get_commands()
    assert str(e.value) == message


@pytest.mark.parametrize("path", ["body.ttf", "inside-link.ttf", "folder/../body.ttf"])
def test_fonts_inside_the_root_load(make_plot, font_root, path):
    commands = make_plot(with_font(path)).setFontRoot(str(font_root)).get_commands()
    assert [c["font_family"] for c in commands["commands"] if c["type"] == "text"] == ["Body"]


def test_the_module_default_applies_to_plots_without_their_own(make_plot, font_root, tmp_path, monkeypatch):
    monkeypatch.chdir(font_root)  # without a root, "body.ttf" is found from here
    plot = make_plot(with_font("body.ttf"))
    plot.get_commands()
    _tarquell.set_default_font_root(tmp_path)  # no body.ttf there
    try:
        with pytest.raises(RuntimeError) as e:
            plot.get_commands()
        assert str(e.value) == UNAVAILABLE
        # A Plot's own root wins over the default, and set_default_font is never restricted.
        plot.set_font_root(font_root).set_default_font(DEFAULT_FONT).get_commands()
        plot.set_font_root(None)
        with pytest.raises(RuntimeError):
            plot.get_commands()
    finally:
        _tarquell.set_default_font_root(None)
    plot.get_commands()


def test_copies_keep_the_root(make_plot, font_root):
    import copy
    import pickle
    plot = make_plot(with_font("../outside.ttf")).set_font_root(font_root).set_max_work(10**9)
    for twin in (copy.copy(plot), copy.deepcopy(plot), pickle.loads(pickle.dumps(plot))):
        with pytest.raises(RuntimeError) as e:
            twin.get_commands()
        assert str(e.value) == LEAVES


@pytest.mark.parametrize("call, value, error, message", [
    ("set_font_root", "/nonexistent/folder", ValueError, "set_font_root() needs an existing folder, not '/nonexistent/folder'"),
    ("set_font_root", DEFAULT_FONT, ValueError, f"set_font_root() needs an existing folder, not '{DEFAULT_FONT}'"),
    ("set_font_root", 3, TypeError, "expected str, bytes or os.PathLike object, not int"),
])
def test_bad_roots(make_plot, call, value, error, message):
    with pytest.raises(error) as e:
        getattr(make_plot(with_font("x.ttf")), call)(value)
    assert str(e.value) == message


UNPRIVILEGED = textwrap.dedent("""
    import json, os, sys
    import _tarquell
    # Everything from the interpreter's home is loaded by now, so the user may drop to one that
    # cannot reach it.
    drop, root, template, expected = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    if drop == "nobody":
        os.setgroups([])
        os.setgid(65534)
        os.setuid(65534)
    for path, message in zip(expected[::2], expected[1::2]):
        with open(template, "w") as f:
            json.dump({"figure": {"width": 200, "height": 150}, "panels": [{"visible": False}],
                       "fonts": [{"family": "B", "style": "normal", "weight": 400, "path": path}]}, f)
        plot = _tarquell.plot(template).set_default_font(%r).set_font_root(root)
        try:
            plot.get_commands()
            got = "loaded"
        except RuntimeError as e:
            got = str(e)
        print(json.dumps([path, got, message]))
""") % DEFAULT_FONT


# Two ways to run without the power to read any file: as the user nobody (the child drops to it
# after loading the module), and as root without the capabilities that override file permissions.
WITHOUT_PRIVILEGE = {
    "nobody": [],
    "root without permission override": ["setpriv", "--bounding-set=-dac_override,-dac_read_search"],
}


@pytest.fixture
def public_tmp():
    """A folder every user can reach: pytest's own temporary folders are private to root."""
    import tempfile
    with tempfile.TemporaryDirectory(dir="/tmp") as folder:
        os.chmod(folder, 0o777)
        yield pathlib.Path(folder)


@pytest.mark.parametrize("how", list(WITHOUT_PRIVILEGE))
def test_as_an_unprivileged_user(public_tmp, how):
    """Unreadable files and folders read like missing ones for a process the permissions bind."""
    if os.geteuid() != 0 or (WITHOUT_PRIVILEGE[how] and shutil.which("setpriv") is None):
        pytest.skip("needs root (and setpriv) to run a subprocess without privileges")
    tmp_path = public_tmp
    root = tmp_path / "fonts"
    root.mkdir()
    shutil.copy(DEFAULT_FONT, root / "body.ttf")
    shutil.copy(DEFAULT_FONT, root / "secret.ttf")
    (root / "locked").mkdir()
    shutil.copy(DEFAULT_FONT, root / "locked" / "body.ttf")
    os.chmod(root / "secret.ttf", 0o000)
    os.chmod(root / "locked", 0o000)
    os.chmod(root, 0o755)
    template = tmp_path / "t.json"
    template.write_text("{}")
    os.chmod(template, 0o666)
    os.chmod(tmp_path, 0o777)
    cases = ["body.ttf", "loaded", "secret.ttf", UNAVAILABLE, "locked/body.ttf", UNAVAILABLE,
             "missing.ttf", UNAVAILABLE, "../t.json", LEAVES]
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(p for p in sys.path if p))
    child = subprocess.run([*WITHOUT_PRIVILEGE[how], sys.executable, "-c", UNPRIVILEGED, how, str(root),
                            str(template), *cases], capture_output=True, text=True, env=env, timeout=120)
    assert child.returncode == 0, child.stderr
    results = [json.loads(line) for line in child.stdout.splitlines()]
    assert [(path, got) for path, got, _ in results] == [(path, expected) for path, _, expected in results]
    assert len(results) == len(cases) // 2
