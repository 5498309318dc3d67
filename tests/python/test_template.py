"""plot(path) and get_complete_json."""
import json
import pathlib

import pytest

import _tarquell

FIGURE_TITLE = (
    '{"visible":true,"text":"Untitled Plot","fontFamily":"Default","fontSize":24,"fontWeight":700,'
    '"fontStyle":"normal","color":"#111111","overflow":"clip","clip":true,"orientation":"horizontal",'
    '"wrapMode":"none","widthMode":"auto","heightMode":"auto","box":{"x":null,"y":null,"width":null,"height":40}}'
)

# The whole default template, written out from the documented tables.
COMPLETE_EMPTY = (
    '{"version":"2.0","fonts":[],'
    '"figure":{"width":1200,"height":800,"dpi":96,"background":"#ffffff",'
    '"padding":{"left":24,"right":24,"top":24,"bottom":24},'
    '"title":{"visible":true,"text":"Untitled Plot","fontFamily":"Default","fontSize":24,"fontWeight":700,'
    '"fontStyle":"normal","color":"#111111","overflow":"clip","clip":true,"orientation":"horizontal",'
    '"wrapMode":"none","widthMode":"auto","heightMode":"auto","box":{"x":null,"y":null,"width":null,"height":40}},'
    '"titlePlacement":"center",'
    '"legends":[{"id":"legend_1","visible":false,"overlay":true,"placement":"top","background":"#ffffff",'
    '"borderColor":"#cccccc","borderWidth":0,"padding":{"left":8,"right":8,"top":8,"bottom":8},"gap":12,'
    '"box":{"x":null,"y":null,"width":null,"height":null},'
    '"legendElements":[{"id":"legend_element_1",'
    '"label":{"visible":true,"text":"Untitled Plot","fontFamily":"Default","fontSize":24,"fontWeight":700,'
    '"fontStyle":"normal","color":"#111111","overflow":"clip","clip":true,"hAlign":"left","vAlign":"middle",'
    '"orientation":"horizontal","wrapMode":"none","widthMode":"auto","heightMode":"auto",'
    '"box":{"x":null,"y":null,"width":null,"height":40}},'
    '"iconShape":"square","iconColor":"#0d37f0ff","iconSize":24,"iconLineWidth":2,"iconDash":[],'
    '"iconStrokeColor":"#00000000","iconStrokeWidth":0,"labelGap":12,'
    '"iconBox":{"x":null,"y":null,"width":null,"height":null}}],"from":"","kind":"elements",'
    '"colorBar":{"layer":"","scheme":"viridis","scale":"linear","reverse":false,"midpoint":null,"domain":[],'
    '"length":200,"thickness":16,"tickCount":5,"tickLength":4,"tickLabelFormat":"auto",'
    '"tickLabel":{"visible":true,"text":"","fontFamily":"Default","fontSize":12,"fontWeight":400,'
    '"fontStyle":"normal","color":"#333333","overflow":"clip","clip":true,"hAlign":"left","vAlign":"top",'
    '"orientation":"horizontal","wrapMode":"none","widthMode":"auto","heightMode":"auto",'
    '"box":{"x":null,"y":null,"width":null,"height":null}}}}],'
    '"antialias":false,"hideEmptyTitle":false},'
    '"datasets":[],"layout":{"rows":1,"cols":1,"gap":16},'
    '"panels":[{"id":"panel_1","visible":true,"background":"#f8f8f8","borderColor":"#cccccc","borderWidth":1,'
    '"padding":{"left":56,"right":24,"top":24,"bottom":56},"clipContent":true,'
    '"title":{"visible":false,"text":"","fontFamily":"Default","fontSize":16,"fontStyle":"normal","color":"#111111",'
    '"overflow":"clip","clip":true,"orientation":"horizontal","wrapMode":"none","widthMode":"auto",'
    '"heightMode":"auto","box":{"x":null,"y":null,"width":null,"height":24}},'
    '"xAxis":{"visible":true,"axisLineVisible":true,"tickLineVisible":true,"titlePosition":"center",'
    '"title":{"visible":true,"text":"X","fontFamily":"Default","fontSize":14,"fontStyle":"normal",'
    '"color":"#222222","overflow":"clip","clip":true,"orientation":"horizontal","wrapMode":"none",'
    '"widthMode":"auto","heightMode":"auto","box":{"x":null,"y":null,"width":null,"height":20}},'
    '"scale":"linear","min":null,"max":null,"invert":false,"grid":true,"gridColor":"#e0e0e0","gridWidth":1,'
    '"lineColor":"#666666","lineWidth":1,"tickColor":"#666666","tickWidth":1,"tickLength":6,"tickCount":5,"tickMode":"uniform","niceDomain":false,'
    '"tickValues":[],"tickValueGap":2.0,"tickLabelFormat":"auto",'
    '"tickLabel":{"visible":true,"text":"","fontFamily":"Default","fontSize":12,"fontWeight":400,'
    '"fontStyle":"normal","color":"#333333","overflow":"clip","clip":true,"hAlign":"left","vAlign":"top",'
    '"orientation":"horizontal","wrapMode":"none","widthMode":"auto","heightMode":"auto",'
    '"box":{"x":null,"y":null,"width":null,"height":null}},'
    '"showMinorTicks":false,"minorTickCount":0,"timeZone":"UTC"},'
    '"xSecondary":{"visible":false,"axisLineVisible":true,"tickLineVisible":true,"titlePosition":"center",'
    '"title":{"visible":true,"text":"X","fontFamily":"Default","fontSize":14,"fontStyle":"normal",'
    '"color":"#222222","overflow":"clip","clip":true,"orientation":"horizontal","wrapMode":"none",'
    '"widthMode":"auto","heightMode":"auto","box":{"x":null,"y":null,"width":null,"height":20}},'
    '"scale":"linear","min":null,"max":null,"invert":false,"grid":true,"gridColor":"#e0e0e0","gridWidth":1,'
    '"lineColor":"#666666","lineWidth":1,"tickColor":"#666666","tickWidth":1,"tickLength":6,"tickCount":5,"tickMode":"uniform","niceDomain":false,'
    '"tickValues":[],"tickValueGap":2.0,"tickLabelFormat":"auto",'
    '"tickLabel":{"visible":true,"text":"","fontFamily":"Default","fontSize":12,"fontWeight":400,'
    '"fontStyle":"normal","color":"#333333","overflow":"clip","clip":true,"hAlign":"left","vAlign":"top",'
    '"orientation":"horizontal","wrapMode":"none","widthMode":"auto","heightMode":"auto",'
    '"box":{"x":null,"y":null,"width":null,"height":null}},'
    '"showMinorTicks":false,"minorTickCount":0,"timeZone":"UTC"},'
    '"yAxis":{"visible":true,"axisLineVisible":true,"tickLineVisible":true,"titlePosition":"center",'
    '"title":{"visible":true,"text":"Y","fontFamily":"Default","fontSize":14,"fontWeight":500,'
    '"fontStyle":"normal","color":"#222222","hAlign":"center","vAlign":"middle","overflow":"clip","clip":true,'
    '"orientation":"horizontal","wrapMode":"none","widthMode":"auto","heightMode":"auto",'
    '"box":{"x":null,"y":null,"width":null,"height":20}},'
    '"scale":"linear","min":null,"max":null,"invert":false,"grid":true,"gridColor":"#e0e0e0","gridWidth":1,'
    '"lineColor":"#666666","lineWidth":1,"tickColor":"#666666","tickWidth":1,"tickLength":6,"tickCount":5,"tickMode":"uniform","niceDomain":false,'
    '"tickValues":[],"tickValueGap":2.0,"tickLabelFormat":"auto",'
    '"tickLabel":{"visible":true,"text":"","fontFamily":"Default","fontSize":12,"fontWeight":400,'
    '"fontStyle":"normal","color":"#333333","overflow":"clip","clip":true,"hAlign":"left","vAlign":"top",'
    '"orientation":"horizontal","wrapMode":"none","widthMode":"auto","heightMode":"auto",'
    '"box":{"x":null,"y":null,"width":null,"height":null}},'
    '"showMinorTicks":false,"minorTickCount":0,"timeZone":"UTC"},'
    '"ySecondary":{"visible":false,"axisLineVisible":true,"tickLineVisible":true,"titlePosition":"center",'
    '"title":{"visible":true,"text":"Y","fontFamily":"Default","fontSize":14,"fontWeight":500,'
    '"fontStyle":"normal","color":"#222222","hAlign":"center","vAlign":"middle","overflow":"clip","clip":true,'
    '"orientation":"horizontal","wrapMode":"none","widthMode":"auto","heightMode":"auto",'
    '"box":{"x":null,"y":null,"width":null,"height":20}},'
    '"scale":"linear","min":null,"max":null,"invert":false,"grid":true,"gridColor":"#e0e0e0","gridWidth":1,'
    '"lineColor":"#666666","lineWidth":1,"tickColor":"#666666","tickWidth":1,"tickLength":6,"tickCount":5,"tickMode":"uniform","niceDomain":false,'
    '"tickValues":[],"tickValueGap":2.0,"tickLabelFormat":"auto",'
    '"tickLabel":{"visible":true,"text":"","fontFamily":"Default","fontSize":12,"fontWeight":400,'
    '"fontStyle":"normal","color":"#333333","overflow":"clip","clip":true,"hAlign":"left","vAlign":"top",'
    '"orientation":"horizontal","wrapMode":"none","widthMode":"auto","heightMode":"auto",'
    '"box":{"x":null,"y":null,"width":null,"height":null}},'
    '"showMinorTicks":false,"minorTickCount":0,"timeZone":"UTC"},'
    '"layers":[{"id":"layer_1","type":"scatter","visible":true,"opacity":1.0,"zIndex":0,"dataset":"",'
    '"axisData":{"x":"primary","y":"primary"},'
    '"mapping":{"x":{"field":""},"y":{"field":""},'
    '"color":{"field":"","colorMapping-scatter":{"type":"bins","categories":[],"values":[],'
    '"minValue":"#150353ff","maxValue":"#f3f717ff","scheme":"","scale":"linear","reverse":false,"midpoint":null,'
    '"domain":[]}},'
    '"size":{"field":"","sizeMapping-scatter":{"type":"contiguous","categories":[],"values":[],'
    '"minValue":3.0,"maxValue":12.0}},'
    '"label":{"field":"","labelMapping-scatter":{"categories":[],"values":[]}}},'
    '"style":{"markerShape":"circle","fillColor":"#3366cc","strokeColor":"#1f3f7f","strokeWidth":1.0,'
    '"markerSize":6.0},'
    '"stats":{"showMeanPoint":false,"meanPointShape":"diamond","meanPointColor":"#ff6633",'
    '"meanPointStrokeColor":"#aa3311","meanPointStrokeWidth":1.0,"meanPointSize":10.0},'
    '"config":{"jitterX":0.0,"jitterY":0.0,"domainPadding":0.05}}]}],'
    '"theme":"default","config":{}}'
)


