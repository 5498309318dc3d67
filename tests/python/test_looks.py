"""Themes and template-wide config, nice domains, histogram bins, label fields, and what PNG
output takes from the figure (antialias, dpi), end to end."""
import io
import json
import os
import struct

import pytest
from PIL import Image

import _tarquell

SCATTER = {"type": "scatter", "dataset": "d", "mapping": {"x": {"field": "x"}, "y": {"field": "y"}}}


def template(panel=None, layers=(SCATTER,), **root):
    return dict({"datasets": [{"name": "d", "schema": {"x": "number", "y": "number"}}],
                 "panels": [dict({"layers": list(layers)}, **(panel or {}))]}, **root)


def texts(plot):
    return [c["text"] for c in plot.get_commands()["commands"] if c["type"] == "text"]


def drawn(make_plot, t, x=(2.0, 7.0, 12.0), y=(5.0, 5.0, 5.0)):
    return make_plot(t).with_data("d.x", list(x)).with_data("d.y", list(y))


def complete(t):
    return json.loads(_tarquell.get_complete_json(json.dumps(t)))


def test_complete_json_shows_theme_and_config_beneath_the_templates_values():
    doc = complete({"theme": "clean", "config": {"axis": {"gridColor": "#abcdef"}, "axisY": {"grid": False}},
                    "panels": [{"yAxis": {"grid": True}}, {}]})
    first, second = doc["panels"]
    assert [first["xAxis"]["gridColor"], first["yAxis"]["gridColor"]] == ["#abcdef", "#abcdef"]  # config over theme
    assert [first["yAxis"]["grid"], second["yAxis"]["grid"], second["xAxis"]["grid"]] == [True, False, True]
    assert second["xAxis"]["tickMode"] == "nice"  # the theme
    assert second["xAxis"]["tickCount"] == 5  # built in
    assert doc["figure"]["title"]["text"] == ""
    assert doc["config"] == {"axis": {"gridColor": "#abcdef"}, "axisY": {"grid": False}}


def test_set_on_config_changes_every_axis_without_its_own_value(make_plot):
    plot = drawn(make_plot, template({"xAxis": {"tickLabel": {"visible": False}}}))
    assert texts(plot) == ["4.75", "4.875", "5", "5.125", "5.25", "X", "Y", "Untitled Plot"]
    plot.set("config.axis.tickLabel.visible", False)
    assert texts(plot) == ["X", "Y", "Untitled Plot"]
    plot.set("panels[0].yAxis.tickLabel.visible", True)
    assert texts(plot)[:5] == ["4.75", "4.875", "5", "5.125", "5.25"]


def test_the_clean_theme_draws_no_placeholder_title_until_one_is_set(make_plot):
    plot = drawn(make_plot, template(theme="clean"))
    assert "Untitled Plot" not in texts(plot)
    assert texts(plot)[-2:] == ["X", "Y"]
    plot.set("figure.title.text", "Sales")
    assert texts(plot)[-1] == "Sales"


def test_a_theme_file_gives_config_values(make_plot, tmp_path):
    theme = tmp_path / "mine.json"
    theme.write_text(json.dumps({"axis": {"tickLabelFormat": "{:.0%}", "tickCount": 2}}))
    plot = drawn(make_plot, template(theme=str(theme), config={"axisY": {"tickLabel": {"visible": False}}}),
                 x=(0.0, 0.5, 1.0))
    assert texts(plot) == ["-5%", "105%", "X", "Y", "Untitled Plot"]


@pytest.mark.parametrize("theme, message", [
    ("fancy", "compileTemplateToSpec: unsupported theme 'fancy' at 'theme'"),
    ("missing.json", "compileTemplateToSpec: unable to open theme file 'missing.json' at 'theme'"),
])
def test_bad_themes(make_plot, theme, message):
    with pytest.raises(RuntimeError) as e:
        drawn(make_plot, template(theme=theme)).get_commands()
    assert str(e.value) == message


