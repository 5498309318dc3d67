"""Shared fixtures: the default font and Plots made from template dicts."""
import json

import pytest

import _tarquell

DEFAULT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


@pytest.fixture
def font_path():
    return DEFAULT_FONT


@pytest.fixture
def make_plot(tmp_path):
    """make_plot(template_dict, font=DEFAULT_FONT) -> Plot loaded from a temporary .json file.

    With font=None the Plot has no default font.
    """
    counter = iter(range(1_000_000))

    def make(template, font=DEFAULT_FONT):
        path = tmp_path / f"template_{next(counter)}.json"
        path.write_text(json.dumps(template))
        plot = _tarquell.plot(str(path))
        return plot if font is None else plot.set_default_font(font)

    return make


@pytest.fixture(autouse=True)
def no_fallback_font():
    """Every test starts as the module alone does, without a fallback font: importing tarquell
    (which some test modules do) sets the bundled one for the whole process."""
    _tarquell.set_fallback_font(None)
    yield
    _tarquell.set_fallback_font(None)
