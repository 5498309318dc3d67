"""What the service needs of the engine, and whether this build of it has that."""
from __future__ import annotations

from typing import Callable

import _tarquell

import tarquell

# Untrusted templates are rendered only with a font sandbox and a work budget on every Plot.
_NEEDED: tuple[tuple[str, Callable[[], bool]], ...] = (
    ("_tarquell.plot_json", lambda: hasattr(_tarquell, "plot_json")),
    ("Plot.set_font_root", lambda: hasattr(_tarquell.Plot, "set_font_root")),
    ("Plot.set_max_work", lambda: hasattr(_tarquell.Plot, "set_max_work")),
)


def missing_features(need_bundled_font: bool = True) -> list[str]:
    missing = [name for name, present in _NEEDED if not present()]
    if need_bundled_font and not hasattr(tarquell, "bundled_font_dir"):
        missing.append("tarquell.bundled_font_dir")
    return missing
