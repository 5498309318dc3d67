"""The template JSON Schema against the engine: the examples and the complete documents are
valid, every default matches get_complete_json, and what the engine refuses the schema refuses."""
import copy
import json
import pathlib
import warnings

import jsonschema
import pytest

import _tarquell
import tarquell

ROOT = pathlib.Path(__file__).resolve().parents[2]
EXAMPLES = sorted((ROOT / "examples").glob("*.json"))
HISTOGRAM = {"panels": [{"layers": [{"type": "histogram"}]}]}


@pytest.fixture(scope="module")
def schema():
    return json.loads(_tarquell.template_schema())


@pytest.fixture(scope="module")
def validator(schema):
    jsonschema.Draft202012Validator.check_schema(schema)
    return jsonschema.Draft202012Validator(schema)


def complete(template):
    return json.loads(_tarquell.get_complete_json(json.dumps(template)))


def test_installed_schema_file_is_the_module_schema():
    assert tarquell.schema_path().read_text(encoding="utf-8") == _tarquell.template_schema()
    assert _tarquell.templateSchema() == _tarquell.template_schema()


@pytest.mark.parametrize(
    "template",
    [json.loads(p.read_text()) for p in EXAMPLES] + [complete({}), complete(HISTOGRAM)],
    ids=[p.stem for p in EXAMPLES] + ["complete default", "complete histogram"],
)
def test_template_is_valid(validator, template):
    assert list(validator.iter_errors(template)) == []


def schema_node(schema, node, value):
    """The schema that applies to `value` at `node`: references followed, a layer's oneOf
    chosen by its type."""
    while "$ref" in node:
        node = schema["$defs"][node["$ref"].rsplit("/", 1)[1]]
    if "oneOf" in node:
        wanted = value.get("type", "scatter")
        return next(schema_node(schema, b, value) for b in node["oneOf"]
                    if schema_node(schema, b, value)["properties"]["type"]["const"] == wanted)
    return node


def default_pairs(schema, node, value, path):
    """(path, schema default, completed value) for every key, both ways."""
    node = schema_node(schema, node, value)
    if path == ".config":
        return  # defaults of other objects, with none of its own: its schema is checked on its own
    if isinstance(value, dict) and "properties" in node:
        # Keys without a default are those the engine reads although the defaults leave them out.
        optional = {k for k, v in node["properties"].items() if "default" not in v and "properties" not in v}
        assert set(value) <= set(node["properties"]), path
        assert set(node["properties"]) - set(value) <= optional | {"$schema"}, path
        for key, child in value.items():
            yield from default_pairs(schema, node["properties"][key], child, f"{path}.{key}")
    elif isinstance(value, list) and value and isinstance(value[0], dict):
        for i, child in enumerate(value):
            yield from default_pairs(schema, node["items"], child, f"{path}[{i}]")
    else:
        yield path, node.get("default", "<no default>"), value


@pytest.mark.parametrize("template", [{}, HISTOGRAM], ids=["scatter", "histogram"])
def test_defaults_match_the_complete_document(schema, template):
    doc = complete(template)
    # Layer types are chosen by oneOf; every other leaf carries its default.
    pairs = [(p, d, v) for p, d, v in default_pairs(schema, schema, doc, "") if not p.endswith("layers[0].type")]
    assert len(pairs) > 200
    for path, default, value in pairs:
        # 2.0 and 2 are different literals of the format
        assert (default, type(default)) == (value, type(value)), path


def with_drawn_layer(template):
    """A template whose layer (scatter unless the patch says histogram) is drawn from the
    dataset d, so that its styles are resolved."""
    layers = template.get("panels", [{}])[0].get("layers", [{}])
    if layers[0].get("type") == "histogram":
        mapping = {"data": {"field": "x"}}
    else:
        mapping = {"x": {"field": "x"}, "y": {"field": "y"}}
    t = {
        "datasets": [{"name": "d", "schema": {"x": "number", "y": "number"}}],
        "panels": [{"layers": [{"dataset": "d", "mapping": mapping}]}],
    }
    return merge(t, template)