def test_theme_files_keep_to_the_font_root_and_to_regular_files(make_plot, tmp_path):
    root = tmp_path / "fonts"
    root.mkdir()
    (root / "mine.json").write_text(json.dumps({"axis": {"tickCount": 2}}))
    (tmp_path / "outside.json").write_text("{}")
    os.mkfifo(tmp_path / "pipe.json")
    plot = drawn(make_plot, template(theme="mine.json")).set_font_root(str(root))
    assert texts(plot) == texts(drawn(make_plot, template(theme=str(root / "mine.json"))))
    assert texts(plot) != texts(drawn(make_plot, template()))
    for theme in ("../outside.json", str(tmp_path / "outside.json"), "nothing.json"):
        plot.set("theme", theme)
        with pytest.raises(RuntimeError) as e:
            plot.get_commands()
        assert str(e.value) == f"compileTemplateToSpec: unable to open theme file '{theme}' at 'theme'"
    # Without a root the path is the system's, but a FIFO is never waited on.
    fifo = drawn(make_plot, template(theme=str(tmp_path / "pipe.json")))
    with pytest.raises(RuntimeError, match="unable to open theme file"):
        fifo.get_commands()


@pytest.mark.parametrize("content, message", [
    ("{", "compileTemplateToSpec: failed to parse theme file '{path}' at offset 1: Missing a name for object member."),
    ("[" * 600, "compileTemplateToSpec: theme file '{path}' is nested deeper than 512 levels at offset 512"),
    ("[]", "compileTemplateToSpec: theme file '{path}' must hold a JSON object"),
    ('{"axis": {"grid": "no"}}', "compileTemplateToSpec: 'theme.axis.grid' must be a boolean"),
])
def test_bad_theme_files(make_plot, tmp_path, content, message):
    theme = tmp_path / "theme.json"
    theme.write_text(content)
    with pytest.raises(RuntimeError) as e:
        drawn(make_plot, template(theme=str(theme))).get_commands()
    assert str(e.value) == message.format(path=theme)


HISTOGRAM = {"type": "histogram", "dataset": "d", "mapping": {"data": {"field": "x"}}}


def bars(plot):
    """(x, height) of every bar, left to right."""
    rects = [c for c in plot.get_commands()["commands"] if c["type"] == "rect"]
    return [(round(r["rect"][0], 2), round(r["rect"][3], 2)) for r in rects[1:]]  # after the panel


@pytest.mark.parametrize("config, x, labels", [
    # Integer scores: one bar per value, centred on it, the axis holding whole bars.
    ({"discrete": True, "domainPadding": 0}, (1, 2, 2, 3, 3, 3, 5), ["0.5", "1.75", "3", "4.25", "5.5"]),
    ({"binWidth": 2, "binStart": 1, "domainPadding": 0}, (1, 2, 2, 3, 3, 3, 5), ["1", "2", "3", "4", "5"]),
    ({"binWidth": 2, "binStart": 100, "domainPadding": 0}, (1, 2, 2, 3, 3, 3, 5), ["0", "1.5", "3", "4.5", "6"]),
    ({"binWidth": 10, "binStart": 5, "binRange": "axis"}, (1, 12, 14, 50), ["-5", "0", "5", "10", "15", "20", "25"]),
])
def test_bin_rules_shape_the_data_axis(make_plot, config, x, labels):
    panel = {"xAxis": {"min": -5, "max": 25, "tickCount": 7}} if config.get("binRange") else {}
    plot = drawn(make_plot, template(panel, [dict(HISTOGRAM, config=config)]), x=x, y=[0.0] * len(x))
    assert texts(plot)[:len(labels)] == labels


