"""The module itself: import, version check, the Plot class."""
import importlib
import os
import subprocess
import sys

import pytest

import _tarquell

PY313 = "/root/.pyenv/versions/3.13.0/bin/python3.13"


def test_module_doc_and_cached_import():
    assert _tarquell.__doc__ == "Python bindings for Tarquell"
    assert importlib.import_module("_tarquell") is _tarquell


def test_plot_has_no_python_constructor():
    with pytest.raises(TypeError):
        _tarquell.Plot()


@pytest.mark.skipif(not os.path.exists(PY313), reason="no Python 3.13 interpreter")
def test_import_under_another_python_version_fails():
    # Lazy symbol binding lets the module's init run its version check; with the default
    # immediate binding the loader already stops at a 3.12-only symbol.
    script = (
        "import importlib.machinery, importlib.util, os, sys\n"
        "sys.setdlopenflags(os.RTLD_LAZY)\n"
        "loader = importlib.machinery.ExtensionFileLoader('_tarquell', sys.argv[1])\n"
        "spec = importlib.util.spec_from_file_location('_tarquell', sys.argv[1], loader=loader)\n"
        "try:\n"
        "    importlib.util.module_from_spec(spec)\n"
        "except ImportError as e:\n"
        "    print(e)\n"
        "    print(sys.version)\n"
    )
    out = subprocess.run([PY313, "-c", script, _tarquell.__file__], capture_output=True, text=True, timeout=60)
    message, version = out.stdout.rstrip("\n").split("\n")
    assert version.startswith("3.13")
    assert message == (
        "Python version mismatch: module was compiled for Python 3.12, "
        f"but the interpreter version is incompatible: {version}."
    )
