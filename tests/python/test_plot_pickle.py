"""pickle, copy.copy and copy.deepcopy of a Plot, and rendering the copies in other processes."""
import concurrent.futures
import copy
import multiprocessing
import os
import pickle
import shutil
import tempfile
import threading

import numpy as np
import pandas as pd
import pytest

import _tarquell

TEMPLATE = {
    "figure": {"width": 240, "height": 180, "title": {"text": "Pickled ✓", "fontSize": 14}},
    "datasets": [{"name": "d", "schema": {"x": "number", "y": "number", "g": "string", "s": "number"}}],
    "panels": [{"xAxis": {"min": 0.1, "max": 0.30000000000000004}, "layers": [{
        "type": "scatter", "dataset": "d",
        "mapping": {"x": {"field": "x"}, "y": {"field": "y"},
                    "size": {"field": "s"},
                    "color": {"field": "g", "colorMapping-scatter": {
                        "type": "bins", "categories": ["a", "b"], "values": ["#ff000080", "#0000ff"]}}},
    }]}],
}
ROWS = 200


def full_plot(make_plot, font):
    rng = np.random.default_rng(11)
    held = rng.uniform(0.1, 0.3, ROWS)  # held without a copy
    return (make_plot(TEMPLATE, font=font)
            .with_data("d.x", held)
            .with_data("d.y", pd.Series(rng.normal(size=ROWS)).sort_values())
            .with_data("d.g", ["a", "b"] * (ROWS // 2))
            .with_data("d.s", rng.integers(1, 9, ROWS).astype(np.int32))
            .set("figure.padding.left", 0.1 + 0.2)), held


def png_bytes(plot):
    """Renders in whatever process runs it: the worker of the process pool and the Dask cluster."""
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "out.png")
        plot.write_png(path)
        with open(path, "rb") as f:
            return f.read()


@pytest.mark.parametrize("duplicate", [
    lambda p: pickle.loads(pickle.dumps(p)),
    lambda p: pickle.loads(pickle.dumps(p, protocol=2)),
    copy.copy,
    copy.deepcopy,
])
def test_copies_draw_the_same_commands_and_pixels(make_plot, font_path, duplicate):
    plot, _ = full_plot(make_plot, font_path)
    twin = duplicate(plot)
    assert type(twin) is _tarquell.Plot and twin is not plot
    assert twin.get_commands() == plot.get_commands()
    assert png_bytes(twin) == png_bytes(plot)


def test_copies_are_independent_except_a_shallow_copys_held_arrays(make_plot, font_path):
    plot, held = full_plot(make_plot, font_path)
    before = plot.get_commands()
    shallow, deep, pickled = copy.copy(plot), copy.deepcopy(plot), pickle.loads(pickle.dumps(plot))
    held *= 1.01  # in place: the original and the shallow copy hold this very array
    changed = plot.get_commands()
    assert changed != before
    assert shallow.get_commands() == changed
    assert deep.get_commands() == before and pickled.get_commands() == before
    deep.set("figure.title.text", "other").with_data("d.g", ["b"] * ROWS)
    assert plot.get_commands() == changed


def test_a_plot_without_a_default_font_stays_without_one(make_plot):
    plot, _ = full_plot(make_plot, None)
    for twin in (pickle.loads(pickle.dumps(plot)), copy.copy(plot), copy.deepcopy(plot)):
        with pytest.raises(ValueError) as e:
            twin.get_commands()
        assert str(e.value) == ("get_commands() requires a default font in Python; "
                                "call set_default_font(path_to_ttf) first")


def test_a_deleted_font_file_fails_with_the_font_error(make_plot, font_path, tmp_path):
    font = tmp_path / "font.ttf"
    shutil.copy(font_path, font)
    plot, _ = full_plot(make_plot, str(font))
    state = pickle.dumps(plot)
    font.unlink()
    with pytest.raises(Exception) as direct:
        make_plot(TEMPLATE, font=str(font))
    for duplicate in (lambda: pickle.loads(state), lambda: copy.copy(plot), lambda: copy.deepcopy(plot)):
        with pytest.raises(type(direct.value)) as e:
            duplicate()
        assert str(e.value) == str(direct.value)
    assert len(plot.get_commands()["commands"]) > 0  # the original keeps its loaded font


def test_unknown_state_is_refused():
    with pytest.raises(ValueError) as e:
        _tarquell.Plot.__new__(_tarquell.Plot).__setstate__((99, b"{}", [], None))
    assert str(e.value) == "Plot pickle of an unknown format"


def test_pickled_plots_render_identically_in_a_process_pool(make_plot, font_path):
    plots = [full_plot(make_plot, font_path)[0].set("figure.title.text", f"figure {i}") for i in range(4)]
    expected = [png_bytes(p) for p in plots]
    context = multiprocessing.get_context("spawn")  # fresh interpreters: nothing inherited but the pickles
    with concurrent.futures.ProcessPoolExecutor(max_workers=2, mp_context=context) as pool:
        assert list(pool.map(png_bytes, plots)) == expected


def test_a_dask_cluster_renders_a_batch_of_plots(make_plot, font_path):
    import distributed
    plots = [full_plot(make_plot, font_path)[0].set("figure.title.text", f"batch {i}") for i in range(6)]
    expected = [png_bytes(p) for p in plots]
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, distributed.Client(cluster) as client:
        futures = client.map(png_bytes, plots, pure=False)
        assert client.gather(futures) == expected


def test_frames_and_copies_wait_for_a_render_on_another_thread(make_plot, font_path):
    # Renders run without the GIL: replacing the columns or copying them meanwhile must wait for
    # the render instead of freeing or reading storage it uses.
    plot, _ = full_plot(make_plot, font_path)
    rng = np.random.default_rng(2)
    frames = [{"x": rng.uniform(0.1, 0.3, 100_000), "y": rng.normal(size=100_000).tolist(),
               "g": ["a", "b"] * 50_000, "s": rng.integers(1, 9, 100_000)} for _ in range(2)]
    plot.with_dataset("d", frames[0])
    errors = []

    def render():
        try:
            for _ in range(6):
                plot.to_png()
        except BaseException as e:  # noqa: BLE001 - handed to the main thread
            errors.append(e)

    thread = threading.Thread(target=render)
    thread.start()
    twins = []
    for i in range(6):
        plot.with_dataset("d", frames[i % 2])
        twins.append(pickle.loads(pickle.dumps(copy.deepcopy(copy.copy(plot)))))
    thread.join()
    assert not errors
    assert twins[-1].to_png() == plot.to_png()
