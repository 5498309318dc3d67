"""What users and their tools see: docstrings, and the stub checked by mypy, pyright and stubtest
against the module installed from a wheel into a clean venv, found the normal way."""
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
    return re.search(r"## A first chart\n\n```python\n(.*?)```", text, re.S).group(1)


@pytest.fixture(scope="module")
def clean_venv(tmp_path_factory):
    """A new venv holding only the wheel of this tree (and what it needs), as a user's would."""
    where = tmp_path_factory.mktemp("clean")
    quiet = ["-q", "--disable-pip-version-check"]
    subprocess.run([sys.executable, "-m", "pip", "wheel", *quiet, "--no-deps", "--no-build-isolation",
                    "-w", where / "wheel", ROOT], check=True, capture_output=True)
    subprocess.run([sys.executable, "-m", "venv", where / "venv"], check=True)
    python = where / "venv" / "bin" / "python"
    wheel = next((where / "wheel").glob("tarquell-*.whl"))
    subprocess.run([python, "-m", "pip", "install", *quiet, wheel, "mypy"], check=True, capture_output=True)
    return python


@pytest.fixture(scope="module")
def mypy_cache(tmp_path_factory):
    return tmp_path_factory.mktemp("mypy_cache")


def check(tool, source, tmp_path, python, cache):
    """Runs a type checker on `source` in an empty folder against the packages of `python`;
    returns (exit status, output)."""
    (tmp_path / "example.py").write_text(source)
    env = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "MYPYPATH", "PYTHONPATH")}
    if tool == "mypy":
        args = [sys.executable, "-m", "mypy", "--strict", "--python-executable", str(python),
                "--cache-dir", str(cache), "example.py"]
    else:
        args = [str(BIN / "pyright"), "--pythonpath", str(python), "example.py"]
    result = subprocess.run(args, capture_output=True, text=True, cwd=tmp_path, env=env)
    return result.returncode, result.stdout + result.stderr


@installed_only
@pytest.mark.parametrize("tool", ["mypy", "pyright"])
def test_readme_example_type_checks(tool, tmp_path, clean_venv, mypy_cache):
    source = readme_example() + "\nimport tarquell\nsame: tarquell.Plot = tarquell.plot('t').set('a', 1)\n"
    status, output = check(tool, source, tmp_path, clean_venv, mypy_cache)
    assert status == 0, output


# (source, what mypy says, what pyright says)
REFUSED = [
    ("import _tarquell\n_tarquell.Plot()\n",
     'Missing named argument "_no_constructor" for "Plot"', 'Argument missing for parameter "_no_constructor"'),
    ("import tarquell\ntarquell.plot('t').write_png(3)\n",
     'Argument 1 to "write_png" of "Plot" has incompatible type "int"', 'cannot be assigned to parameter "output_path"'),
]


@installed_only
@pytest.mark.parametrize("tool", ["mypy", "pyright"])
@pytest.mark.parametrize("source,mypy_says,pyright_says", REFUSED, ids=["no constructor", "wrong argument type"])
def test_misuse_is_caught(tool, source, mypy_says, pyright_says, tmp_path, clean_venv, mypy_cache):
    status, output = check(tool, source, tmp_path, clean_venv, mypy_cache)
    assert status == 1 and (mypy_says if tool == "mypy" else pyright_says) in output, output


@installed_only
def test_stub_matches_the_module(tmp_path, clean_venv):
    result = subprocess.run([clean_venv, "-m", "mypy.stubtest", "_tarquell", "tarquell"],
                            capture_output=True, text=True, cwd=tmp_path)
    assert result.returncode == 0, result.stdout + result.stderr


@installed_only
def test_package_passes_strict_mypy(tmp_path, clean_venv, mypy_cache):
    result = subprocess.run([sys.executable, "-m", "mypy", "--strict", "--python-executable", str(clean_venv),
                             "--cache-dir", str(mypy_cache), "-p", "tarquell"],
                            capture_output=True, text=True, cwd=tmp_path)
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
    assert "Render the figure and write it as an 8-bit RGBA PNG." in pydoc.render_doc(_tarquell.Plot.write_png)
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


def test_build_docs_list_the_debian_packages_the_bootstrap_installs():
    script = (ROOT / "tools" / "bootstrap.sh").read_text()
    installed = re.search(r"debs=\((.*?)\)", script, re.S).group(1).split()
    text = (ROOT / "docs" / "development.md").read_text()
    sentence = re.search(r"the Debian packages (.*?) with\s+apt-get", text, re.S).group(1)
    assert re.findall(r"`([^`]+)`", sentence) == installed
