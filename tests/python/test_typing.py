"""What users and their tools see: docstrings, and the stub checked by mypy, pyright and stubtest
against the installed module, found the normal way (nothing on MYPYPATH, run outside the repo)."""
import inspect
import os
import pathlib
import pydoc
import re
import subprocess
import sys
import sysconfig
import tomllib

import pytest

import _tarquell
import tarquell

ROOT = pathlib.Path(__file__).resolve().parents[2]
BIN = pathlib.Path(sys.executable).parent
INSTALLED = pathlib.Path(_tarquell.__file__).parent == pathlib.Path(sysconfig.get_paths()["platlib"])
installed_only = pytest.mark.skipif(not INSTALLED, reason="types are checked against the installed module")


def readme_example():
    text = (ROOT / "README.md").read_text()
    return re.search(r"## Using it\n\n```python\n(.*?)```", text, re.S).group(1)


@pytest.fixture(scope="module")
def mypy_cache(tmp_path_factory):
    return tmp_path_factory.mktemp("mypy_cache")


def check(tool, source, tmp_path, cache):
    """Runs a type checker on `source` in an empty folder; returns (exit status, output)."""
    (tmp_path / "example.py").write_text(source)
    env = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "MYPYPATH", "PYTHONPATH")}
    if tool == "mypy":
        args = [sys.executable, "-m", "mypy", "--strict", "--cache-dir", str(cache), "example.py"]
    else:
        args = [str(BIN / "pyright"), "--pythonpath", sys.executable, "example.py"]
    result = subprocess.run(args, capture_output=True, text=True, cwd=tmp_path, env=env)
    return result.returncode, result.stdout + result.stderr


@installed_only
@pytest.mark.parametrize("tool", ["mypy", "pyright"])
def test_readme_example_type_checks(tool, tmp_path, mypy_cache):
    source = readme_example() + "\nimport tarquell\nsame: tarquell.Plot = tarquell.plot('t').set('a', 1)\n"
    status, output = check(tool, source, tmp_path, mypy_cache)
    assert status == 0, output


@installed_only
@pytest.mark.parametrize("tool,expected", [
    ("mypy", 'Missing named argument "_no_constructor" for "Plot"'),
    ("pyright", 'Argument missing for parameter "_no_constructor"'),
])
def test_plot_has_no_public_constructor(tool, expected, tmp_path, mypy_cache):
    status, output = check(tool, "import _tarquell\n_tarquell.Plot()\n", tmp_path, mypy_cache)
    assert status == 1 and expected in output, output


@installed_only
@pytest.mark.parametrize("tool", ["mypy", "pyright"])
def test_wrong_argument_types_are_caught(tool, tmp_path, mypy_cache):
    status, output = check(tool, "import tarquell\ntarquell.plot('t').write_png(3)\n", tmp_path, mypy_cache)
    assert status == 1 and "write_png" in output, output


@installed_only
def test_stub_matches_the_module(tmp_path):
    result = subprocess.run([sys.executable, "-m", "mypy.stubtest", "_tarquell", "tarquell"], capture_output=True, text=True, cwd=tmp_path)
    assert result.returncode == 0, result.stdout + result.stderr


@installed_only
def test_package_passes_strict_mypy(tmp_path, mypy_cache):
    result = subprocess.run([sys.executable, "-m", "mypy", "--strict", "--cache-dir", str(mypy_cache),
                             "-p", "tarquell"], capture_output=True, text=True, cwd=tmp_path)
    assert result.returncode == 0, result.stdout + result.stderr


def public_callables():
    for name, obj in vars(_tarquell).items():
        if callable(obj) and not name.startswith("_") and not inspect.isclass(obj):
            yield name, obj
    for name, obj in vars(_tarquell.Plot).items():
        if callable(obj) and not name.startswith("_"):
            yield f"Plot.{name}", obj


def snake_case(name):
    return re.sub(r"[A-Z]", lambda m: "_" + m.group(0).lower(), name)


@pytest.mark.parametrize("name,obj", list(public_callables()), ids=lambda v: v if isinstance(v, str) else "")
def test_every_function_has_a_docstring(name, obj):
    # pybind11 puts the signature first; the text follows it.
    doc = obj.__doc__.split("\n", 2)
    text = doc[2] if len(doc) > 2 else ""
    short = name.rsplit(".", 1)[-1]
    if snake_case(short) != short:
        assert text == f"Alias of {snake_case(short)}.\n"
        return
    assert "Example:" in text or "Returns:" in text, text
    if "Args:" in text:
        for parameter in re.findall(r"(\w+): \w", doc[0].split("(", 1)[1].split(")")[0]):
            if parameter != "self":
                assert f"    {parameter}: " in text, parameter


def test_help_shows_the_docstrings():
    assert "Render the figure and write it as an 8-bit RGBA PNG file." in pydoc.render_doc(_tarquell.Plot.write_png)
    page = pydoc.render_doc(_tarquell)
    assert "A Plot is made only by plot(path); it has no constructor." in page
    assert "Complete a template with the default of every key" in page
    assert "Load a JSON plot template with plot(path)" in pydoc.render_doc(tarquell)


def test_package_reexports_the_module_objects():
    for name in ["Plot", "plot", "get_complete_json", "getCompleteJson", "template_schema", "templateSchema"]:
        assert getattr(tarquell, name) is getattr(_tarquell, name)
    assert tarquell.__version__ == tomllib.loads((ROOT / "pyproject.toml").read_text())["project"]["version"]
    assert (tarquell.examples_path() / "scatter_species.json").read_text() == \
        (ROOT / "examples" / "scatter_species.json").read_text()
