"""The HTTP application: routes, body limits, admission to the render threads, error bodies.

Only cheap work runs on the event loop (reading bodies, bookkeeping); parsing, column
conversion and rendering run on a bounded pool of render threads, where the engine lets go of
the interpreter lock for the render itself.
"""
from __future__ import annotations

import asyncio
import contextlib
import logging
import math
import time
import traceback
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path
from typing import Any, AsyncIterator, Callable

import _tarquell

import tarquell
from tarquell.serve import render as rendering
from tarquell.serve.errors import ServeError
from tarquell.serve.metrics import Metrics, resident_bytes
from tarquell.serve.options import ServeOptions

log = logging.getLogger("tarquell.serve")
WARM_UP = '{"figure": {"width": 400, "height": 300, "title": {"text": "Tarquell"}}}'


class _Job:
    """One admitted render: whether it reached a thread (a queued one can be cancelled)."""
    __slots__ = ("started",)

    def __init__(self) -> None:
        self.started = False


class Service:
    def __init__(self, options: ServeOptions, font_root: Path, default_font: Path | None) -> None:
        self.options = options
        self.threads = options.render_threads()
        self.capacity = self.threads + options.queue
        self.metrics = Metrics()
        self.templates = rendering.TemplateStore(options.template_dir, options.max_json_body)
        private = [str(font_root), str(font_root.resolve()), str(Path(tarquell.__file__).parent.resolve())]
        if options.template_dir is not None:
            private += [str(options.template_dir), str(options.template_dir.resolve())]
        self.settings = rendering.Settings(
            font_root=str(font_root), default_font=None if default_font is None else str(default_font),
            max_work=options.max_work, version=tarquell.__version__, private=tuple(private))
        self.pool: ThreadPoolExecutor | None = None
        self.ready = False
        self.on_ready: Callable[[], None] | None = None

    # --- render threads -------------------------------------------------------------------
    def _work(self, job: _Job, kind: str, body: bytes, query: dict[str, str],
              if_none_match: str | None) -> tuple[str, bytes | None, str, float]:
        self.metrics.started()
        job.started = True
        start = time.perf_counter()
        try:
            if kind == rendering.JSON_TYPE:
                request = rendering.parse_json(body, self.templates)
            else:
                request = rendering.parse_arrow(body, query, self.templates)
            tag = rendering.etag(self.settings, kind, body, request, query)
            if if_none_match is not None and _matches(if_none_match, tag):
                return tag, None, request.format, time.perf_counter() - start
            image = rendering.render(request, self.settings)
            return tag, image, request.format, time.perf_counter() - start
        finally:
            self.metrics.finished()

    async def run(self, kind: str, body: bytes, query: dict[str, str], if_none_match: str | None) -> Any:
        """Admits a render or refuses it with 429. The admission ends when the render thread is
        done with it (or it is cancelled before it started), whatever became of the client."""
        if self.metrics.admitted >= self.capacity:
            raise self.busy()
        assert self.pool is not None
        loop = asyncio.get_running_loop()
        job = _Job()
        self.metrics.admitted += 1
        self.metrics.queued()
        future = self.pool.submit(self._work, job, kind, body, query, if_none_match)

        def release() -> None:
            self.metrics.admitted -= 1
            if not job.started:
                self.metrics.dropped()
        future.add_done_callback(lambda _: loop.call_soon_threadsafe(release))
        return await asyncio.wrap_future(future)

    def busy(self) -> ServeError:
        count = self.metrics.render_seconds.counts
        done = sum(count)
        mean = self.metrics.render_seconds.sum / done if done else 0.1
        wait = max(1, math.ceil(self.capacity * mean / self.threads))
        return ServeError(429, "busy", "the server is busy: too many renders queued", None,
                          {"Retry-After": str(wait)})

    def warm_up(self) -> None:
        """One tiny render, so the first request finds the fonts loaded, and a server whose
        fonts or engine do not work never reports ready."""
        rendering.render(rendering.Request(WARM_UP), self.settings)


def _matches(header: str, tag: str) -> bool:
    tags = [t.strip().removeprefix("W/") for t in header.split(",")]
    return "*" in tags or tag in tags


async def read_body(request: Any, limit: int, timeout: float) -> bytes:
    declared = request.headers.get("content-length")
    if declared is not None and declared.isdigit() and int(declared) > limit:
        raise ServeError(413, "too_large", f"request body is larger than {limit} bytes")
    chunks: list[bytes] = []
    size = 0

    async def collect() -> None:
        nonlocal size
        async for chunk in request.stream():
            size += len(chunk)
            if size > limit:
                raise ServeError(413, "too_large", f"request body is larger than {limit} bytes")
            chunks.append(chunk)
    try:
        await asyncio.wait_for(collect(), timeout)
    except TimeoutError:
        raise ServeError(408, "timeout", f"request body not received within {timeout:g} s") from None
    return b"".join(chunks)