def compact(value):
    return json.dumps(value, separators=(",", ":"))


@pytest.fixture
def files(tmp_path):
    def write(name, content):
        path = tmp_path / name
        path.write_bytes(content if isinstance(content, bytes) else content.encode())
        return str(path)

    return write


# --- plot ---------------------------------------------------------------------------------


@pytest.mark.parametrize(
    "name, given",
    [("t.json", "t"), ("t.json", "t.json"), ("t.JSON.json", "t.JSON"), ("t.txt.json", "t.txt"), (".json.json", ".json")],
)
def test_plot_appends_json_extension(files, tmp_path, name, given):
    files(name, '{"figure":{}}')
    p = _tarquell.plot(str(tmp_path / given))
    assert isinstance(p, _tarquell.Plot)
    assert p.set("figure.width", 10) is p


def test_plot_failures(files, tmp_path):
    d = str(tmp_path)
    files("array.json", "[1]")
    files("number.json", "3")
    files("empty.json", "")
    files("bom.json", b"\xef\xbb\xbf{}")
    files("trailing.json", "{} 1")
    cases = [
        (d + "/t", f"plot: unable to open template file '{d}/t.json'"),
        (d + "/t.JSON", f"plot: unable to open template file '{d}/t.JSON.json'"),
        (d + "/array", "plot: template root must be a JSON object"),
        (d + "/number.json", "plot: template root must be a JSON object"),
        (d + "/empty", f"plot: failed to parse JSON template '{d}/empty.json' at offset 0: The document is empty."),
        (d + "/bom", f"plot: failed to parse JSON template '{d}/bom.json' at offset 0: Invalid value."),
        (
            d + "/trailing",
            f"plot: failed to parse JSON template '{d}/trailing.json' at offset 3: "
            "The document root must not be followed by other values.",
        ),
    ]
    for path, message in cases:
        with pytest.raises(RuntimeError) as e:
            _tarquell.plot(path)
        assert str(e.value) == message


