"""Times Plot.with_data for a 10-million-row float64 array, a 1-million-element list and
columns of pandas, polars and pyarrow.

A C-contiguous float64 array is attached without copying: the Plot holds the array itself
(its reference count rises by one) and the attach time does not grow with its length,
unlike an int32 array of the same length, which is converted once into a new float64 array.
A pandas float64 Series is held the same way, with no Python call per element; the columns of
polars and pyarrow are copied once through the Arrow interface.
"""
import os
import sys
import tempfile
import time

import numpy as np
import pandas as pd
import polars as pl
import pyarrow as pa

import _tarquell


def best_of(repeats, fn):
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        fn()
        best = min(best, time.perf_counter() - start)
    return best


def main():
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "t.json")
        with open(path, "w") as f:
            f.write("{}")
        plot = _tarquell.plot(path)

        rows = 10_000_000
        array = np.random.default_rng(1).random(rows)
        refs = sys.getrefcount(array)
        t_array = best_of(5, lambda: plot.with_data("points.x", array))
        held = sys.getrefcount(array) - refs
        as_int32 = (array * 1000).astype(np.int32)
        t_int32 = best_of(5, lambda: plot.with_data("points.y", as_int32))

        values = array[:1_000_000].tolist()
        t_list = best_of(5, lambda: plot.with_data("points.z", values))
        strings = [str(i) for i in range(1_000_000)]
        t_strings = best_of(3, lambda: plot.with_data("points.s", strings))

        million = array[:1_000_000].copy()
        series = pd.Series(million)
        t_series = best_of(20, lambda: plot.with_data("points.p", series))
        polars_series = pl.Series(million)
        t_polars = best_of(5, lambda: plot.with_data("points.q", polars_series))
        arrow = pa.chunked_array([million[:500_000], million[500_000:]])
        t_arrow = best_of(5, lambda: plot.with_data("points.r", arrow))
        categories = pd.Series(strings, dtype="category")
        t_categories = best_of(3, lambda: plot.with_data("points.c", categories))

    print(f"float64 array, {rows:,} rows (no copy): {t_array * 1e6:10.1f} us  "
          f"(held references: {held}, the array itself)")
    print(f"int32 array, {rows:,} rows (converted):  {t_int32 * 1e3:10.2f} ms")
    print(f"list of 1,000,000 floats:                {t_list * 1e3:10.2f} ms")
    print(f"list of 1,000,000 str:                   {t_strings * 1e3:10.2f} ms")
    print(f"pandas float64 Series, 1,000,000 rows:   {t_series * 1e6:10.1f} us  (goal: under 1 ms)")
    print(f"polars Float64 Series, 1,000,000 rows:   {t_polars * 1e3:10.2f} ms")
    print(f"pyarrow double, 2 chunks, 1,000,000 rows:{t_arrow * 1e3:10.2f} ms")
    print(f"pandas categorical, 1,000,000 str:       {t_categories * 1e3:10.2f} ms")


if __name__ == "__main__":
    main()