def test_bins_outside_the_axis_range_are_left_out(make_plot):
    layer = dict(HISTOGRAM, config={"binWidth": 10, "binStart": 5, "binRange": "axis", "valueMode": "count"})
    plot = drawn(make_plot, template({"xAxis": {"min": -5, "max": 25}, "yAxis": {"tickMode": "values",
                                                                                  "tickValues": [0, 1, 2]}}, [layer]),
                 x=(1, 12, 14, 50, -100), y=[0.0] * 5)
    heights = [h for _, h in bars(plot)]
    assert len(heights) == 2 and heights[1] == pytest.approx(2 * heights[0], rel=1e-3)  # counts 1 and 2; 50 and -100 dropped


@pytest.mark.parametrize("config, x, message", [
    ({"discrete": True}, (1, 2.5), "resolvePlotIR: histogram discrete bins need integer values, found 2.5 in row 1 "
                                   "of field 'x' at 'panels[0].layers[0].mapping.data.field'"),
    ({"binWidth": 1e-300}, (0, 1), "resolvePlotIR: histogram binWidth gives more bins than the limit of 100000 at "
                                   "'panels[0].layers[0].config.binWidth'"),
    ({"binWidth": float("nan")}, (0, 1), "resolvePlotIR: histogram binWidth must be a finite number > 0 at "
                                         "'panels[0].layers[0].config.binWidth'"),
    ({"discrete": True}, (0, 2e6), "resolvePlotIR: histogram discrete bins exceed the limit of 100000 at "
                                   "'panels[0].layers[0].config.discrete'"),
])
def test_bad_bins(make_plot, config, x, message):
    plot = drawn(make_plot, template(None, [dict(HISTOGRAM, config={})]), x=x, y=[0.0] * len(x))
    for key, value in config.items():
        plot.set(f"panels[0].layers[0].config.{key}", value)
    with pytest.raises(RuntimeError) as e:
        plot.get_commands()
    assert str(e.value) == message


def test_percent_and_si_tick_labels(make_plot):
    plot = drawn(make_plot, template({"xAxis": {"min": 0, "max": 1, "tickLabelFormat": "{:.0%}"},
                                      "yAxis": {"min": 0, "max": 4e6, "tickLabelFormat": "{:.2s}"}}))
    assert texts(plot)[:10] == ["0%", "25%", "50%", "75%", "100%", "0", "1M", "2M", "3M", "4M"]
    plot.set("panels[0].xAxis.tickLabelFormat", "%.0f {:.0%}")
    with pytest.raises(RuntimeError) as e:
        plot.get_commands()
    assert str(e.value) == ("resolvePlotIR: unsupported tick label format '%.0f {:.0%}' at "
                            "'panels[0].xAxis.tickLabelFormat'")


def chunks(png):
    """(type, data) of every chunk of a PNG file."""
    out, at = [], 8
    while at < len(png):
        length, kind = struct.unpack(">I4s", png[at:at + 8])
        out.append((kind.decode(), png[at + 8:at + 8 + length]))
        at += 12 + length
    return out


SMALL = {"figure": {"width": 240, "height": 160, "title": {"visible": False}}}


@pytest.mark.parametrize("figure, scale, phys", [
    ({}, 1, None),                               # the default bytes carry no resolution
    ({"dpi": 96}, 1, (3780, 3780, 1)),           # set, even to the default
    ({}, 2, (7559, 7559, 1)),                    # 96 x 2 dpi
    ({"dpi": 300}, 0.5, (5906, 5906, 1)),
])
def test_phys_records_dpi_only_when_asked(make_plot, figure, scale, phys):
    plot = make_plot({"figure": dict(SMALL["figure"], **figure)})
    png = plot.to_png(scale=scale)
    found = [struct.unpack(">IIB", data) for kind, data in chunks(png) if kind == "pHYs"]
    assert found == ([phys] if phys else [])
    assert [kind for kind, _ in chunks(png)][:2] == ["IHDR", "pHYs"] if phys else True
    with Image.open(io.BytesIO(png)) as image:  # a reader takes the chunk
        image.load()
        if phys:
            assert image.info["dpi"] == pytest.approx((phys[0] * 0.0254,) * 2, abs=0.01)