def create_app(options: ServeOptions, font_root: Path, default_font: Path | None = None) -> Any:
    """The Starlette application. Starlette is imported here, so that this module (and the type
    checks of the package) work where the serve extra is not installed."""
    from starlette.applications import Starlette  # type: ignore[import-not-found, unused-ignore]
    from starlette.concurrency import run_in_threadpool  # type: ignore[import-not-found, unused-ignore]
    from starlette.exceptions import HTTPException  # type: ignore[import-not-found, unused-ignore]
    from starlette.requests import Request  # type: ignore[import-not-found, unused-ignore]
    from starlette.responses import JSONResponse, Response  # type: ignore[import-not-found, unused-ignore]
    from starlette.routing import Route  # type: ignore[import-not-found, unused-ignore]

    service = Service(options, font_root, default_font)

    def error_response(error: ServeError) -> JSONResponse:
        return JSONResponse(error.body(), status_code=error.status, headers=error.headers)

    async def render(request: Request) -> Response:
        if not service.ready:
            raise ServeError(503, "not_ready", "the server is not ready", None, {"Retry-After": "1"})
        kind = request.headers.get("content-type", "").partition(";")[0].strip().lower()
        if kind == rendering.JSON_TYPE:
            limit = min(options.max_body, options.max_json_body)
        elif kind == rendering.ARROW_TYPE:
            limit = options.max_body
        else:
            raise ServeError(415, "body", f"content type must be {rendering.JSON_TYPE} or {rendering.ARROW_TYPE}")
        if service.metrics.admitted >= service.capacity:
            raise service.busy()  # before the body is read: a full server reads no more bodies
        body = await read_body(request, limit, options.body_timeout)
        start = time.perf_counter()
        tag, image, fmt, seconds = await service.run(kind, body, dict(request.query_params),
                                                     request.headers.get("if-none-match"))
        service.metrics.render_seconds.observe(seconds)
        service.metrics.request_seconds.observe(time.perf_counter() - start)
        headers = {"ETag": tag, "Cache-Control": "no-cache"}
        if image is None:
            return Response(status_code=304, headers=headers)
        service.metrics.renders[fmt] += 1
        return Response(image, media_type=rendering.FORMATS[fmt], headers=headers)

    async def templates(request: Request) -> Response:
        return JSONResponse({"templates": await run_in_threadpool(service.templates.names)})

    async def template(request: Request) -> Response:
        name = request.path_params["name"]

        def complete() -> str:
            text = service.templates.text(name, status=404)
            try:
                return _tarquell.get_complete_json(text)
            except (RuntimeError, ValueError) as e:
                raise ServeError(500, "internal", f"template '{name}' does not parse: {e}") from None
        return Response(await run_in_threadpool(complete), media_type="application/json")

    schema_text = _tarquell.template_schema()

    async def schema(request: Request) -> Response:
        return Response(schema_text, media_type="application/schema+json")

    async def healthz(request: Request) -> Response:
        return JSONResponse({"status": "ok"})

    async def readyz(request: Request) -> Response:
        if not service.ready:
            raise ServeError(503, "not_ready", "the server is not ready", None, {"Retry-After": "1"})
        if service.metrics.admitted >= service.capacity:
            raise ServeError(503, "not_ready", "the server is busy: its render queue is full", None,
                             {"Retry-After": "1"})
        return JSONResponse({"status": "ready"})

    async def metrics(request: Request) -> Response:
        return Response(service.metrics.text(resident_bytes()), media_type="text/plain; version=0.0.4")

    async def on_serve_error(request: Request, error: Exception) -> Response:
        assert isinstance(error, ServeError)
        service.metrics.errors[error.kind] += 1
        return error_response(error)

    async def on_http_error(request: Request, error: Exception) -> Response:
        assert isinstance(error, HTTPException)
        kind = {404: "not_found", 405: "method"}.get(error.status_code, "body")
        service.metrics.errors[kind] += 1
        return error_response(ServeError(error.status_code, kind, str(error.detail), None, dict(error.headers or {})))

    async def on_crash(request: Request, error: Exception) -> Response:
        # The trace goes to the server's log, never to the client.
        log.error("request failed:\n%s", "".join(traceback.format_exception(error)))
        service.metrics.errors["internal"] += 1
        return error_response(ServeError(500, "internal", "internal error"))

    @contextlib.asynccontextmanager
    async def lifespan(app: Starlette) -> AsyncIterator[None]:
        service.pool = ThreadPoolExecutor(max_workers=service.threads, thread_name_prefix="tarquell-render")
        try:
            await asyncio.get_running_loop().run_in_executor(service.pool, service.warm_up)
            service.ready = True
            if service.on_ready is not None:
                service.on_ready()
            yield
        finally:
            service.ready = False
            service.pool.shutdown(wait=True, cancel_futures=True)

    app = Starlette(routes=[
        Route("/render", render, methods=["POST"]),
        Route("/templates", templates, methods=["GET"]),
        Route("/templates/{name}", template, methods=["GET"]),
        Route("/schema", schema, methods=["GET"]),
        Route("/healthz", healthz, methods=["GET"]),
        Route("/readyz", readyz, methods=["GET"]),
        Route("/metrics", metrics, methods=["GET"]),
    ], exception_handlers={ServeError: on_serve_error, HTTPException: on_http_error, Exception: on_crash},
        lifespan=lifespan)
    app.state.service = service
    return app