def test_plot_takes_str_bytes_and_path_objects(files, tmp_path):
    files("t.json", "{}")
    assert isinstance(_tarquell.plot(path=str(tmp_path / "t")), _tarquell.Plot)
    assert isinstance(_tarquell.plot(str(tmp_path / "t").encode()), _tarquell.Plot)
    assert isinstance(_tarquell.plot(pathlib.Path(tmp_path / "t")), _tarquell.Plot)
    with pytest.raises(TypeError):
        _tarquell.plot(3)


# --- get_complete_json --------------------------------------------------------------------


def test_complete_empty_template_compact():
    assert _tarquell.get_complete_json("{}", pretty=False) == COMPLETE_EMPTY
    assert _tarquell.getCompleteJson(template_json="null", pretty=False) == COMPLETE_EMPTY
    assert _tarquell.get_complete_json("\ufeff {}\n", False) == COMPLETE_EMPTY  # byte-order mark skipped


def test_complete_pretty_indents_four_spaces_per_level():
    text = _tarquell.get_complete_json("{}")
    assert text == _tarquell.getCompleteJson("{}", pretty=True)
    assert text.startswith('{\n    "version": "2.0",\n    "fonts": [],\n    "figure": {\n        "width": 1200,\n')
    assert compact(json.loads(text)) == COMPLETE_EMPTY  # same content, only whitespace added
    # figure.legends[0].legendElements[0].label.box members sit 8 levels deep.
    assert '\n' + ' ' * 32 + '"height": 40\n' + ' ' * 28 + '}' in text
    assert '\n        "legends": [\n            {\n                "id": "legend_1",' in text
    assert '"datasets": [],' in text and '"gap": 16\n    },' in text


