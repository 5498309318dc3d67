"""Writes the seed corpus of pipeline_fuzzer into fuzz/corpus/.

Each seed is compact template JSON, a 0 byte, then data bytes: per dataset a row-count byte and a
flags byte, then the values (see ByteSource and attachColumns in pipeline_fuzzer.cpp).
Run from the repository root: python3 fuzz/make_corpus.py
"""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "fuzz" / "corpus"

# 24 rows, flags 0x01 (doubles, equal lengths), then small integers and fractions.
DATA = bytes([24, 0x01]) + bytes(range(60, 160, 3)) + bytes([200, 210, 220, 249, 251])
# 12 rows, integer columns, with one raw double and one NaN among the values.
DATA_INTS = bytes([12, 0x09]) + bytes([90, 100, 110, 120, 130, 225]) + b"\x3f\xf0" + bytes(6) + bytes([240, 5])

SCATTER_DATASET = {"name": "d", "schema": {"x": "number", "y": "number", "c": "string", "s": "number"}}

SMALL = {
    "scatter_min": {
        "figure": {"width": 200, "height": 150},
        "datasets": [{"name": "d", "schema": {"x": "number", "y": "number"}}],
        "panels": [{"layers": [{"type": "scatter", "dataset": "d",
                                "mapping": {"x": {"field": "x"}, "y": {"field": "y"}}}]}],
    },
    "scatter_mapped": {
        "figure": {"width": 320, "height": 240, "title": {"text": "Scatter", "fontSize": 14},
                   "legends": [{"visible": True, "overlay": False, "placement": "center",
                                "legendElements": [{"iconShape": "triangle", "label": {"text": "a"}},
                                                   {"iconShape": "diamond", "label": {"text": "b"}}]}]},
        "datasets": [SCATTER_DATASET],
        "panels": [{"xAxis": {"invert": True, "tickCount": 3, "showMinorTicks": True, "minorTickCount": 2},
                    "yAxis": {"tickValues": [0, 0.5, 10], "title": {"orientation": "verticalClockwise"}},
                    "layers": [{"type": "scatter", "dataset": "d", "opacity": 0.5,
                                "mapping": {"x": {"field": "x"}, "y": {"field": "y"},
                                            "color": {"field": "c", "colorMapping-scatter": {
                                                "type": "bins", "categories": ["a", "b"],
                                                "values": ["#ff0000", "#00ff0080"]}},
                                            "size": {"field": "s", "sizeMapping-scatter": {
                                                "type": "contiguous", "minValue": 2, "maxValue": 9}},
                                            "label": {"field": "c", "labelMapping-scatter": {
                                                "categories": ["a"], "values": ["A"]}}},
                                "style": {"markerShape": "square", "strokeWidth": 1.5},
                                "stats": {"showMeanPoint": True},
                                "config": {"jitterX": 0.3, "jitterY": 0.1}}]}],
    },
    "scatter_numeric_bins": {
        "figure": {"width": 240, "height": 180},
        "datasets": [{"name": "d", "schema": {"x": "number", "y": "number", "v": "number", "b": "boolean"}}],
        "panels": [{"layers": [{"type": "scatter", "dataset": "d",
                                "mapping": {"x": {"field": "x"}, "y": {"field": "v"},
                                            "color": {"field": "v", "colorMapping-scatter": {
                                                "type": "bins", "categories": ["0-10", "10-50", "50"],
                                                "values": ["#111111", "#777777", "#eeeeee"]}},
                                            "size": {"field": "b", "sizeMapping-scatter": {
                                                "type": "bins", "categories": ["true", "false"],
                                                "values": [4, 8]}}}}]}],
    },
    "histogram_modes": {
        "figure": {"width": 300, "height": 200},
        "datasets": [{"name": "h", "schema": {"v": "number", "g": "string"}}],
        "panels": [{"xAxis": {"min": -50, "max": 50},
                    "layers": [{"type": "histogram", "dataset": "h",
                                "mapping": {"data": {"field": "v", "axis": "x"},
                                            "color": {"field": "g", "colorMapping-histogram": {
                                                "type": "bins", "categories": ["a", "b"],
                                                "values": ["#4477aa", "#ee6677"]}}},
                                "stats": {"showMeanLine": True, "showMedianLine": True},
                                "config": {"binCount": 7, "valueMode": "density", "showEmptyBins": True}}]}],
    },
    "histogram_y_secondary": {
        "figure": {"width": 260, "height": 260},
        "datasets": [{"name": "h", "schema": {"v": "number"}}],
        "panels": [{"ySecondary": {"visible": True}, "xSecondary": {"visible": True},
                    "layers": [{"type": "histogram", "dataset": "h", "axisData": {"x": "secondary", "y": "secondary"},
                                "mapping": {"data": {"field": "v", "axis": "y"}},
                                "config": {"binCount": 3, "valueMode": "cumulativeNormalized"}}]}],
    },
    "grid_texts": {
        "figure": {"width": 400, "height": 300, "title": {"text": "A long title that wraps", "wrapMode": "word",
                                                          "widthMode": "fixed", "box": {"width": 90}},
                   "titlePlacement": "right"},
        "layout": {"rows": 2, "cols": 2, "gap": 4},
        "datasets": [{"name": "d", "schema": {"x": "number", "y": "number"}}],
        "panels": [{"title": {"text": "p1", "hAlign": "center", "vAlign": "middle"}},
                   {"visible": False},
                   {"xAxis": {"scale": "linear", "title": {"text": "x axis", "wrapMode": "character",
                                                           "widthMode": "max", "box": {"width": 20}}}},
                   {"layers": [{"type": "scatter", "dataset": "d", "zIndex": -1,
                                "mapping": {"x": {"field": "x"}, "y": {"field": "y"}}},
                               {"type": "histogram", "dataset": "d", "zIndex": 2,
                                "mapping": {"data": {"field": "y"}}}]}],
    },
    "legends_stacked": {
        "figure": {"width": 300, "height": 200, "padding": {"left": 4, "right": 4, "top": 4, "bottom": 4},
                   "legends": [{"visible": True, "overlay": False, "placement": "top", "borderWidth": 2,
                                "legendElements": [{"label": {"text": "one"}}, {"label": {"text": "two"}}]},
                               {"visible": True, "overlay": False, "placement": "bottom",
                                "legendElements": [{"iconSize": 30, "labelGap": 0, "label": {"text": "three"}}]},
                               {"visible": True, "overlay": True, "box": {"x": 10, "y": 10, "width": 80}}]},
        "panels": [{}],
    },
    "fonts_bold": {
        "fonts": [{"family": "Default", "weight": 700, "style": "normal",
                   "path": "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}],
        "figure": {"width": 200, "height": 100, "title": {"text": "Bold", "fontWeight": 700}},
    },
}


def seed(template, data):
    return json.dumps(template, separators=(",", ":")).encode() + b"\0" + data


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for example in sorted((ROOT / "examples").glob("*.json")):
        template = json.loads(example.read_text())
        (OUT / f"example_{example.stem}").write_bytes(seed(template, DATA))
    for name, template in SMALL.items():
        (OUT / name).write_bytes(seed(template, DATA))
        (OUT / f"{name}_ints").write_bytes(seed(template, DATA_INTS))


if __name__ == "__main__":
    main()
