"""The sdist installs with pip alone on a machine whose third-party packages CMake cannot see,
and a tree with neither those packages nor bundled copies stops at one clear message."""
import re
import subprocess

from conftest import PYTHONS, ROOT, assert_examples_match_golden, one_file, run

# Every prefix the Debian packages install under, hidden from CMake's find_* searches.
IGNORED_PREFIXES = "/usr;/"


def test_sdist_carries_the_third_party_code_and_its_licences():
    listing = run(["tar", "tzf", one_file("tarquell-*.tar.gz")]).stdout.split()
    names = {name.split("/", 1)[1] for name in listing}
    for name in ["LICENSE", "third_party/rapidjson/include/rapidjson/document.h",
                 "third_party/stb/stb_truetype.h", "third_party/stb/stb_image_write.h",
                 "third_party/libdeflate/libdeflate.h", "third_party/libdeflate/lib/deflate_compress.c",
                 "third_party/rapidjson/copyright", "third_party/stb/copyright",
                 "third_party/libdeflate/copyright", "third_party/libdeflate/COPYING",
                 "third_party/dejavu/DejaVuSans.ttf", "third_party/dejavu/DejaVuSans-Bold.ttf",
                 "third_party/dejavu/copyright"]:
        assert name in names, name
    if cctz_bundled(names):
        for name in ["third_party/cctz/include/cctz/time_zone.h", "third_party/cctz/src/time_zone_lookup.cc",
                     "third_party/cctz/copyright", "third_party/cctz/LICENSE.txt"]:
            assert name in names, name


def cctz_bundled(names=None):
    """Whether the sdist carries cctz's sources: only when Debian's source package could be had
    (or CCTZ_SOURCE named a copy); otherwise it builds against an installed libcctz-dev."""
    if names is None:
        names = {name.split("/", 1)[1] for name in run(["tar", "tzf", one_file("tarquell-*.tar.gz")]).stdout.split()}
    return "third_party/cctz/include/cctz/time_zone.h" in names


def test_sdist_builds_with_bundled_code_and_renders_the_examples(fresh_venv, tmp_path):
    python = fresh_venv("3.13")
    bundled = cctz_bundled()
    # Without bundled cctz sources the installed library is named explicitly, past the hidden prefixes.
    cctz = [] if bundled else [
        "--config-settings=cmake.define.CCTZ_INCLUDE_DIR=/usr/include",
        f"--config-settings=cmake.define.CCTZ_LIBRARY={run(['gcc', '-print-file-name=libcctz.so']).stdout.strip()}"]
    # The fonts are read from their folder, not searched for: point it where there are none.
    fonts = f"--config-settings=cmake.define.TARQUELL_DEJAVU_DIR={tmp_path / 'no-fonts'}"
    result = run([python, "-m", "pip", "install", "-v", "--disable-pip-version-check", f"--config-settings=cmake.define.CMAKE_IGNORE_PREFIX_PATH={IGNORED_PREFIXES}",
                  fonts, *cctz, one_file("tarquell-*.tar.gz")])
    log = result.stdout + result.stderr
    for line in ["RapidJSON: bundled copy", "stb: bundled copy", "libdeflate: bundled sources",
                 "DejaVu fonts: bundled copy"] + (["cctz: bundled sources"] if bundled else []):
        assert line in log
    module = run([python, "-c", "import _tarquell; print(_tarquell.__file__)"]).stdout.strip()
    linked = run(["ldd", module]).stdout
    assert "libdeflate" not in linked and ("libcctz" not in linked or not bundled)
    # The bundled libdeflate is the Debian package's own version: the same PNG bytes.
    out = tmp_path / "out"
    assert_examples_match_golden(python, out)


def test_build_without_the_packages_or_bundled_copies_names_everything_missing(tmp_path):
    cmake = PYTHONS["3.12"].parent / "cmake"
    result = subprocess.run([cmake, "-S", ROOT, "-B", tmp_path / "build", "-DTARQUELL_BUILD_PYTHON=OFF",
                             f"-DCMAKE_IGNORE_PREFIX_PATH={IGNORED_PREFIXES}"], capture_output=True, text=True)
    assert result.returncode != 0
    errors = re.findall(r"CMake Error at .*?\n\n", result.stderr, re.S)
    assert len(errors) == 1, result.stderr
    message = " ".join(errors[0].split("\n", 1)[1].split())
    assert message == (
        "Missing third-party dependencies: RapidJSON headers (Debian package rapidjson-dev); stb headers "
        "stb_truetype.h and stb_image_write.h (Debian package libstb-dev); libdeflate header and library "
        "(Debian package libdeflate-dev); cctz headers and library (Debian package libcctz-dev). Install the "
        "Debian packages, or build from the sdist (make sdist), "
        "which bundles them.")
