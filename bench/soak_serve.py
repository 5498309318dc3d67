"""Soak test of `tarquell serve`: a long run at 80% of its measured maximum throughput, with
the same 1200x800 figure of 10^4 points as bench_serve.py. Passes when no request failed and
the server's resident memory stayed within 50 MB of its value after the first minute. Not part
of `make test`; loopback only, bounded by --seconds.

    .venv/bin/python bench/soak_serve.py [--seconds 600] [--fraction 0.8] [--rate R]

Without --rate the maximum is measured first with a short burst (hey -n 400).
"""
import argparse
import os
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "python"))
from bench_serve import hey, load, parse_hey, request_body  # noqa: E402
from serve_server import Server  # noqa: E402

MB = 2**20


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=int, default=600, help="length of the soak (default 600)")
    parser.add_argument("--fraction", type=float, default=0.8, help="share of the maximum throughput (default 0.8)")
    parser.add_argument("--rate", type=float, help="requests per second (default: measured)")
    parser.add_argument("--concurrency", type=int, default=8)
    parser.add_argument("--allowed-growth-mb", type=float, default=50.0)
    args = parser.parse_args()
    cores = len(os.sched_getaffinity(0))
    with tempfile.TemporaryDirectory() as tmp, \
            Server("--workers", cores, "--queue", 4 * args.concurrency) as server:
        body_file = os.path.join(tmp, "body.json")
        with open(body_file, "wb") as f:
            f.write(request_body())
        print(f"{cores} cores; {load()}")
        if args.rate is None:
            hey(server.url, body_file, 40, 2)
            maximum = hey(server.url, body_file, 400, args.concurrency)[0]
            rate = maximum * args.fraction
            print(f"maximum {maximum:.1f} renders/s; soaking at {rate:.1f}/s for {args.seconds} s")
        else:
            rate = args.rate
            print(f"soaking at {rate:.1f}/s for {args.seconds} s")
        samples = []  # (seconds since start, resident bytes)
        stop = threading.Event()
        start = time.monotonic()

        def sample():
            while not stop.wait(5.0):
                samples.append((time.monotonic() - start, server.resident_bytes()))
        sampler = threading.Thread(target=sample, daemon=True)
        sampler.start()
        # hey's -q is a rate per worker; -z bounds the run in time.
        out = subprocess.run(["hey", "-z", f"{args.seconds}s", "-c", str(args.concurrency),
                              "-q", f"{rate / args.concurrency:.3f}", "-t", "60", "-m", "POST",
                              "-T", "application/json", "-D", body_file, server.url + "/render"],
                             capture_output=True, text=True, timeout=args.seconds + 120, check=True).stdout
        stop.set()
        sampler.join()
        alive = server.alive()
        print(f"end: {load()}")
    achieved, p50, p99, statuses, errors = parse_hey(out)
    failed = sum(n for code, n in statuses.items() if code != 200) + len(errors)
    baseline = next((rss for t, rss in samples if t >= 60), samples[-1][1] if samples else 0)
    later = [rss for t, rss in samples if t >= 60] or [baseline]
    growth = (max(later) - baseline) / MB
    print(f"requests per second {achieved:.1f}; p50 {p50 * 1e3:.1f} ms; p99 {p99 * 1e3:.1f} ms; statuses {statuses}")
    if errors:
        print("errors:", *errors, sep="\n  ")
    print(f"resident memory after the first minute {baseline / MB:.1f} MB, highest later {max(later) / MB:.1f} MB "
          f"(+{growth:.1f} MB), last {samples[-1][1] / MB if samples else 0:.1f} MB")
    ok = alive and failed == 0 and growth <= args.allowed_growth_mb
    print("PASS" if ok else "FAIL")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