def test_figure_antialias_is_the_default_of_png_calls(make_plot):
    smooth = make_plot(dict(template(), figure={"antialias": True, "width": 400, "height": 300}))
    plain = make_plot(dict(template(), figure={"antialias": False, "width": 400, "height": 300}))
    for p in (smooth, plain):
        p.with_data("d.x", [1.0, 2.0]).with_data("d.y", [1.0, 3.0])
    assert smooth.to_png() == plain.to_png(antialias=True) == smooth.to_png(antialias=None)
    assert smooth.to_png(antialias=False) == plain.to_png()
    assert smooth.to_png() != plain.to_png()
    with pytest.raises(TypeError) as e:
        plain.to_png(antialias="yes")
    assert str(e.value) == "to_png() antialias must be a bool or None, not str"


def test_mimebundle_is_a_sharp_image_at_the_figures_size(make_plot):
    plot = make_plot(SMALL)
    data, metadata = plot._repr_mimebundle_()
    assert metadata == {"image/png": {"width": 240, "height": 160}}
    assert data["image/png"] == plot.to_png(scale=2, antialias=True)
    with Image.open(io.BytesIO(data["image/png"])) as image:
        assert image.size == (480, 320)
    assert plot._repr_mimebundle_(exclude={"image/png"}) == ({}, {})
    try:
        _tarquell.set_notebook_hidpi(False)
        assert plot._repr_mimebundle_() == ({"image/png": plot._repr_png_()}, {})
    finally:
        _tarquell.set_notebook_hidpi(True)
    assert make_plot(SMALL, font=None)._repr_mimebundle_() is None


def test_a_legend_from_a_layer_lists_its_categories_with_its_icon(make_plot):
    layer = dict(SCATTER, id="pts", style={"markerShape": "diamond"},
                 mapping=dict(SCATTER["mapping"], color={"field": "s", "colorMapping-scatter": {
                     "categories": ["alpha", "beta"], "values": ["#1b9e77", "#d95f02"]}}))
    t = template(None, [layer], figure={"legends": [{"visible": True, "from": "pts"}]})
    t["datasets"][0]["schema"]["s"] = "string"
    plot = drawn(make_plot, t, x=(1, 2), y=(1, 2)).with_data("d.s", ["alpha", "beta"])
    commands = plot.get_commands()["commands"]
    icons = [c for c in commands if c["type"] == "markers"][-2:]
    assert [(c["shape"], c["fills"]) for c in icons] == [("diamond", [(0x1b, 0x9e, 0x77, 255)]),
                                                          ("diamond", [(0xd9, 0x5f, 0x02, 255)])]
    assert texts(plot)[-3:-1] == ["alpha", "beta"]
    plot.set("figure.legends[0].from", "missing")
    with pytest.raises(RuntimeError) as e:
        plot.get_commands()
    assert str(e.value) == "compileTemplateToSpec: legend source 'missing' names no layer at 'figure.legends[0].from'"