def test_complete_keeps_user_values_and_extra_keys():
    out = json.loads(
        _tarquell.get_complete_json(
            '{"figure":{"padding":{"left":0}},"zz":[1,{"a":null}],"fonts":[{"family":"F"}],'
            '"panels":[{"layers":[{"type":"histogram","mapping":{"data":{"field":"v"}}}]},{}]}',
            pretty=False,
        )
    )
    assert out["figure"]["padding"] == {"left": 0, "right": 24, "top": 24, "bottom": 24}
    assert list(out)[-1] == "zz" and out["zz"] == [1, {"a": None}]
    assert out["fonts"] == [{"family": "F"}]
    histogram = out["panels"][0]["layers"][0]
    assert compact(histogram["mapping"]) == (
        '{"data":{"field":"v","axis":"x"},"color":{"field":"","colorMapping-histogram":{"type":"bins",'
        '"categories":[],"values":[],"minValue":"#3355aaff","maxValue":"#88aaffff"}}}'
    )
    assert compact(histogram["style"]) == '{"fillColor":"#88aaff","strokeColor":"#3355aa","strokeWidth":1.0}'
    assert compact(histogram["stats"]) == (
        '{"showMeanLine":false,"meanLineColor":"#ff6633","meanLineWidth":2.0,'
        '"showMedianLine":false,"medianLineColor":"#33aa66","medianLineWidth":2.0}'
    )
    assert compact(histogram["config"]) == ('{"binCount":20,"valueMode":"count","showEmptyBins":false,"domainPadding":0.05,'
                                         '"binWidth":null,"binStart":0.0,"binRange":"data","discrete":false}')
    assert out["panels"][1]["layers"][0]["type"] == "scatter"