def merge(base, patch):
    out = copy.deepcopy(base)
    for key, value in patch.items():
        if isinstance(value, dict) and isinstance(out.get(key), dict):
            out[key] = merge(out[key], value)
        elif isinstance(value, list) and isinstance(out.get(key), list) and value and isinstance(value[0], dict):
            out[key] = [merge(out[key][0], value[0]) if out[key] else value[0]] + value[1:]
        else:
            out[key] = value
    return out


def layer(**parts):
    return {"panels": [{"layers": [parts]}]}


def histogram_layer(**parts):
    return layer(type="histogram", **parts)


# (template patch, the engine's exception or warning and its message)
WRONG = [
    ({"figure": {"widht": 10}},
     (_tarquell.TarquellWarning, "unknown template key 'figure.widht'; did you mean 'width'?")),
    ({"panels": [{"xAxis": {"tickcount": 3}}]},
     (_tarquell.TarquellWarning, "unknown template key 'panels[0].xAxis.tickcount'; "
                                 "did you mean 'tickCount', 'tickLength' or 'minorTickCount'?")),
    ({"figure": {"width": "10"}}, (RuntimeError, "compileTemplateToSpec: 'figure.width' must be an integer")),
    ({"figure": {"width": 1200.5}}, (RuntimeError, "compileTemplateToSpec: 'figure.width' must be an integer")),
    ({"figure": {"width": -5}}, (RuntimeError, "compileTemplateToSpec: 'figure.width' must be non-negative")),
    ({"figure": {"width": 4294967296}},
     (RuntimeError, "compileTemplateToSpec: 'figure.width' is out of uint32 range")),
    ({"figure": {"title": {"fontWeight": 65536}}},
     (RuntimeError, "compileTemplateToSpec: 'figure.title.fontWeight' is out of uint16 range")),
    (layer(zIndex=2147483648),
     (RuntimeError, "compileTemplateToSpec: 'panels[0].layers[0].zIndex' is out of int32 range")),
    ({"figure": {"legends": [{"box": {"width": "wide"}}]}},
     (RuntimeError, "compileTemplateToSpec: 'figure.legends[0].box.width' must be null or a number")),
    ({"figure": {"title": {"visible": 1}}},
     (RuntimeError, "compileTemplateToSpec: 'figure.title.visible' must be a boolean")),
    ({"panels": [{"xAxis": {"tickValues": [1, True]}}]},
     (RuntimeError, "compileTemplateToSpec: 'panels[0].xAxis.tickValues[1]' must be a number")),
    ({"version": "3.0"}, (RuntimeError, "compileTemplateToSpec: unsupported version '3.0'")),
    ({"figure": {"titlePlacement": "above"}},
     (ValueError, "parseFigureTitlePlacement: unsupported figure title placement 'above'")),
    (histogram_layer(config={"valueMode": "sum"}),
     (ValueError, "parseHistogramValueMode: unsupported histogram value mode 'sum'")),
    (layer(type="Scatter"),
     (RuntimeError, "compileTemplateToSpec: unsupported layer type 'Scatter' at 'panels[0].layers[0].type'")),
    (layer(axisData={"x": "tertiary"}),
     (RuntimeError, "compileTemplateToSpec: unsupported axis role 'tertiary' at 'panels[0].layers[0].axisData.x'")),
    ({"datasets": [{"name": "d", "schema": {"x": "int64", "y": "number"}}]},
     (RuntimeError, "compileTemplateToSpec: unsupported dataset field type 'int64' at 'datasets[0].schema.x'")),
    ({"datasets": [{}, {"schema": {}}]}, (RuntimeError, "compileTemplateToSpec: 'datasets[1].name' is required")),
    (layer(style={"markerShape": "star"}),
     (RuntimeError, "resolvePlotIR: unsupported marker shape 'star' at 'panels[0].layers[0].style.markerShape'")),
    ({"figure": {"background": "white"}},
     (RuntimeError, "resolvePlotIR: 'figure.background' color must start with '#'")),
    ({"panels": [{"title": {"visible": True, "text": "t", "hAlign": "justify"}}]},
     (RuntimeError, "resolvePlotIR: unsupported horizontal align 'justify' at 'panels[0].title.hAlign'")),
    ({"panels": [{"xAxis": {"tickMode": "round"}}]},
     (RuntimeError, "compileTemplateToSpec: unsupported tick mode 'round' at 'panels[0].xAxis.tickMode'")),
    ({"panels": [{"xAxis": {"scale": "bogus"}}]},
     (RuntimeError, "resolvePlotIR: unsupported axis scale 'bogus' at 'panels[0].xAxis.scale'")),
    ({"figure": {"title": {"fontSize": 5000}}},
     (RuntimeError, "resolvePlotIR: font size exceeds the limit of 4096 pixels at 'figure.title.fontSize'")),
    ({"figure": {"padding": {"left": -1}}}, (RuntimeError, "resolvePlotIR: figure padding must be non-negative")),
    (layer(style={"markerSize": -1}), (RuntimeError, "resolvePlotIR: scatter marker size must be non-negative at "
                                                     "'panels[0].layers[0].style.markerSize'")),
    ({"figure": {"title": {"fontSize": 0}}}, (ValueError, "StbTextEngine::layoutText: fontSizePx must be positive")),
    (histogram_layer(config={"binCount": 0}),
     (RuntimeError, "resolvePlotIR: histogram binCount must be > 0 at 'panels[0].layers[0].config.binCount'")),
    ({"panels": [{"xAxis": {"tickLength": -1}}]},
     (RuntimeError, "resolvePlotIR: negative axis widths/lengths are not allowed at 'panels[0].xAxis'")),
    ({"figure": {"legends": [{"visible": True, "legendElements": [{"iconSize": -1}]}]}},
     (RuntimeError, "resolvePlotIR: 'figure.legends[0].legendElements[0].iconSize' must be non-negative")),
    ({"layout": {"rows": 10001}},
     (RuntimeError, "resolvePlotIR: layout rows x cols exceeds the limit of 10000 at 'layout'")),
    ({"theme": "fancy"}, (RuntimeError, "compileTemplateToSpec: unsupported theme 'fancy' at 'theme'")),
    ({"theme": 2}, (RuntimeError, "compileTemplateToSpec: 'theme' must be a string")),
    ({"config": 5}, (RuntimeError, "compileTemplateToSpec: 'config' must be an object")),
    ({"config": {"axis": []}}, (RuntimeError, "compileTemplateToSpec: 'config.axis' must be an object")),
    ({"config": {"axis": {"grid": 1}}}, (RuntimeError, "compileTemplateToSpec: 'config.axis.grid' must be a boolean")),
    ({"config": {"text": {"fontSize": "big"}}},
     (RuntimeError, "compileTemplateToSpec: 'config.text.fontSize' must be a number")),
    ({"config": {"layer": {"histogram": {"config": {"binRange": "all"}}}}},
     (RuntimeError, "compileTemplateToSpec: unsupported histogram bin range 'all' at "
                    "'config.layer.histogram.config.binRange'")),
    ({"config": {"axiss": {"grid": False}}},
     (_tarquell.TarquellWarning, "unknown template key 'config.axiss'; did you mean 'axis', 'axisY' or 'axisX'?")),
    ({"config": {"layer": {"scatter": {"style": {"markersize": 3}}}}},
     (_tarquell.TarquellWarning, "unknown template key 'config.layer.scatter.style.markersize'; "
                                 "did you mean 'markerSize' or 'markerShape'?")),
    ({"panels": [{"xAxis": {"niceDomain": "yes"}}]},
     (RuntimeError, "compileTemplateToSpec: 'panels[0].xAxis.niceDomain' must be a boolean")),
    ({"figure": {"antialias": 1}}, (RuntimeError, "compileTemplateToSpec: 'figure.antialias' must be a boolean")),
    (histogram_layer(config={"binWidth": 0}),
     (RuntimeError, "resolvePlotIR: histogram binWidth must be a finite number > 0 at "
                    "'panels[0].layers[0].config.binWidth'")),
    (histogram_layer(config={"binWidth": -2.5}),
     (RuntimeError, "resolvePlotIR: histogram binWidth must be a finite number > 0 at "
                    "'panels[0].layers[0].config.binWidth'")),
    (histogram_layer(config={"binStart": None}),
     (RuntimeError, "compileTemplateToSpec: 'panels[0].layers[0].config.binStart' must be a number")),
    (histogram_layer(config={"discrete": "yes"}),
     (RuntimeError, "compileTemplateToSpec: 'panels[0].layers[0].config.discrete' must be a boolean")),
]