def test_config_reaches_every_layer_type_and_colour_bar():
    layers = [{"type": t} for t in ("line", "area", "rule", "text", "heatmap")]
    legends = [{"kind": "colorBar"}, {"legendElements": [{}]}]
    doc = complete({"config": {
        "text": {"fontFamily": "Serif", "fontSize": 15, "color": "#123456", "overflow": "wrap"},
        "axis": {"grid": False},
        "layer": {"line": {"style": {"strokeWidth": 3}}, "area": {"style": {"fillOpacity": 0.2}},
                  "rule": {"style": {"strokeColor": "#010203"}}, "text": {"style": {"fontSize": 11}},
                  "heatmap": {"style": {"scheme": "magma"}, "config": {"binCountX": 7}}}},
        "figure": {"legends": legends},
        "panels": [{"layers": layers}]})
    line, area, rule, text, heatmap = doc["panels"][0]["layers"]
    assert line["style"]["strokeWidth"] == 3 and area["style"]["fillOpacity"] == 0.2
    assert rule["style"]["strokeColor"] == "#010203"
    assert [heatmap["style"]["scheme"], heatmap["config"]["binCountX"]] == ["magma", 7]
    # A text layer takes the font and colour of every text, under its own type's values; the
    # text-block keys it has no use for stay out of it.
    assert {k: text["style"][k] for k in ("fontFamily", "fontSize", "color")} == {
        "fontFamily": "Serif", "fontSize": 11, "color": "#123456"}
    assert "overflow" not in text["style"]
    bar, elements = doc["figure"]["legends"]
    assert [bar["colorBar"]["tickLabel"]["fontSize"], bar["colorBar"]["tickLabel"]["overflow"]] == [15, "wrap"]
    assert elements["legendElements"][0]["label"]["fontFamily"] == "Serif"
    assert [doc["panels"][0][a]["grid"] for a in ("xAxis", "yAxis")] == [False, False]


def test_the_clean_theme_draws_text_and_line_layers(make_plot):
    text = {"type": "text", "dataset": "d", "mapping": {"x": {"field": "x"}, "y": {"field": "y"},
                                                        "text": {"field": "x"}}, "config": {"format": "{:.0%}"}}
    line = {"type": "line", "dataset": "d", "mapping": {"x": {"field": "x"}, "y": {"field": "y"}}}
    t = template(None, [line, text], theme="clean", config={"text": {"fontSize": 17}})
    plot = drawn(make_plot, t, x=(0.25, 0.5, 0.75), y=(1.0, 2.0, 3.0))
    commands = plot.get_commands()["commands"]
    labels = [c for c in commands if c["type"] == "text" and c["text"] in ("25%", "50%", "75%")]
    assert [c["text"] for c in labels] == ["25%", "50%", "75%"]
    assert {c["font_size"] for c in labels} == {17.0}
    assert any(c["type"] == "polyline" and len(c["points"]) == 3 for c in commands)


def test_legends_from_line_and_heatmap_layers(make_plot):
    line = {"type": "line", "id": "lines", "dataset": "d",
            "mapping": {"x": {"field": "x"}, "y": {"field": "y"}, "series": {"field": "s", "colorMapping-line": {
                "categories": ["up", "down"], "values": ["#1b9e77", "#d95f02"]}}},
            "style": {"strokeWidth": 3, "dash": [4, 2]}}
    t = template(None, [line], figure={"legends": [{"visible": True, "from": "lines"}]})
    t["datasets"][0]["schema"]["s"] = "string"
    doc = json.loads(_tarquell.get_complete_json(json.dumps(t)))
    assert doc["figure"]["legends"][0]["from"] == "lines"
    plot = drawn(make_plot, t, x=(1, 2, 3, 4), y=(1, 2, 2, 1)).with_data("d.s", ["up", "up", "down", "down"])
    assert texts(plot)[-3:-1] == ["up", "down"]
    samples = [c for c in plot.get_commands()["commands"] if c["type"] == "polyline" and c["width"] == 3.0
               and len(c["points"]) == 2]
    assert {c["color"] for c in samples} == {(0x1b, 0x9e, 0x77, 255), (0xd9, 0x5f, 0x02, 255)}
    heat = {"type": "heatmap", "id": "cells", "dataset": "d", "mapping": {"x": {"field": "x"}, "y": {"field": "y"}}}
    plot.set("panels[0].layers", [heat]).set("figure.legends[0].from", "cells")
    with pytest.raises(RuntimeError) as e:
        plot.get_commands()
    assert str(e.value) == ("compileTemplateToSpec: legend source 'cells' is a heatmap layer, whose colours a "
                            "colorBar legend shows, at 'figure.legends[0].from'")
