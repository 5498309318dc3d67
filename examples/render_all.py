"""Renders every template in examples/ to PNG, with the data in examples/data.

usage: python examples/render_all.py OUT_DIR
Beside the images, OUT_DIR/encoded.sha256 lists the SHA-256 of each PNG file's bytes: the golden
images are compared by their pixels, these digests check that the encoder writes the same bytes
on every build and machine.
Each dataset a template declares is read from examples/data/<dataset name>.csv: one column per
field, numbers for fields of a numeric type, ISO 8601 instants in UTC for datetime fields, and
text otherwise.
"""
import csv
import hashlib
import json
import pathlib
import sys

import numpy as np

import _tarquell

HERE = pathlib.Path(__file__).resolve().parent
DEFAULT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
DIGESTS = "encoded.sha256"
NUMERIC_TYPES = {"number", "numeric", "int", "integer", "float", "double"}


def examples():
    return sorted(p for p in HERE.glob("*.json"))


def stored_digests(directory):
    """{file name: SHA-256 hex digest} from a digest list render_all wrote."""
    lines = (pathlib.Path(directory) / DIGESTS).read_text().splitlines()
    return {name: digest for digest, name in (line.split("  ", 1) for line in lines)}


def load_example(template_path):
    """A Plot for one example template with its default font and data attached."""
    template = json.loads(pathlib.Path(template_path).read_text())
    plot = _tarquell.plot(str(template_path)).set_default_font(DEFAULT_FONT)
    for dataset in template.get("datasets", []):
        with open(HERE / "data" / f"{dataset['name']}.csv", newline="") as f:
            rows = list(csv.DictReader(f))
        for field, kind in dataset["schema"].items():
            values = [row[field] for row in rows]
            if kind.strip().lower() in NUMERIC_TYPES:
                plot.with_data(f"{dataset['name']}.{field}", np.array(values, dtype=np.float64))
            elif kind.strip().lower() == "datetime":
                plot.with_data(f"{dataset['name']}.{field}", np.array(values, dtype="datetime64[ns]"))
            else:
                plot.with_data(f"{dataset['name']}.{field}", values)
    return plot


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    out = pathlib.Path(argv[1])
    out.mkdir(parents=True, exist_ok=True)
    digests = []
    for template in examples():
        target = out / f"{template.stem}.png"
        load_example(template).write_png(str(target))
        digests.append(f"{hashlib.sha256(target.read_bytes()).hexdigest()}  {target.name}\n")
        print(f"wrote {target}")
    (out / DIGESTS).write_text("".join(digests))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
