"""Counters of the render service in the Prometheus text format. Updated on the event loop
only, except the gauge of renders running, which the render threads keep under a lock."""
from __future__ import annotations

import bisect
import os
import threading
from collections import Counter

# Upper bounds in seconds: a small figure takes milliseconds, a queued one tens of them.
LATENCY_BUCKETS = (0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1.0, 2.5, 5.0, 10.0)


class Histogram:
    def __init__(self, bounds: tuple[float, ...] = LATENCY_BUCKETS) -> None:
        self.bounds = bounds
        self.counts = [0] * (len(bounds) + 1)
        self.sum = 0.0

    def observe(self, seconds: float) -> None:
        self.counts[bisect.bisect_left(self.bounds, seconds)] += 1
        self.sum += seconds

    def lines(self, name: str) -> list[str]:
        out, total = [], 0
        for bound, count in zip(self.bounds, self.counts):
            total += count
            out.append(f'{name}_bucket{{le="{bound:g}"}} {total}')
        total += self.counts[-1]
        out += [f'{name}_bucket{{le="+Inf"}} {total}', f"{name}_sum {self.sum:.6f}", f"{name}_count {total}"]
        return out


class Metrics:
    def __init__(self) -> None:
        self.renders: Counter[str] = Counter()  # by format
        self.errors: Counter[str] = Counter()  # by kind
        self.waiting = 0  # admitted renders not yet on a thread (the queue)
        self.admitted = 0  # admitted renders not yet answered
        self._running = 0
        self._lock = threading.Lock()
        self.request_seconds = Histogram()  # POST /render, from its body read to its answer
        self.render_seconds = Histogram()  # the time on a render thread

    def queued(self) -> None:
        with self._lock:
            self.waiting += 1

    def dropped(self) -> None:
        """A queued render cancelled before it reached a thread."""
        with self._lock:
            self.waiting -= 1

    def started(self) -> None:
        with self._lock:
            self._running += 1
            self.waiting -= 1

    def finished(self) -> None:
        with self._lock:
            self._running -= 1

    @property
    def running(self) -> int:
        return self._running

    def text(self, resident_bytes: int | None) -> str:
        lines = ["# HELP tarquell_renders_total Images rendered, by format.", "# TYPE tarquell_renders_total counter"]
        lines += [f'tarquell_renders_total{{format="{k}"}} {v}' for k, v in sorted(self.renders.items())]
        lines += ["# HELP tarquell_errors_total Refused requests, by kind.", "# TYPE tarquell_errors_total counter"]
        lines += [f'tarquell_errors_total{{kind="{k}"}} {v}' for k, v in sorted(self.errors.items())]
        lines += ["# HELP tarquell_queue_length Renders waiting for a render thread.",
                  "# TYPE tarquell_queue_length gauge", f"tarquell_queue_length {max(self.waiting, 0)}",
                  "# HELP tarquell_renders_in_progress Renders on a render thread.",
                  "# TYPE tarquell_renders_in_progress gauge", f"tarquell_renders_in_progress {self._running}",
                  "# HELP tarquell_request_seconds Time to answer POST /render once its body is read.",
                  "# TYPE tarquell_request_seconds histogram"]
        lines += self.request_seconds.lines("tarquell_request_seconds")
        lines += ["# HELP tarquell_render_seconds Time on a render thread.", "# TYPE tarquell_render_seconds histogram"]
        lines += self.render_seconds.lines("tarquell_render_seconds")
        if resident_bytes is not None:
            lines += ["# HELP process_resident_memory_bytes Resident memory size in bytes.",
                      "# TYPE process_resident_memory_bytes gauge", f"process_resident_memory_bytes {resident_bytes}"]
        return "\n".join(lines) + "\n"


def resident_bytes() -> int | None:
    try:
        with open("/proc/self/statm", "rb") as f:
            return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")
    except (OSError, ValueError, IndexError):
        return None
