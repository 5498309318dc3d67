"""A deadline for a request's headers: a client that sends them a byte at a time would otherwise
hold its connection open for as long as it likes (each byte restarts the keep-alive timer)."""
from __future__ import annotations

import asyncio
from typing import Any


class HeaderDeadline:
    """Mixed into uvicorn's h11 protocol: closes a connection whose next request's headers are not
    all in `header_timeout` seconds after the connection opened or the previous response ended."""

    header_timeout = 10.0
    # uvicorn's protocol provides these.
    cycle: Any
    conn: Any
    loop: asyncio.AbstractEventLoop
    transport: asyncio.Transport
    _deadline: asyncio.TimerHandle | None = None
    _waiting_after: Any = None  # the cycle whose response ended last, or None

    def connection_made(self, transport: Any) -> None:
        super().connection_made(transport)  # type: ignore[misc]
        self._arm(None)

    def on_response_complete(self) -> None:
        self._arm(self.cycle)
        super().on_response_complete()  # type: ignore[misc]

    def handle_events(self) -> None:
        super().handle_events()  # type: ignore[misc]
        # A new request cycle exists once its headers are parsed.
        if self._deadline is not None and self.cycle is not self._waiting_after:
            self._deadline.cancel()
            self._deadline = None

    def connection_lost(self, exc: Exception | None) -> None:
        if self._deadline is not None:
            self._deadline.cancel()
            self._deadline = None
        super().connection_lost(exc)  # type: ignore[misc]

    def _arm(self, cycle: Any) -> None:
        if self._deadline is not None:
            self._deadline.cancel()
        self._waiting_after = cycle
        self._deadline = self.loop.call_later(self.header_timeout, self._too_slow)

    def _too_slow(self) -> None:
        import h11  # type: ignore[import-not-found, unused-ignore]

        self._deadline = None
        if self.transport.is_closing():
            return
        try:
            self.conn.send(h11.ConnectionClosed())
        except h11.LocalProtocolError:
            pass
        self.transport.close()


def protocol_with_deadline(seconds: float) -> type:
    """The protocol class uvicorn builds per connection. uvicorn is the serve extra's, imported
    only when serving."""
    from uvicorn.protocols.http.h11_impl import H11Protocol  # type: ignore[import-not-found, unused-ignore]

    return type("HeaderDeadlineProtocol", (HeaderDeadline, H11Protocol), {"header_timeout": seconds})
