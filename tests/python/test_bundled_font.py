"""The font that ships with the package, and the process-wide fallback font it is set as."""
import filecmp
import pickle
import subprocess
import sys
import textwrap

import pytest

import _tarquell
import tarquell

DEBIAN_FONTS = "/usr/share/fonts/truetype/dejavu"
BUNDLED = str(tarquell.bundled_font_dir() / "DejaVuSans.ttf")
TEMPLATE = {"figure": {"width": 300, "height": 200, "title": {"text": "Fallback ✓"}},
            "datasets": [{"name": "d", "schema": {"x": "number", "y": "number"}}],
            "panels": [{"layers": [{"dataset": "d", "mapping": {"x": {"field": "x"}, "y": {"field": "y"}}}]}]}
NO_FONT = "{}() requires a default font in Python; call set_default_font(path_to_ttf) first"


def scatter(font=None):
    plot = _tarquell.plot(TEMPLATE).with_data("d.x", [1.0, 2.0, 3.0]).with_data("d.y", [2.0, 1.0, 3.0])
    return plot if font is None else plot.set_default_font(font)


def test_the_package_ships_debians_dejavu_sans_and_bold_with_their_licence():
    folder = tarquell.bundled_font_dir()
    assert sorted(p.name for p in folder.iterdir()) == ["DejaVuSans-Bold.ttf", "DejaVuSans.ttf", "LICENSE-DejaVu.txt"]
    for font in ("DejaVuSans.ttf", "DejaVuSans-Bold.ttf"):
        assert filecmp.cmp(folder / font, f"{DEBIAN_FONTS}/{font}", shallow=False)
    assert "Bitstream Vera" in (folder / "LICENSE-DejaVu.txt").read_text()


def run_child(script):
    done = subprocess.run([sys.executable, "-c", textwrap.dedent(script)], capture_output=True, text=True, timeout=120)
    assert (done.returncode, done.stderr) == (0, "")
    return done.stdout.splitlines()


def test_the_module_alone_has_no_fallback_and_importing_the_package_sets_the_bundled_font():
    lines = run_child(f"""
    import _tarquell
    plot = _tarquell.plot({{"figure": {{"width": 400, "height": 300}}}})
    try:
        plot.to_png()
    except ValueError as e:
        print(e)
    print(plot._repr_png_())
    import tarquell
    png = plot.to_png()
    print(png == plot._repr_png_() == _tarquell.plot({{"figure": {{"width": 400, "height": 300}}}})
          .set_default_font({BUNDLED!r}).to_png())
    """)
    assert lines == [NO_FONT.format("to_png"), "None", "True"]


def test_plots_without_a_font_draw_with_the_fallback_as_with_that_default_font():
    _tarquell.set_fallback_font(BUNDLED)
    without = scatter()
    assert without.get_commands() == scatter(BUNDLED).get_commands()
    assert without.to_png() == scatter(BUNDLED).to_png() == scatter(f"{DEBIAN_FONTS}/DejaVuSans.ttf").to_png()
    assert without.to_svg() == scatter(BUNDLED).to_svg()


def test_the_fallback_follows_every_change_and_never_overrides_a_plots_own_font():
    bold = str(tarquell.bundled_font_dir() / "DejaVuSans-Bold.ttf")
    without, own = scatter(), scatter(BUNDLED)
    _tarquell.set_fallback_font(tarquell.bundled_font_dir() / "DejaVuSans-Bold.ttf")  # os.PathLike
    assert without.to_png() == scatter(bold).to_png()
    assert own.to_png() == scatter(BUNDLED).to_png()
    _tarquell.set_fallback_font(BUNDLED)
    assert without.to_png() == scatter(BUNDLED).to_png()
    _tarquell.set_fallback_font(None)
    with pytest.raises(ValueError) as e:
        without.get_commands()
    assert str(e.value) == NO_FONT.format("get_commands")
    assert without._repr_png_() is None
    assert own.to_png() == scatter(BUNDLED).to_png()


def test_the_fallback_is_not_pickled_or_copied_with_a_plot():
    _tarquell.set_fallback_font(BUNDLED)
    without = scatter()
    without.to_png()
    assert without.__getstate__()[3] is None
    twin = pickle.loads(pickle.dumps(without))
    _tarquell.set_fallback_font(None)
    with pytest.raises(ValueError) as e:
        twin.to_png()
    assert str(e.value) == NO_FONT.format("to_png")


@pytest.mark.parametrize("path, error, message", [
    ("/no/such/font.ttf", RuntimeError, "set_fallback_font: unable to open font file '/no/such/font.ttf'"),
    ("/tmp", RuntimeError, "set_fallback_font: unable to open font file '/tmp'"),
    (3, TypeError, "expected str, bytes or os.PathLike object, not int"),
])
def test_a_fallback_that_is_not_a_file_is_refused_and_the_old_one_kept(path, error, message):
    _tarquell.set_fallback_font(BUNDLED)
    with pytest.raises(error) as e:
        _tarquell.set_fallback_font(path)
    assert str(e.value) == message
    assert scatter().to_png() == scatter(BUNDLED).to_png()


def test_a_fallback_that_is_not_a_font_fails_the_render_with_the_loaders_message(tmp_path):
    fake = tmp_path / "fake.ttf"
    fake.write_bytes(b"not a font" * 10)
    _tarquell.set_fallback_font(fake)
    with pytest.raises(RuntimeError) as e:
        scatter().to_png()
    assert str(e.value) == f"StbTextEngine::registerFont: failed to initialize TTF '{fake}'"
