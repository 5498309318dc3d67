"""Shared helpers: the built distributions, fresh venvs, and the examples rendered by an install.

The distributions come from `make sdist` and `make wheel` (`make test-packaging` makes both)."""
import hashlib
import pathlib
import subprocess

import numpy as np
import pytest
from PIL import Image

ROOT = pathlib.Path(__file__).resolve().parents[2]
DIST = ROOT / "dist"
GOLDEN = ROOT / "examples" / "golden"
# The interpreters the project supports; each venv's base interpreter seeds the fresh venvs.
PYTHONS = {"3.12": ROOT / ".venv" / "bin" / "python", "3.13": ROOT / ".venv313" / "bin" / "python"}
PIP = ["-m", "pip", "install", "-q", "--disable-pip-version-check"]


def one_file(pattern):
    found = sorted(DIST.glob(pattern))
    assert len(found) == 1, f"expected one {pattern} in {DIST} (make sdist wheel), found {found}"
    return found[0]


def run(args, **kwargs):
    """Runs a command; a failure shows its whole output."""
    result = subprocess.run([str(a) for a in args], capture_output=True, text=True, **kwargs)
    assert result.returncode == 0, f"{args} failed:\n{result.stdout}\n{result.stderr}"
    return result


@pytest.fixture
def fresh_venv(tmp_path):
    """fresh_venv(version) -> the python of a new venv holding only pip."""
    def make(version):
        where = tmp_path / f"venv{version}"
        run([PYTHONS[version], "-m", "venv", where])
        return where / "bin" / "python"
    return make


def render_installed_examples(python, out):
    """Renders every example template the installed package ships, as examples/render_all.py does,
    with the venv's own module; returns the PNG files written."""
    script = (
        "import importlib.util, sys, tarquell\n"
        "spec = importlib.util.spec_from_file_location('render_all', sys.argv[1])\n"
        "render_all = importlib.util.module_from_spec(spec)\n"
        "spec.loader.exec_module(render_all)\n"
        "render_all.HERE = tarquell.examples_path()\n"
        "sys.exit(render_all.main(['render_all', sys.argv[2]]))\n"
    )
    # Run outside the tree, so that nothing of it is importable.
    run([python, "-I", "-c", script, ROOT / "examples" / "render_all.py", out], cwd=out.parent)
    return sorted(out.glob("*.png"))


def assert_examples_match_golden(python, out):
    written = render_installed_examples(python, out)
    assert [p.name for p in written] == sorted(p.name for p in GOLDEN.glob("*.png"))
    digests = render_all_digests()
    for png in written:
        with Image.open(png) as ours, Image.open(GOLDEN / png.name) as golden:
            assert np.array_equal(np.asarray(ours), np.asarray(golden)), png.name
        assert hashlib.sha256(png.read_bytes()).hexdigest() == digests[png.name], png.name


def render_all_digests():
    """The digests make golden stored for the example PNGs (examples/render_all.py's list)."""
    lines = (GOLDEN / "encoded.sha256").read_text().splitlines()
    return {name: digest for digest, name in (line.split("  ", 1) for line in lines)}
