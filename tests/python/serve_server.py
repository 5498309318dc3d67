"""A real `tarquell serve` process on a free loopback port, for the service's tests and benchmarks."""
import os
import queue
import re
import signal
import subprocess
import sys
import threading
import time

LISTENING = re.compile(r"listening on (http://127\.0\.0\.1:\d+)")


class Server:
    """Starts `python -m tarquell serve --host 127.0.0.1 --port 0 ARGS` and waits until it is
    ready. Its stderr is drained on a thread (kept in `log`), so it can never block the server."""

    def __init__(self, *args, timeout=60.0):
        self.process = subprocess.Popen(
            [sys.executable, "-m", "tarquell", "serve", "--host", "127.0.0.1", "--port", "0", *map(str, args)],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.log = []
        lines = queue.Queue()

        def drain():
            for line in self.process.stderr:
                self.log.append(line)
                lines.put(line)
            lines.put(None)
        threading.Thread(target=drain, daemon=True).start()
        deadline = time.monotonic() + timeout
        self.url = None
        while self.url is None:
            try:
                line = lines.get(timeout=max(deadline - time.monotonic(), 0.01))
            except queue.Empty:
                self.stop()
                raise RuntimeError("server did not start in time:\n" + "".join(self.log)) from None
            if line is None:
                self.process.wait(timeout=10)
                raise RuntimeError("server exited:\n" + "".join(self.log))
            match = LISTENING.search(line)
            if match:
                self.url = match.group(1)
        self.port = int(self.url.rsplit(":", 1)[1])
        self.pid = self.process.pid

    def alive(self):
        return self.process.poll() is None

    def stop(self):
        """SIGTERM, then SIGKILL after 15 s; returns the exit status."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=15)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(timeout=10)
        return self.process.returncode

    def resident_bytes(self):
        with open(f"/proc/{self.pid}/statm") as f:
            return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


def read_response(sock):
    """(status, body) of one HTTP/1.1 response with a Content-Length, read from a raw socket."""
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(65536)
        assert chunk, data
        data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    length = int(re.search(rb"(?i)\r\ncontent-length: *(\d+)", head).group(1))
    while len(body) < length:
        chunk = sock.recv(65536)
        assert chunk, data
        body += chunk
    return int(head.split(b" ", 2)[1]), body