@pytest.mark.parametrize("patch,engine", WRONG, ids=[json.dumps(p)[:60] for p, _ in WRONG])
def test_wrong_template_is_refused_by_the_schema_and_by_the_engine(validator, make_plot, patch, engine):
    template = with_drawn_layer(patch)
    assert not validator.is_valid(template)
    plot = make_plot(template).with_data("d.x", [1.0, 2.0]).with_data("d.y", [3.0, 4.0])
    kind, message = engine
    if issubclass(kind, Warning):
        # The engine draws it, and says what it ignored.
        with pytest.warns(kind) as caught:
            plot.get_commands()
        assert [str(w.message) for w in caught] == [message]
    else:
        with pytest.raises(kind) as caught:
            plot.get_commands()
        assert str(caught.value) == message


# Spellings the engine folds (case, white space, separators) and the schema must accept.
FOLDED = [
    {"figure": {"titlePlacement": "Middle", "title": {"hAlign": "Right", "vAlign": "bottom"}}},
    {"panels": [{"xAxis": {"tickMode": " Nice", "scale": "LOG", "tickLabelFormat": "%.1f%%"}}]},
    {"figure": {"title": {"orientation": "Vertical-Clockwise", "fontStyle": "ITALIC"}}},
    {"figure": {"title": {"wrapMode": "", "widthMode": "max_"}}},
    {"figure": {"legends": [{"placement": " bottom"}]}},
    histogram_layer(config={"valueMode": "Cumulative Normalised"}, mapping={"data": {"axis": " Y\t"}}),
    layer(axisData={"x": " Secondary "}, style={"markerShape": "\tTriangle"}),
    {"datasets": [{"name": "d", "schema": {"x": " Integer ", "y": "DOUBLE"}}]},
    {"panels": [{"xAxis": {"scale": "LINEAR", "tickLabelFormat": "", "title": {"fontWeight": 300}}}]},
    {"$schema": "https://example.org/template.schema.json"},
    {"theme": " CLEAN "},
    {"config": {"axis": {"tickMode": "nice", "niceDomain": True}, "axisY": {"title": {"orientation": "vertical"
                                                                                               "CounterClockwise"}},
                "text": {"fontSize": 11}, "title": {"text": ""}, "figure": {"antialias": True},
                "legend": {"gap": 4}, "legendElement": {"iconSize": 10}, "panel": {"background": "#ffffff"},
                "layer": {"scatter": {"style": {"markerSize": 5}}, "histogram": {"config": {"binCount": 5}}}}},
    histogram_layer(config={"binWidth": 0.5, "binStart": 0.25, "binRange": " Axis", "discrete": False}),
    {"panels": [{"xAxis": {"tickLabelFormat": "{:.0%}"}, "yAxis": {"tickLabelFormat": "{:.2s}"}}]},
]


@pytest.mark.parametrize("patch", FOLDED, ids=[json.dumps(p)[:60] for p in FOLDED])
def test_folded_spellings_are_accepted_by_both(validator, make_plot, patch):
    template = with_drawn_layer(patch)
    assert list(validator.iter_errors(template)) == []
    plot = make_plot(template).with_data("d.x", [1.0, 2.0]).with_data("d.y", [3.0, 4.0])
    with warnings.catch_warnings():
        warnings.simplefilter("error")  # neither "$schema" nor any key here is unknown to the engine
        plot.get_commands()


def test_schema_key_is_kept_by_completion():
    doc = complete({"$schema": "template.schema.json"})
    assert doc["$schema"] == "template.schema.json"


def test_every_key_is_described(schema):
    missing = []

    def walk(node, path):
        for key, child in node.get("properties", {}).items():
            if not child.get("description"):
                missing.append(f"{path}.{key}")
            walk(child, f"{path}.{key}")
        if isinstance(node.get("items"), dict):
            walk(node["items"], path + "[]")

    walk(schema, "")
    for name, definition in schema["$defs"].items():
        walk(definition, name)
    assert missing == []
