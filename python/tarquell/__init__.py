"""Tarquell: JSON plot templates in, draw commands or PNG images out.

Load a JSON plot template with plot(path) (or from code: plot(dict), plot_json(text)), attach
data columns to its dataset fields with Plot.with_data, edit template values by property path
with Plot.set, then get the draw
commands (Plot.get_commands) or a PNG file (Plot.write_png). get_complete_json shows every
key of the template format with its default; template_schema returns it as a JSON Schema.

The engine is the extension module ``_tarquell``; this package gives the very same objects
(``tarquell.plot is _tarquell.plot``), plus the package version, the template schema file, the
example templates, a bundled font and a command line (``python -m tarquell --help``).

Importing the package makes the bundled DejaVu Sans the fallback font (set_fallback_font), so a
Plot renders without set_default_font.

Example:
    >>> import tarquell
    >>> plot = tarquell.plot(str(tarquell.examples_path() / "histogram_groups.json"))
    >>> png = plot.to_png()
"""
from __future__ import annotations

import os as _os

# Re-exported unchanged, whatever the module holds; the stub of _tarquell types them.
from _tarquell import *  # noqa: F403

TYPE_CHECKING = False  # as typing's, without importing typing
if TYPE_CHECKING:
    from pathlib import Path

# The package metadata reader and pathlib cost more to import than the engine itself, so
# both are imported on first use.
__version__: str

_HERE = _os.path.dirname(_os.path.realpath(__file__))
_FONTS = _os.path.join(_HERE, "fonts")
_BUNDLED_FONT = _os.path.join(_FONTS, "DejaVuSans.ttf")

# The bundled font is installed with the package; a source tree run in place has none.
if _os.path.isfile(_BUNDLED_FONT):
    set_fallback_font(_BUNDLED_FONT)  # noqa: F405


def _find_zone_database() -> None:
    # Time axes read zone names from the system's database; where there is none, from the
    # tzdata package's copy, when it is installed.
    if _os.path.isdir("/usr/share/zoneinfo"):
        return
    from importlib.util import find_spec

    spec = find_spec("tzdata")
    if spec is None or not spec.submodule_search_locations:
        return
    set_time_zone_folder(_os.path.join(list(spec.submodule_search_locations)[0], "zoneinfo"))  # noqa: F405


_find_zone_database()


def __getattr__(name: str) -> str:
    if name == "__version__":
        from importlib import metadata

        version = metadata.version("tarquell")
        globals()["__version__"] = version
        return version
    raise AttributeError(f"module {__name__!r} has no attribute {name!r}")


def schema_path() -> Path:
    """The installed template JSON Schema file, for editors to point at.

    Its text is the same as template_schema().
    """
    from pathlib import Path

    return Path(_HERE) / "template.schema.json"


def examples_path() -> Path:
    """The folder of the installed example templates, with their data in data/*.csv."""
    from pathlib import Path

    return Path(_HERE) / "examples"


def bundled_font_dir() -> Path:
    """The folder of the fonts the package ships: DejaVuSans.ttf, DejaVuSans-Bold.ttf and their
    licence (LICENSE-DejaVu.txt).

    DejaVuSans.ttf is the fallback font of every Plot without a default font of its own.
    """
    from pathlib import Path

    return Path(_FONTS)
