"""Hostile font files and font paths: each is refused with a clear error, never a crash or a hang."""
import json
import os
import subprocess
import sys
import textwrap

import pytest

import hostile_fonts

DEFAULT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

TITLE_A = {"figure": {"width": 200, "height": 200, "title": {"text": "A", "fontSize": 20}}}


def write(tmp_path, name, data):
    path = tmp_path / name
    path.write_bytes(data)
    return str(path)


def expect_drawn_or_refused(make_plot, tmp_path, font, accepted):
    """An accepted font draws its "A"; a refused one fails where it is registered."""
    if accepted:
        make_plot(TITLE_A, font=font).write_png(str(tmp_path / "a.png"))
        return
    with pytest.raises(RuntimeError) as e:
        make_plot(TITLE_A, font=font)
    assert str(e.value) == f"StbTextEngine::registerFont: failed to initialize TTF '{font}'"


@pytest.mark.parametrize("depth, fan_out, segment", [
    (9, 40, (10, 10)),  # 2.6e14 segments
    (2, 150, (32000, 32000)),  # few segments, but the pen travels past the int range
])
def test_cff_subroutine_bomb_is_a_glyph_error(make_plot, tmp_path, depth, fan_out, segment):
    font = write(tmp_path, "bomb.otf", hostile_fonts.cff_subroutine_bomb(depth, fan_out, segment))
    plot = make_plot(TITLE_A, font=font)
    plot.get_commands()  # layout needs advances only
    with pytest.raises(RuntimeError) as e:
        plot.write_png(str(tmp_path / "bomb.png"))
    assert str(e.value) == "StbTextEngine::rasterizeGlyph: glyph outline is too complex"


def test_cff_glyph_through_a_subroutine_draws(make_plot, tmp_path):
    font = write(tmp_path, "plain.otf", hostile_fonts.cff_plain_glyph())
    out = tmp_path / "plain.png"
    make_plot(TITLE_A, font=font).write_png(str(out))
    assert out.stat().st_size > 0


@pytest.mark.parametrize("references, base_points, accepted", [
    (1000, 3000, False),  # 1.5e9 point copies in the parser
    (3, 3000, True),
    (40, 100, True),
])
def test_composite_expansion_is_bounded(make_plot, tmp_path, references, base_points, accepted):
    font = write(tmp_path, "composite.ttf", hostile_fonts.truetype_composite(references, base_points))
    expect_drawn_or_refused(make_plot, tmp_path, font, accepted)


# The parser transforms each component in float and stores the result in 16 bits; a result
# outside that range must refuse the font, however deep the composite that produces it.
@pytest.mark.parametrize("extent, transforms, accepted", [
    (10000, [(1.9, 0, 0, 1.9, 0, 0)], False),  # the parser applies the scale twice: 36100
    (20000, [(0, 1.5, -1.5, 0, 0, 0)], False),  # rotated and scaled: -45000 in x
    (20000, [(1, 0, 0, 1, 10000, 0), (1, 0, 0, 1, 10000, 0)], False),  # 40000 after two offsets
    (20000, [(1, 0, 0, 1, 0, -30000), (1, 0, 0, 1, -20000, 0)], True),  # x and y stay in range
    (1000, [(1.5, 0, 0, 1.5, 100, 100), (0.5, 0, 0, 0.5, 1000, 0)], True),
])
def test_component_transform_stays_in_range(make_plot, tmp_path, extent, transforms, accepted):
    font = write(tmp_path, "nested.ttf", hostile_fonts.truetype_nested_components(extent, transforms))
    expect_drawn_or_refused(make_plot, tmp_path, font, accepted)


@pytest.fixture
def fifo(tmp_path):
    path = tmp_path / "font.fifo"
    os.mkfifo(path)
    return str(path)


def open_descriptors():
    return len(os.listdir("/proc/self/fd"))


@pytest.mark.parametrize("kind", ["fifo", "/dev/zero", "/dev/urandom", "/dev/null", "directory"])
def test_only_regular_files_are_read_as_fonts(make_plot, fifo, tmp_path, kind):
    path = {"fifo": fifo, "directory": str(tmp_path)}.get(kind, kind)
    reason = "unable to open font file" if kind == "directory" else "font file is not a regular file"
    expected = f"StbTextEngine::registerFont: {reason} '{path}'"
    descriptors = open_descriptors()
    for _ in range(20):
        with pytest.raises(RuntimeError) as e:
            make_plot(TITLE_A, font=path)
        assert str(e.value) == expected
    assert open_descriptors() == descriptors  # each refused file was closed
    # The same through a template font entry, at render time.
    template = {**TITLE_A, "fonts": [{"family": "F", "style": "normal", "weight": 400, "path": path}]}
    with pytest.raises(RuntimeError) as e:
        make_plot(template).get_commands()
    assert str(e.value) == expected


def test_a_replaced_font_file_is_read_again(make_plot, tmp_path):
    path = tmp_path / "swap.ttf"
    path.write_bytes(open(DEFAULT_FONT, "rb").read())
    template = {**TITLE_A, "fonts": [{"family": "F", "style": "normal", "weight": 400, "path": str(path)}]}
    template["figure"]["title"]["fontFamily"] = "F"
    plot = make_plot(template)
    plot.get_commands()
    path.write_bytes(b"not a font at all")
    with pytest.raises(RuntimeError) as e:
        plot.get_commands()
    assert str(e.value) == f"StbTextEngine::registerFont: failed to initialize TTF '{path}'"


@pytest.mark.skipif("libasan" in os.environ.get("LD_PRELOAD", ""),
                    reason="resident size is meaningless under AddressSanitizer")
def test_entries_naming_one_file_share_one_loaded_font(tmp_path):
    # A 40 MB font (a real font with a large extra table) named by 15 entries: loading it per
    # entry would cost 600 MB per render.
    font = tmp_path / "big.ttf"
    font.write_bytes(hostile_fonts.padded_font(DEFAULT_FONT, 40 << 20))
    fonts = [{"family": f"F{i}", "style": "normal", "weight": 400, "path": str(font)} for i in range(15)]
    template = tmp_path / "shared.json"
    template.write_text(json.dumps({**TITLE_A, "fonts": fonts}))
    script = textwrap.dedent(f"""
        import resource, _tarquell
        plot = _tarquell.plot({str(template)!r}).set_default_font({DEFAULT_FONT!r})
        before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
        for _ in range(3):
            plot.get_commands()
        print((resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before) * 1024)
    """)
    growth = int(subprocess.run([sys.executable, "-c", script], check=True, capture_output=True,
                                text=True).stdout)
    assert growth < 100 << 20
