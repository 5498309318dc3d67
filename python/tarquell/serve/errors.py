"""Errors of the render service: each is an HTTP status, a message and, where the engine named
one, the template path of the offending value. The body never carries a stack trace or a
server-side file path."""
from __future__ import annotations

import re
from typing import Iterable

# The engine quotes the template path of the offending value after " at ".
_TEMPLATE_PATH = re.compile(r" at '([^']*)'")
_MAX_MESSAGE = 500


class ServeError(Exception):
    """A refused request: `status` and `kind` (the label of the errors metric)."""

    def __init__(self, status: int, kind: str, message: str, path: str | None = None,
                 headers: dict[str, str] | None = None) -> None:
        super().__init__(message)
        self.status = status
        self.kind = kind
        self.message = message
        self.path = path
        self.headers = headers or {}

    def body(self) -> dict[str, str | None]:
        return {"error": self.message, "path": self.path}


def one_line(text: str, limit: int = _MAX_MESSAGE) -> str:
    line = " ".join(text.split())
    return line if len(line) <= limit else line[: limit - 3] + "..."


def scrub(message: str, private: Iterable[str]) -> str:
    """The message with the server's own folders cut off the paths that contain them, so a
    refusal shows a file's name inside the font or template folder, never where it lives."""
    for folder in sorted({p for p in private if p and p != "/"}, key=len, reverse=True):
        message = message.replace(folder.rstrip("/") + "/", "").replace(folder, ".")
    return message


def classify(error: BaseException, private: Iterable[str] = (), kind: str = "template") -> ServeError:
    """The engine's exception as the service reports it.

    422 for what the service's limits refuse (the work budget, the font sandbox, memory), 400
    for everything else the template or the data got wrong (`kind` says which, unless the
    engine's binding stage raised it).
    """
    if isinstance(error, ServeError):
        return error
    if isinstance(error, MemoryError):
        return ServeError(422, "memory", "the render needs more memory than the server can give it")
    text = one_line(scrub(str(error.args[0]) if isinstance(error, KeyError) and error.args else str(error),
                          private))
    match = _TEMPLATE_PATH.search(text)
    path = match.group(1) if match else None
    if "render work budget exceeded" in text:
        return ServeError(422, "budget", text, path)
    if "font path leaves the font root" in text or "font file not available" in text:
        return ServeError(422, "font", text, path)
    if text.startswith("buildBoundIR"):
        kind = "data"
    return ServeError(400, kind, text, path)
