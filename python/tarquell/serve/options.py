"""The options of `tarquell serve`, read from the command line into one record."""
from __future__ import annotations

import argparse
import os
from dataclasses import dataclass
from pathlib import Path
from typing import Any, Callable

MiB = 1 << 20
_UNITS = {"": 1, "k": 1 << 10, "m": MiB, "g": 1 << 30}


@dataclass(frozen=True)
class ServeOptions:
    host: str = "127.0.0.1"
    port: int = 8650
    workers: int = 0  # render threads; 0 means one per core
    queue: int = 32  # renders admitted beyond the workers before 429
    font_dir: Path | None = None  # the font root; None means the bundled font folder
    template_dir: Path | None = None
    max_body: int = 64 * MiB  # any body, Arrow streams included
    max_json_body: int = 8 * MiB  # JSON bodies: each number costs ~30 bytes as a Python object
    max_work: int | None = 10**9  # the engine's work budget per render; None: no limit
    body_timeout: float = 10.0  # seconds to receive a whole body
    header_timeout: float = 10.0  # seconds to receive a request's headers
    max_connections: int = 4096  # open connections beyond which requests get 503
    access_log: bool = False

    def render_threads(self) -> int:
        return self.workers or len(os.sched_getaffinity(0)) or 1


def byte_size(text: str) -> int:
    """"65536", "64k", "8M", "1G" -> bytes."""
    number, unit = text.strip().lower(), ""
    if number[-1:] in _UNITS and not number[-1:].isdigit():
        number, unit = number[:-1], number[-1]
    try:
        value = int(number) * _UNITS[unit]
    except ValueError:
        raise argparse.ArgumentTypeError(f"'{text}' is not a size (bytes, or with k, M or G)") from None
    if value <= 0:
        raise argparse.ArgumentTypeError(f"'{text}' must be positive")
    return value


def _at_least(low: int) -> Callable[[str], int]:
    def parse(text: str) -> int:
        try:
            value = int(text)
        except ValueError:
            raise argparse.ArgumentTypeError(f"'{text}' is not an integer") from None
        if value < low:
            raise argparse.ArgumentTypeError(f"'{text}' must be at least {low}")
        return value
    return parse


def _work(text: str) -> int | None:
    if text.strip().lower() in ("none", "0"):
        return None
    value: int = _at_least(1)(text)
    return value


def _seconds(text: str) -> float:
    try:
        value = float(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"'{text}' is not a number of seconds") from None
    if not value > 0:
        raise argparse.ArgumentTypeError(f"'{text}' must be positive")
    return value


def _port(text: str) -> int:
    value: int = _at_least(0)(text)
    if value > 65535:
        raise argparse.ArgumentTypeError(f"'{text}' is not a port number")
    return value


def add_arguments(p: argparse.ArgumentParser) -> None:
    d = ServeOptions()
    p.add_argument("--host", default=d.host, help=f"address to listen on (default: {d.host})")
    p.add_argument("--port", type=_port, default=d.port, help=f"port (default: {d.port}; 0 picks a free one)")
    p.add_argument("--workers", type=_at_least(1), default=None, help="render threads (default: one per core)")
    p.add_argument("--queue", type=_at_least(0), default=d.queue,
                   help=f"renders that may wait for a thread; more get 429 (default: {d.queue})")
    p.add_argument("--font-dir", type=Path, default=None,
                   help="the font root: every font a template names is read from inside it (default: the bundled fonts)")
    p.add_argument("--template-dir", type=Path, default=None, help="folder of named templates (NAME.json)")
    p.add_argument("--max-body", type=byte_size, default=d.max_body, help="largest request body (default: 64M)")
    p.add_argument("--max-json-body", type=byte_size, default=d.max_json_body,
                   help="largest JSON request body (default: 8M)")
    p.add_argument("--max-work", type=_work, default=d.max_work,
                   help="work budget of one render in engine units, or none (default: 10^9)")
    p.add_argument("--body-timeout", type=_seconds, default=d.body_timeout,
                   help=f"seconds a client has to send its whole body (default: {d.body_timeout:g})")
    p.add_argument("--header-timeout", type=_seconds, default=d.header_timeout,
                   help=f"seconds a connection has to send a request's headers (default: {d.header_timeout:g})")
    p.add_argument("--max-connections", type=_at_least(1), default=d.max_connections,
                   help=f"open connections beyond which requests get 503 (default: {d.max_connections})")
    p.add_argument("--access-log", action="store_true", help="log every request")


def from_args(args: argparse.Namespace) -> ServeOptions:
    return ServeOptions(host=args.host, port=args.port, workers=args.workers or 0, queue=args.queue,
                        font_dir=args.font_dir, template_dir=args.template_dir, max_body=args.max_body,
                        max_json_body=args.max_json_body, max_work=args.max_work, body_timeout=args.body_timeout,
                        header_timeout=args.header_timeout,
                        max_connections=args.max_connections, access_log=args.access_log)


def add_command(commands: Any) -> None:
    """Adds `serve` to the command line's subcommands."""
    s = commands.add_parser("serve", help="serve renders over HTTP (needs the serve extra)")
    add_arguments(s)
    s.set_defaults(run=_serve)


def _serve(args: argparse.Namespace) -> None:
    from tarquell.serve import run
    run(from_args(args))
