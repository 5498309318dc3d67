"""Writes seeds for png_fuzzer: crops of the example figures (mode 0, raw pixels), so that the
fuzzer starts from real plot rows (axes, text, markers, bars) and mutates them.

usage: python fuzz/make_png_seeds.py OUT_DIR
"""
import pathlib
import sys

import numpy as np
from PIL import Image

GOLDEN = pathlib.Path(__file__).resolve().parents[1] / "examples" / "golden"
CROPS = [(96, 64), (128, 32), (40, 100)]


def main(argv):
    out = pathlib.Path(argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for png in sorted(GOLDEN.glob("*.png")):
        with Image.open(png) as image:
            pixels = np.asarray(image.convert("RGBA"))
        h, w = pixels.shape[:2]
        for k, (cw, ch) in enumerate(CROPS):
            # Around the middle, where the data are, and at a corner with an axis.
            for j, (x, y) in enumerate([((w - cw) // 2, (h - ch) // 2), (0, h - ch)]):
                crop = pixels[y:y + ch, x:x + cw]
                seed = bytes([cw - 1, ch - 1, 0]) + crop.tobytes()
                (out / f"{png.stem}-{k}-{j}").write_bytes(seed)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
