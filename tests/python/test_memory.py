"""Repeated renders must not grow the process: every call releases what it built."""
import gc
import os

import numpy as np
import pytest

# AddressSanitizer keeps freed memory in quarantine, so resident size says nothing there.
pytestmark = pytest.mark.skipif("libasan" in os.environ.get("LD_PRELOAD", ""),
                                reason="resident size is meaningless under AddressSanitizer")

GROWTH_LIMIT_BYTES = 30 * 1024 * 1024
LABEL = {"fontSize": 10, "box": {"height": 14}}
TEMPLATE = {
    "figure": {
        "width": 200, "height": 150,
        "padding": {"left": 8, "right": 8, "top": 8, "bottom": 8},
        "title": {"text": "Memory", "fontSize": 12},
        "legends": [{"visible": True, "gap": 4, "legendElements": [
            {"iconShape": "circle", "iconSize": 8, "label": {"text": "a", **LABEL}},
            {"iconShape": "square", "iconSize": 8, "label": {"text": "b", **LABEL}},
        ]}],
    },
    "datasets": [{"name": "d", "schema": {"x": "number", "y": "number", "g": "string"}}],
    "panels": [{"layers": [{
        "type": "scatter", "dataset": "d",
        "mapping": {"x": {"field": "x"}, "y": {"field": "y"},
                    "color": {"field": "g", "colorMapping-scatter": {
                        "type": "bins", "categories": ["a", "b"], "values": ["#ff0000", "#0000ff"]}}},
        "stats": {"showMeanPoint": True},
    }]}],
}


def resident_bytes():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def test_repeated_renders_keep_resident_memory_flat(make_plot, tmp_path):
    rng = np.random.default_rng(7)
    plot = (make_plot(TEMPLATE)
            .with_data("d.x", rng.normal(size=100))
            .with_data("d.y", rng.normal(size=100))
            .with_data("d.g", ["a", "b"] * 50))
    out = str(tmp_path / "memory.png")

    def render(commands, pngs):
        for _ in range(commands):
            result = plot.get_commands()
        assert len(result["commands"]) > 0
        for _ in range(pngs):
            plot.write_png(out)

    render(500, 50)  # warm-up: allocator pools, glyph caches, NumPy
    gc.collect()
    before = resident_bytes()
    render(10_000, 1_000)
    gc.collect()
    assert resident_bytes() - before < GROWTH_LIMIT_BYTES