@pytest.mark.parametrize(
    "text, message",
    [
        ("", "getCompleteJson: failed to parse template JSON at offset 0: The document is empty."),
        ("{} {}", "getCompleteJson: failed to parse template JSON at offset 3: "
                  "The document root must not be followed by other values."),
        ("[]", "normalizeTemplate: template root must be a JSON object"),
        ('{"figure":{"legends":{}}}', "normalizeTemplate: 'figure.legends' must be an array"),
        ('{"panels":[1]}', "normalizeTemplate: 'panels[0]' must be an object"),
        ('{"panels":[{"layers":[{"type":"Scatter"}]}]}',
         "normalizeTemplate: unsupported layer type 'Scatter' at 'panels[0].layers[0].type'"),
        ('{"panels":[{"layers":[{"type":""}]}]}',
         "normalizeTemplate: 'panels[0].layers[0].type' must be a non-empty string"),
        ('{"panels":[{"layers":[{"mapping":"m"}]}]}',
         "normalizeTemplate: 'panels[0].layers[0].mapping' must be an object"),
    ],
)
def test_complete_failures(text, message):
    with pytest.raises(RuntimeError) as e:
        _tarquell.get_complete_json(text)
    assert str(e.value) == message


# --- hostile input ------------------------------------------------------------------------

DEEP = "[" * 1_000_000


def test_million_levels_deep_template_is_refused(files, tmp_path):
    with pytest.raises(RuntimeError) as e:
        _tarquell.get_complete_json(DEEP)
    assert str(e.value) == "getCompleteJson: template JSON is nested deeper than 512 levels at offset 512"
    path = files("deep.json", '{"a":' + DEEP)
    with pytest.raises(RuntimeError) as e:
        _tarquell.plot(path)
    assert str(e.value) == f"plot: JSON template '{path}' is nested deeper than 512 levels at offset 516"


def test_fifty_megabyte_template(files):
    big = "x" * (50 * 1024 * 1024)
    keys = ",".join(f'"k{i}":{i}' for i in range(200_000))  # a wide object merges in linear time
    text = '{"figure":{"title":{"text":"' + big + '"}},"wide":{' + keys + "}}"
    out = _tarquell.get_complete_json(text, pretty=False)
    assert out.startswith('{"version":"2.0","fonts":[],"figure":{"width":1200,')
    assert '"title":{"visible":true,"text":"' + big + '","fontFamily":"Default","fontSize":24,' in out
    assert out.endswith(',"wide":{' + keys + "}}")
    p = _tarquell.plot(files("big.json", text))
    assert p.set("figure.title.text", "small") is p


def test_non_utf8_bytes_in_keys_and_values():
    # Keys pass through as bytes; each byte that is not UTF-8 comes back as U+FFFD, as drawn.
    assert _tarquell.get_complete_json(b'{"k\xff":1}', pretty=False).endswith(',"k\ufffd":1}')
    # Messages quoting such bytes keep their exception type; the bytes show as U+FFFD.
    with pytest.raises(RuntimeError) as e:
        _tarquell.get_complete_json(b'{"panels":[{"layers":[{"type":"s\xffx"}]}]}')
    assert str(e.value) == "normalizeTemplate: unsupported layer type 's\ufffdx' at 'panels[0].layers[0].type'"
    with pytest.raises(RuntimeError) as e:
        _tarquell.plot(b"/nonexistent/\xfe\xff")
    assert str(e.value) == "plot: unable to open template file '/nonexistent/\ufffd\ufffd.json'"
