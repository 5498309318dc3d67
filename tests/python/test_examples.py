"""The example figures, rendered and compared pixel for pixel with the stored images, and their
PNG bytes with the digests of the stored list (the same bytes on every run, thread and build).

After an intended change of the output, refresh both with
    make golden
and look at the new pictures before committing them. When only the encoding changes, the
pixel comparison below must pass against the old images first.
"""
import concurrent.futures
import hashlib
import pathlib
import sys

import numpy as np
import pytest
from PIL import Image

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "examples"))
import render_all  # noqa: E402

GOLDEN = ROOT / "examples" / "golden"


def test_example_bytes_are_the_stored_ones_on_every_run_and_thread():
    templates = render_all.examples()
    plots = [render_all.load_example(t) for t in templates]
    serial = [p.to_png() for p in plots]
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        at_once = list(pool.map(lambda p: p.to_png(), plots + plots))
    assert at_once == serial + serial
    digests = {f"{t.stem}.png": hashlib.sha256(png).hexdigest() for t, png in zip(templates, serial)}
    assert digests == render_all.stored_digests(GOLDEN)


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
