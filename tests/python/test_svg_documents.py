"""SVG documents meant to share one page: ids that do not clash, and no text off the canvas."""
import re
import xml.etree.ElementTree as ET

import pytest

XLINK = "{http://www.w3.org/1999/xlink}href"


def titled(text, width=200, height=100, **title):
    return {"figure": {"width": width, "height": height,
                       "title": dict({"text": text, "fontSize": 20}, **title)},
            "panels": [{"visible": False}]}


def ids_and_references(svg):
    root = ET.fromstring(svg)
    ids = {e.get("id") for e in root.iter() if e.get("id")}
    refs = {e.get(XLINK)[1:] for e in root.iter() if e.get(XLINK)}
    refs |= set(re.findall(r'clip-path="url\(#([^)]+)\)"', svg))
    return ids, refs


def test_ids_carry_a_prefix_of_the_document_content(make_plot):
    first = make_plot(titled("First", clip=True)).to_svg()
    second = make_plot(titled("Second", clip=True)).to_svg()
    assert make_plot(titled("First", clip=True)).to_svg() == first  # the same figure, the same bytes
    ids_a, refs_a = ids_and_references(first)
    ids_b, refs_b = ids_and_references(second)
    assert refs_a and refs_a <= ids_a and refs_b <= ids_b
    assert not ids_a & ids_b
    for ids in (ids_a, ids_b):
        prefixes = {re.fullmatch(r"(t[0-9a-f]{8}-)[gc]\d+", i).group(1) for i in ids}
        assert len(prefixes) == 1


@pytest.mark.parametrize("orientation", ["verticalClockwise", "verticalCounterClockwise", "horizontal"])
def test_text_off_the_canvas_is_left_out(make_plot, orientation):
    """A long title running far past the canvas writes only the glyphs that can show."""
    off = {"clip": False, "widthMode": "fixed", "heightMode": "fixed", "box": {"x": 50, "y": 50, "width": 1, "height": 1},
           "orientation": orientation}
    svg = make_plot(titled("W" * 2000, fontSize=40, **off)).to_svg()
    uses = svg.count("<use ")
    assert 0 < uses < 20


def test_vertical_tick_labels_beyond_the_canvas_stay_out(make_plot):
    """Four axes of 1000 vertical labels 4096 pixels high: only what can show is written."""
    import sys
    import pathlib
    sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "bench"))
    import hostile_inputs
    svg = make_plot(hostile_inputs.huge_tick_labels(1000, "verticalClockwise")).set_max_work(10**9).to_svg()
    assert len(svg) < 3_000_000
