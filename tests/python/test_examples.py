"""The example figures, rendered and compared byte for byte with the stored images.

After an intended change of the output, refresh them with
    make golden
and look at the new pictures before committing them. When only the encoding changes, the
pixel comparison below must still pass against the old images first.
"""
import pathlib
import sys

import numpy as np
import pytest
from PIL import Image

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "examples"))
import render_all  # noqa: E402

GOLDEN = ROOT / "examples" / "golden"


@pytest.mark.parametrize("template", render_all.examples(), ids=lambda p: p.stem)
def test_example_matches_golden_image(template, tmp_path):
    out = tmp_path / f"{template.stem}.png"
    render_all.load_example(template).write_png(str(out))
    assert out.read_bytes() == (GOLDEN / out.name).read_bytes()


# Decoded by an independent PNG reader: the pixels, whatever the compression.
@pytest.mark.parametrize("template", render_all.examples(), ids=lambda p: p.stem)
def test_example_decodes_to_the_golden_pixels(template, tmp_path):
    out = tmp_path / f"{template.stem}.png"
    render_all.load_example(template).write_png(str(out))
    with Image.open(out) as ours, Image.open(GOLDEN / out.name) as golden:
        assert (ours.mode, ours.size) == (golden.mode, golden.size) == ("RGBA", (ours.width, ours.height))
        assert np.array_equal(np.asarray(ours), np.asarray(golden))


def test_every_example_has_a_golden_image():
    assert {p.stem for p in render_all.examples()} == {p.stem for p in GOLDEN.glob("*.png")}
