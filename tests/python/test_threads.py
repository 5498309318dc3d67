"""Plots used from several threads: separate Plots render side by side, a shared Plot takes turns."""
import copy
import threading

import numpy as np

import _tarquell

TEMPLATE = {
    "figure": {"width": 400, "height": 300},
    "datasets": [{"name": "d", "schema": {"x": "number", "y": "number"}}],
    "panels": [{"layers": [{"type": "scatter", "dataset": "d", "mapping": {"x": {"field": "x"}, "y": {"field": "y"}}}]}],
}


def run_threads(targets):
    """Runs each callable in its own thread, all released at once; re-raises the first error."""
    errors = []
    start = threading.Barrier(len(targets))

    def wrap(target):
        def run():
            start.wait()
            try:
                target()
            except BaseException as e:  # noqa: BLE001 - handed to the main thread
                errors.append(e)
        return run

    threads = [threading.Thread(target=wrap(t)) for t in targets]
    for t in threads:
        t.start()
    for t in threads:
        t.join(timeout=300)
    assert not any(t.is_alive() for t in threads)
    if errors:
        raise errors[0]


def scatter(make_plot, seed, n=20_000):
    rng = np.random.default_rng(seed)
    return make_plot(TEMPLATE).with_data("d.x", rng.normal(size=n)).with_data("d.y", rng.normal(size=n))


def test_separate_plots_render_in_parallel_as_they_do_alone(make_plot):
    plots = [scatter(make_plot, seed) for seed in range(4)]
    alone = [p.to_png() for p in plots]
    results = [[] for _ in plots]

    def renderer(i):
        return lambda: [results[i].append((plots[i].to_png(), plots[i].get_commands()["width"])) for _ in range(3)]

    run_threads([renderer(i) for i in range(len(plots))])
    for i, outcome in enumerate(results):
        assert outcome == [(alone[i], 400)] * 3


def test_one_plot_shared_by_threads_gives_whole_states_only(make_plot, tmp_path):
    plot = scatter(make_plot, 7)
    states = {}
    for title in ("first", "second"):
        plot.set("figure.title.text", title)
        states[title] = plot.to_png()
    seen = []

    def writer():
        for i in range(20):
            plot.set("figure.title.text", "first" if i % 2 else "second")
            plot.set_json_raw("figure.width", "400")
            plot.with_data("d.x", xs)
            plot.with_dataset("d", {"x": xs, "y": ys})

    def reader():
        for _ in range(6):
            seen.append(plot.to_png())
            plot.get_commands()
            seen.append(copy.deepcopy(plot).to_png())

    def file_writer():
        for i in range(4):
            plot.write_png(tmp_path / f"out{i}.png")
            seen.append((tmp_path / f"out{i}.png").read_bytes())

    rng = np.random.default_rng(7)
    xs, ys = rng.normal(size=20_000), rng.normal(size=20_000)  # the columns scatter() attached
    run_threads([writer, reader, reader, file_writer])
    assert seen and all(png in states.values() for png in seen)
