"""The module itself: import, version check, the Plot class."""
import importlib
import os
import subprocess
import sys

import pytest

import _tarquell

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILT_FOR = "%d.%d" % sys.version_info[:2]
# The tests run on 3.12 (.venv) and 3.13 (.venv313); each imports its module into the other.
OTHER_PYTHON = os.path.join(ROOT, ".venv313" if BUILT_FOR == "3.12" else ".venv", "bin", "python")


def test_module_doc_and_cached_import():
    assert _tarquell.__doc__ == "Python bindings for Tarquell"
    assert importlib.import_module("_tarquell") is _tarquell


def test_plot_has_no_python_constructor():
    with pytest.raises(TypeError):
        _tarquell.Plot()


@pytest.mark.skipif(not os.path.exists(OTHER_PYTHON), reason="no second Python interpreter")
def test_import_under_another_python_version_fails():
    script = os.path.join(ROOT, "tests", "python", "lazy_import.py")
    out = subprocess.run([OTHER_PYTHON, script, _tarquell.__file__], capture_output=True, text=True, timeout=60)
    message, version = out.stdout.rstrip("\n").split("\n")
    assert not version.startswith(BUILT_FOR)
    assert message == (
        f"Python version mismatch: module was compiled for Python {BUILT_FOR}, "
        f"but the interpreter version is incompatible: {version}."
    )
