"""Storage behind attached columns: held arrays are read afresh at every render, replaced
columns are released."""
import gc
import os

import numpy as np
import pytest

HISTOGRAM = {
    "datasets": [{"name": "d", "schema": {"v": "number"}}],
    "panels": [{"layers": [{"type": "histogram", "dataset": "d", "mapping": {"data": {"field": "v"}},
                            "stats": {"showMeanLine": True}}]}],
}
SCATTER = {
    "datasets": [{"name": "d", "schema": {"x": "number", "y": "number", "g": "string"}}],
    "panels": [{"layers": [{"type": "scatter", "dataset": "d",
                            "mapping": {"x": {"field": "x"}, "y": {"field": "y"}, "color": {
                                "field": "g", "colorMapping-scatter": {"type": "bins", "categories": ["a", "b"],
                                                                       "values": ["#ff0000", "#0000ff"]}}}}]}],
}
UNDER_ASAN = "libasan" in os.environ.get("LD_PRELOAD", "")


@pytest.mark.parametrize("new_length", [10, 1, 0, 200_000])
def test_resized_array_draws_its_new_contents(make_plot, new_length):
    values = np.linspace(-5.0, 5.0, 1000).copy()  # owns its data, so it can be resized
    plot = make_plot(HISTOGRAM).with_data("d.v", values)
    plot.get_commands()
    values.resize(new_length, refcheck=False)  # moves the buffer the Plot saw
    values[:] = np.linspace(0.0, 3.0, new_length)
    expected = make_plot(HISTOGRAM).with_data("d.v", values.tolist()).get_commands()
    assert plot.get_commands() == expected


def test_reshaped_array_is_refused_until_it_is_1d_again(make_plot, tmp_path):
    values = np.arange(6.0)
    plot = make_plot(HISTOGRAM).with_data("d.v", values)
    values.resize((2, 3), refcheck=False)
    message = "renderPlot: the NumPy array attached to 'd.v' is no longer a 1D C-contiguous float64 array"
    for render in (plot.get_commands, lambda: plot.write_png(str(tmp_path / "out.png"))):
        with pytest.raises(ValueError) as e:
            render()
        assert str(e.value) == message
    assert not (tmp_path / "out.png").exists()
    values.resize(6, refcheck=False)
    assert plot.get_commands() == make_plot(HISTOGRAM).with_data("d.v", list(range(6))).get_commands()


def test_replaced_columns_draw_the_latest_data(make_plot):
    # Every replacement frees the old storage; a view left behind would read freed memory
    # (AddressSanitizer reports it in the sanitizer run).
    rng = np.random.default_rng(3)
    plot = make_plot(SCATTER)
    for frame in range(30):
        x, y = rng.normal(size=50), rng.normal(size=50)
        labels = rng.choice(["a", "b"], size=50).tolist()
        plot.with_data("d.x", x.astype(np.float32)).with_data("d.y", y.tolist()).with_data("d.g", labels)
        plot.with_data("d.x", x)  # held without a copy, replacing a converted one
        expected = make_plot(SCATTER).with_data("d.x", x.tolist()).with_data("d.y", y.tolist())
        assert plot.get_commands() == expected.with_data("d.g", labels).get_commands()


def resident_bytes():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


@pytest.mark.skipif(UNDER_ASAN, reason="resident size is meaningless under AddressSanitizer")
def test_a_plot_updated_every_frame_keeps_memory_bounded(make_plot):
    rows = 10_000
    rng = np.random.default_rng(5)
    x, y, labels = rng.normal(size=rows).astype(np.float32), rng.normal(size=rows).tolist(), ["a", "b"] * (rows // 2)
    plot = make_plot(SCATTER)

    def frames(count):
        # Each call converts into new storage: a float64 copy of x, vectors for y and the labels.
        for frame in range(count):
            plot.with_data("d.x", x).with_data("d.y", y).with_data("d.g", labels)
            if frame % 500 == 0:
                assert plot.get_commands()["commands"]

    frames(100)
    gc.collect()
    before = resident_bytes()
    frames(5000)  # about 2.4 GB if replaced columns were kept
    gc.collect()
    assert resident_bytes() - before < 50 * 1024 * 1024
