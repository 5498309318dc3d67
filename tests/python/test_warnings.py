"""TarquellWarning: mistakes that do not stop a render are named, once per render, and change nothing."""
import pathlib
import sys
import warnings

import numpy as np
import pytest

import _tarquell

SCATTER = {
    "datasets": [{"name": "d", "schema": {"x": "number", "y": "number", "kind": "string"}}],
    "panels": [{"layers": [{"type": "scatter", "dataset": "d", "mapping": {"x": {"field": "x"}, "y": {"field": "y"}}}]}],
}
EXAMPLES = pathlib.Path(__file__).parents[2] / "examples"
sys.path.insert(0, str(EXAMPLES))
import render_all  # noqa: E402


def render(plot, method="get_commands"):
    """The result of one render and the TarquellWarning messages it raised."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = getattr(plot, method)()
    assert all(w.category is _tarquell.TarquellWarning for w in caught)
    assert all(w.filename == __file__ for w in caught)  # attributed to the caller's line
    return result, [str(w.message) for w in caught]


def complete(plot):
    return plot.with_data("d.x", [1.0, 2.0]).with_data("d.y", [3.0, 4.0])


def test_category_is_a_user_warning():
    assert issubclass(_tarquell.TarquellWarning, UserWarning)
    assert _tarquell.TarquellWarning.__module__ == "_tarquell"


@pytest.mark.parametrize(
    "change, messages",
    [
        (lambda p: complete(p).with_data("d.xx", [5.0, 6.0]).with_data("e.y", [1.0]),
         ["column 'd.xx' is attached but the template declares no such field; did you mean 'd.x'?",
          "column 'e.y' is attached but the template declares no such field; did you mean 'd.y'?"]),
        (lambda p: p.with_data("d.xx", [1.0, 2.0]).with_data("d.y", [3.0, 4.0]),
         ["column 'd.xx' is attached but the template declares no such field; did you mean 'd.x'?",
          "panels[0].layers[0] draws nothing: field 'd.x' (mapping.x.field) has no column attached"]),
        (lambda p: complete(p).set("figure.titel.text", "t").set("panels[0].xAxis.gridColour", "#fff"),
         ["unknown template key 'panels[0].xAxis.gridColour'; did you mean 'gridColor', 'tickColor' or 'lineColor'?",
          "unknown template key 'figure.titel'; did you mean 'title'?"]),
        (lambda p: complete(p).set_json_raw("panels[0].layers[0].style", '{"fillColour": "#ff0000", "markerSize": 3}'),
         ["unknown template key 'panels[0].layers[0].style.fillColour'; did you mean 'fillColor'?"]),
        (lambda p: complete(p).set("figure.title.text", "Z\u00fcrich \u2713 \ue000"),
         ["text 'Z\u00fcrich \u2713 \ue000' has characters missing from every registered font: '\ue000' (U+E000)"]),
    ],
    ids=["undeclared-columns", "misspelled-column", "set-unknown-keys", "set-json-raw-unknown-key", "missing-glyph"],
)
def test_each_mistake_is_named(make_plot, change, messages):
    plot = change(make_plot(SCATTER))
    assert render(plot)[1] == messages
    assert render(plot, "to_png")[1] == messages  # again on the next render, and for every kind of render


def test_duplicate_keys_and_unknown_keys_in_the_template_file(tmp_path, font_path):
    path = tmp_path / "dup.json"
    path.write_text('{"$schema": "https://example.org/s.json", "figure": {"width": 300, "width": 200, "heigth": 100},'
                    ' "layout": {"rows": 1, "rows": 1, "cols": 1}}')
    plot = _tarquell.plot(path).set_default_font(font_path)
    result, messages = render(plot)
    assert messages == ["duplicate template key 'figure.width'; rendering uses its first value",
                        "duplicate template key 'layout.rows'; rendering uses its first value",
                        "unknown template key 'figure.heigth'; did you mean 'height'?"]
    assert result["width"] == 300


def test_clean_templates_warn_of_nothing(make_plot):
    plot = complete(make_plot(dict(SCATTER, **{"$schema": "s.json"}))).with_data("d.kind", ["a", "b"])
    plot.set("figure.title.text", "Z\u00fcrich \u2713").set("panels[0].title.fontWeight", 700)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        plot.get_commands()
        plot.to_png()
        make_plot({}).get_commands()


@pytest.mark.parametrize("example", ["scatter_species", "histogram_groups", "grid_panels"])
def test_examples_warn_of_nothing(example):
    plot = render_all.load_example(EXAMPLES / f"{example}.json")
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        plot.get_commands()


def test_warnings_change_no_result(make_plot):
    clean = complete(make_plot(SCATTER)).set("figure.title.text", "Title")
    messy = complete(make_plot(SCATTER)).set("figure.title.text", "Title").set("figure.titel", 1)
    messy.with_data("d.unused", [1.0]).set_json_raw("panels[0].clipContnet", "false")
    commands, messages = render(messy)
    assert len(messages) == 3
    assert commands == clean.get_commands()
    assert render(messy, "to_png")[0] == clean.to_png()


def test_a_filter_can_turn_warnings_into_errors(make_plot):
    plot = complete(make_plot(SCATTER)).set("figure.titel", 1)
    with warnings.catch_warnings():
        warnings.simplefilter("error", _tarquell.TarquellWarning)
        with pytest.raises(_tarquell.TarquellWarning) as e:
            plot.get_commands()
    assert str(e.value) == "unknown template key 'figure.titel'; did you mean 'title'?"


def test_many_mistakes_are_listed_up_to_twenty_of_a_kind(make_plot):
    template = dict(SCATTER, figure={f"key{i}": i for i in range(25)} | {"k" * 100_000: 1})
    messages = render(complete(make_plot(template)))[1]
    assert messages[:2] == ["unknown template key 'figure.key0'", "unknown template key 'figure.key1'"]
    assert len(messages) == 21 and messages[-1] == "6 more unknown template keys not listed"
    long_key = render(complete(make_plot(dict(SCATTER, figure={"k" * 100_000: 1}))))[1]
    # Quoted names are cut to their first 200 bytes.
    assert long_key == ["unknown template key 'figure." + "k" * (200 - len("figure.")) + "...'"]
