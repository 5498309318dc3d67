"""`tarquell serve`: templates and data in over HTTP, PNG or SVG out.

Needs the `serve` extra (Starlette and uvicorn): ``pip install 'tarquell[serve]'``.

    from tarquell.serve import ServeOptions, run
    run(ServeOptions(port=8650, template_dir=Path("templates")))
"""
from __future__ import annotations

import socket
import sys
from pathlib import Path
from typing import Any

from tarquell.serve.options import ServeOptions

__all__ = ["ServeOptions", "run", "create_app"]

DEFAULT_FONT_NAME = "DejaVuSans.ttf"


class ServeSetupError(RuntimeError):
    """The server cannot start: a missing extra, engine feature, folder or port."""


def create_app(options: ServeOptions) -> Any:
    """The ASGI application (a Starlette one) for these options, for an ASGI server of your own."""
    font_root, default_font = _fonts(options)
    from tarquell.serve.app import create_app as make
    return make(options, font_root, default_font)


def _fonts(options: ServeOptions) -> tuple[Path, Path | None]:
    """The font root, and the default font: the bundled one when the root is the bundled folder,
    else the root's DejaVuSans.ttf if it has one, else the engine's own fallback."""
    from tarquell.serve.engine import missing_features

    missing = missing_features(need_bundled_font=options.font_dir is None)
    if missing:
        raise ServeSetupError("this build of the engine lacks " + ", ".join(missing)
                              + ", which serving untrusted templates needs")
    if options.font_dir is None:
        import tarquell
        root = tarquell.bundled_font_dir()
    else:
        root = options.font_dir.absolute()
        if not root.is_dir():
            raise ServeSetupError(f"--font-dir {options.font_dir}: not a folder")
    if options.template_dir is not None and not options.template_dir.is_dir():
        raise ServeSetupError(f"--template-dir {options.template_dir}: not a folder")
    font = root / DEFAULT_FONT_NAME
    return root, font if font.is_file() else None


def _more_open_files() -> None:
    """Every connection is a file descriptor: take the hard limit, so a crowd of clients is
    queued or refused rather than failing accept()."""
    import resource

    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft != hard:
        try:
            resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
        except (ValueError, OSError):
            pass


def listening_socket(host: str, port: int) -> socket.socket:
    """A listening TCP socket made with its protocol number: asyncio sets TCP_NODELAY only on
    connections whose socket says IPPROTO_TCP, and without it every response waits ~40 ms for
    the client's delayed acknowledgement."""
    family, kind, proto, _, address = socket.getaddrinfo(host, port, type=socket.SOCK_STREAM,
                                                         proto=socket.IPPROTO_TCP)[0]
    sock = socket.socket(family, kind, proto)
    try:
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        sock.bind(address)
        sock.listen(2048)
    except OSError:
        sock.close()
        raise
    return sock


def run(options: ServeOptions) -> None:
    """Serves until SIGINT or SIGTERM; prints "listening on http://HOST:PORT" on stderr once
    ready to take renders."""
    import os
    import warnings

    try:
        import starlette  # type: ignore[import-not-found, unused-ignore]  # noqa: F401
        import uvicorn  # type: ignore[import-not-found, unused-ignore]
    except ImportError:
        raise ServeSetupError("tarquell serve needs the serve extra: pip install 'tarquell[serve]'") from None
    import _tarquell

    from .slow_headers import protocol_with_deadline

    app = create_app(options)
    _more_open_files()
    try:
        sock = listening_socket(options.host, options.port)
    except OSError as e:
        reason = os.strerror(e.errno) if e.errno else str(e)
        raise ServeSetupError(f"cannot listen on {options.host}:{options.port}: {reason}") from None
    host, port = sock.getsockname()[:2]
    shown = f"[{host}]" if ":" in host else host

    def ready() -> None:
        print(f"tarquell serve: listening on http://{shown}:{port}", file=sys.stderr, flush=True)
    app.state.service.on_ready = ready
    config = uvicorn.Config(app, http=protocol_with_deadline(options.header_timeout), log_level="warning",
                            access_log=options.access_log, lifespan="on", limit_concurrency=options.max_connections, backlog=2048, timeout_keep_alive=5,
                            timeout_graceful_shutdown=10, server_header=False)
    server = uvicorn.Server(config)
    with warnings.catch_warnings():
        # A template's warnings concern its author, who gets the image anyway; collecting them
        # for the life of the server would only grow.
        warnings.simplefilter("default")
        warnings.simplefilter("ignore", _tarquell.TarquellWarning)
        try:
            server.run(sockets=[sock])
        finally:
            sock.close()
    if not server.started:
        raise ServeSetupError("the server did not start (see the messages above)")
