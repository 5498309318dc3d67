"""The repaired wheels: self-contained on a machine with only pip and NumPy, complete metadata,
and the documented ImportError when one interpreter loads the module built for the other."""
import email.parser
import zipfile

import pytest

from conftest import PIP, PYTHONS, ROOT, assert_examples_match_golden, one_file, run

TAGS = {"3.12": "cp312-cp312", "3.13": "cp313-cp313"}


def wheel(version):
    return one_file(f"tarquell-*-{TAGS[version]}-manylinux_*_x86_64.whl")


@pytest.mark.parametrize("version", sorted(PYTHONS))
def test_wheel_installs_with_numpy_alone_and_renders_every_example(version, fresh_venv, tmp_path):
    python = fresh_venv(version)
    run([python, *PIP, "numpy", wheel(version)])
    assert_examples_match_golden(python, tmp_path / "out")
    # The command line and the typed package come along.
    bin_dir = python.parent
    assert "usage" in run([bin_dir / "tarquell", "--help"]).stdout
    assert run([python, "-c", "import tarquell; print(tarquell.__version__)"]).stdout.strip() == "0.1.0"
    # A first script needs no font path: the bundled font is the fallback.
    script = "import tarquell; print(len(tarquell.plot({'figure': {'width': 400, 'height': 300}}).to_png()) > 0)"
    assert run([python, "-I", "-c", script], cwd=tmp_path).stdout.strip() == "True"


@pytest.mark.parametrize("version", sorted(PYTHONS))
def test_wheel_metadata_and_licences(version):
    with zipfile.ZipFile(wheel(version)) as whl:
        names = whl.namelist()
        info = next(n.split("/")[0] for n in names if n.endswith(".dist-info/METADATA"))
        meta = email.parser.Parser().parsestr(whl.read(f"{info}/METADATA").decode())
    assert meta["License-Expression"] == "MIT"
    assert meta["Requires-Python"] == ">=3.12"
    assert meta["Description-Content-Type"] == "text/markdown"
    assert meta.get_payload().startswith("# Tarquell")
    classifiers = meta.get_all("Classifier")
    for classifier in ["Programming Language :: Python :: 3.12", "Programming Language :: Python :: 3.13",
                       "Typing :: Typed"]:
        assert classifier in classifiers
    assert all(url.split(", ")[1].startswith("https://tarquell.invalid/") for url in meta.get_all("Project-URL"))
    for licence in ["LICENSE", "third_party/rapidjson/copyright", "third_party/stb/copyright",
                    "third_party/libdeflate/copyright", "third_party/cctz/copyright",
                    "third_party/dejavu/copyright"]:
        assert f"{info}/licenses/{licence}" in names
    # The fallback font travels as package data, its licence beside it.
    for font in ["DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "LICENSE-DejaVu.txt"]:
        assert f"tarquell/fonts/{font}" in names
    # libdeflate and cctz travel inside the wheel; the module finds them through its RPATH.
    assert any(n.startswith("tarquell.libs/libdeflate") for n in names)
    assert any(n.startswith("tarquell.libs/libcctz") for n in names)
    assert "_tarquell-stubs/__init__.pyi" in names and "tarquell/py.typed" in names


def test_module_of_one_wheel_under_the_other_python_raises_the_import_error(tmp_path):
    with zipfile.ZipFile(wheel("3.12")) as whl:
        whl.extractall(tmp_path)
    module = next(tmp_path.glob("_tarquell.cpython-312-*.so"))
    out = run([PYTHONS["3.13"], ROOT / "tests" / "python" / "lazy_import.py", module]).stdout
    message, version = out.rstrip("\n").split("\n")
    assert message == ("Python version mismatch: module was compiled for Python 3.12, "
                       f"but the interpreter version is incompatible: {version}.")
