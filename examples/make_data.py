"""Regenerates the example data files in examples/data (run once; the CSVs are committed)."""
import csv
import pathlib

import numpy as np

HERE = pathlib.Path(__file__).parent / "data"


def write(name, columns):
    HERE.mkdir(exist_ok=True)
    keys = list(columns)
    with open(HERE / f"{name}.csv", "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(keys)
        for row in zip(*(columns[k] for k in keys)):
            w.writerow([f"{v:.4f}" if isinstance(v, float) else v for v in row])


def main():
    rng = np.random.default_rng(20261216)
    species, length, width, weight = [], [], [], []
    for name, (ml, mw) in {"alpha": (5.0, 3.4), "beta": (5.9, 2.8), "gamma": (6.6, 3.0)}.items():
        n = 60
        species += [name] * n
        length += list(rng.normal(ml, 0.35, n))
        width += list(rng.normal(mw, 0.3, n))
        weight += list(rng.uniform(1.0, 10.0, n))
    order = rng.permutation(len(species))
    write("flowers", {
        "length": [float(length[i]) for i in order],
        "width": [float(width[i]) for i in order],
        "species": [species[i] for i in order],
        "weight": [float(weight[i]) for i in order],
    })

    control = rng.normal(50.0, 8.0, 700)
    treatment = rng.normal(58.0, 10.0, 500)
    values = np.concatenate([control, treatment])
    groups = ["control"] * len(control) + ["treatment"] * len(treatment)
    order = rng.permutation(len(values))
    write("samples", {"value": [float(values[i]) for i in order], "group": [groups[i] for i in order]})

    t = np.linspace(0.0, 10.0, 120)
    write("signals", {
        "time": [float(v) for v in t],
        "level": [float(v) for v in np.sin(t) * 40 + 50 + rng.normal(0, 3, t.size)],
        "rate": [float(v) for v in np.cos(t) * 0.8 + rng.normal(0, 0.05, t.size)],
        "kind": [("low", "mid", "high")[int(i) % 3] for i in range(t.size)],
        "dose": [float(v) for v in rng.gamma(2.0, 2.0, t.size)],
    })

    # Its own generator, so the files above stay as they are.
    rng = np.random.default_rng(20261217)
    firms = rng.lognormal(np.log(300.0), 1.6, 240).clip(3.0, 2e6)
    growth = 12.0 - 2.2 * np.log10(firms) + rng.normal(0.0, 2.0, firms.size)
    write("firms", {
        "employees": [float(v) for v in firms],
        "growth": [float(v) for v in growth],
        "sector": [("services", "industry", "retail")[int(i) % 3] for i in range(firms.size)],
    })

    # Time series, instants in UTC: a month of hourly readings across a daylight-saving change,
    # and three years of monthly sales. Their own generator again.
    rng = np.random.default_rng(20261218)
    hours = np.arange(np.datetime64("2025-03-15T00:00"), np.datetime64("2025-04-14T00:00"), np.timedelta64(1, "h"))
    day = (hours - hours[0]).astype("timedelta64[h]").astype(float) / 24.0
    write("sensor", {
        "time": [str(t) for t in hours],
        "temperature": [float(v) for v in 8.0 + 0.15 * day + 5.0 * np.sin(2 * np.pi * (day - 0.375))
                        + rng.normal(0.0, 0.6, hours.size)],
    })
    months = np.arange(np.datetime64("2023-01"), np.datetime64("2026-01"), np.timedelta64(1, "M"))
    index = np.arange(months.size, dtype=float)
    write("sales", {
        "month": [str(m) + "-01" for m in months],
        "revenue": [float(v) for v in 120.0 + 2.5 * index + 25.0 * np.sin(2 * np.pi * (index - 2.0) / 12.0)
                    + rng.normal(0.0, 6.0, months.size)],
    })

    # Its own generator too: two overlapping clusters of positions with a measured depth.
    rng = np.random.default_rng(20261218)
    a = rng.multivariate_normal([2.0, 3.0], [[1.0, 0.6], [0.6, 0.8]], 6000)
    b = rng.multivariate_normal([5.0, 1.5], [[0.6, -0.2], [-0.2, 0.5]], 4000)
    xy = np.concatenate([a, b])
    write("positions", {
        "east": [float(v) for v in xy[:, 0]],
        "north": [float(v) for v in xy[:, 1]],
        "depth": [float(v) for v in 10.0 + 2.0 * xy[:, 0] - xy[:, 1] + rng.normal(0.0, 1.0, len(xy))],
    })

    sensors()


def sensors():
    """Two days of half-hourly temperatures from three sensors, with an outage, a forecast band
    and each day's extremes."""
    rng = np.random.default_rng(20261218)
    hours = np.arange(0.0, 48.5, 0.5)
    rows = {"hour": [], "temp": [], "sensor": []}
    for name, base, swing in (("north", 19.0, 5.0), ("south", 22.5, 6.0), ("roof", 21.0, 8.5)):
        temp = base + swing * np.sin(2 * np.pi * (hours - 9.0) / 24.0) + rng.normal(0.0, 0.45, hours.size)
        if name == "roof":
            temp[60:66] = np.nan  # the sensor was down for three hours
        rows["hour"] += [float(h) for h in hours]
        rows["temp"] += [float(v) for v in temp]
        rows["sensor"] += [name] * hours.size
    write("sensors", rows)
    # Each day's highest and lowest reading of any sensor, for labels above and below them.
    temp = np.array(rows["temp"])
    day = np.array(rows["hour"]) < 24.0
    for name, pick in (("sensor_peaks", np.nanargmax), ("sensor_lows", np.nanargmin)):
        marks = {"hour": [], "temp": [], "label": []}
        for part in (day, ~day):
            i = np.flatnonzero(part)[pick(temp[part])]
            marks["hour"].append(rows["hour"][i])
            marks["temp"].append(float(temp[i]))
            marks["label"].append(f"{rows['sensor'][i]} {temp[i]:.1f}\u00b0")
        write(name, marks)
    mean = 20.8 + 6.0 * np.sin(2 * np.pi * (hours - 9.0) / 24.0)
    write("forecast", {"hour": [float(h) for h in hours], "low": [float(v) for v in mean - 2.0],
                       "high": [float(v) for v in mean + 2.0]})


if __name__ == "__main__":
    main()
