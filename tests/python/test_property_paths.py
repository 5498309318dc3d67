"""Plot.set and Plot.set_json_raw."""
import numpy as np
import pytest

import _tarquell


@pytest.fixture
def plot(tmp_path):
    (tmp_path / "t.json").write_text('{"figure":{"title":{"text":"a"}},"panels":[]}')
    return _tarquell.plot(str(tmp_path / "t"))


class MyInt(int):
    pass


class MyFloat(float):
    pass


class MyStr(str):
    pass


@pytest.mark.parametrize(
    "value",
    [True, False, 0, -(2**31), 2**31 - 1, MyInt(5), 2.5, 640.0, float("nan"), MyFloat(1), np.float64(3.5),
     "text", MyStr("s"), ""],
)
def test_set_accepts_plain_values_and_returns_the_plot(plot, value):
    assert plot.set("figure.title.text", value) is plot
    assert plot.set(property="a.b[3].c", value=value) is plot


@pytest.mark.parametrize(
    "value, error, message",
    [
        (None, TypeError, 'set() does not accept None; use set_json_raw(property, "null")'),
        (b"x", TypeError, "set() value must be bool, int, float, or str"),
        ({1, 2}, TypeError, "set() value must be bool, int, float, or str"),
        (np.complex128(1j), TypeError, "set() value must be bool, int, float, or str"),
        (np.datetime64("2020-01-01"), TypeError, "set() value must be bool, int, float, or str"),
        ([1, {2}], TypeError, "set() value at 'figure.width[1]' has type 'set', which JSON cannot represent"),
        ({"a": float("inf")}, ValueError, "set() value at 'figure.width.a' is inf, which JSON cannot represent"),
        ({"a": {3: 1}}, TypeError, "set() value at 'figure.width.a' has a key of type 'int'; JSON keys are str"),
    ],
)
def test_set_refuses_other_values(plot, value, error, message):
    with pytest.raises(error) as e:
        plot.set("figure.width", value)
    assert str(e.value) == message


@pytest.mark.parametrize("value, json", [
    (np.int64(800), "800"),
    (np.uint8(7), "7"),
    (np.int32(-3), "-3"),
    (np.float32(0.5), "0.5"),
    (np.float64(2.5), "2.5"),
    (np.bool_(True), "true"),
    ([1, "a", None, True, 2.5], '[1, "a", null, true, 2.5]'),
    ((0.1, np.int8(2)), "[0.1, 2]"),
    ({"text": "T", "fontSize": np.int16(12), "pad": [1, {"x": []}]}, '{"text": "T", "fontSize": 12, "pad": [1, {"x": []}]}'),
    ({}, "{}"),
], ids=["int64", "uint8", "int32", "float32", "float64", "bool_", "list", "tuple", "dict", "empty-dict"])
def test_set_takes_numpy_scalars_lists_and_dicts_as_their_json(plot, tmp_path, value, json):
    (tmp_path / "raw.json").write_text('{"figure":{"title":{"text":"a"}},"panels":[]}')
    raw = _tarquell.plot(str(tmp_path / "raw.json"))
    assert plot.set("figure.title.text", value) is plot
    raw.set_json_raw("figure.title.text", json)
    assert plot.__getstate__()[1] == raw.__getstate__()[1]


def test_a_list_nested_past_the_json_limit_is_refused(plot):
    deep = []
    for _ in range(600):
        deep = [deep]
    with pytest.raises(RuntimeError) as e:
        plot.set("figure.title.text", deep)
    assert str(e.value) == "set: value is nested deeper than 512 levels at '" + ("figure.title.text" + "[0]" * 61)[:200] + "...'"


@pytest.mark.parametrize("value", [2**31, -(2**63), 2**64 - 1])
def test_set_takes_any_64_bit_int(plot, value):
    assert plot.set("figure.width", value) is plot
    assert plot.set("a.b", MyInt(value)) is plot


@pytest.mark.parametrize("value", [2**64, -(2**63) - 1, 10**30, MyInt(-(10**30))])
def test_set_int_outside_64_bits_is_an_overflow_error(plot, value):
    with pytest.raises(OverflowError) as e:
        plot.set("figure.width", value)
    assert str(e.value) == "set() integer for 'figure.width' is outside the 64-bit range"


def test_large_ints_reach_the_template_checks(plot, font_path):
    plot.set_default_font(font_path).set("figure.width", 2**32)
    with pytest.raises(RuntimeError) as e:
        plot.get_commands()
    assert str(e.value) == "compileTemplateToSpec: 'figure.width' is out of uint32 range"


def test_value_is_checked_before_the_property(plot):
    with pytest.raises(TypeError):
        plot.set("", None)
    with pytest.raises(ValueError) as e:
        plot.set("", 1)
    assert str(e.value) == "set: property cannot be empty"
    with pytest.raises(ValueError) as e:
        plot.set_json_raw("", "not json")
    assert str(e.value) == "setJsonRaw: property cannot be empty"


@pytest.mark.parametrize(
    "path, message",
    [
        (".a", "set: invalid property path '.a'"),
        ("a..b", "set: invalid property path 'a..b'"),
        ("a.", "set: invalid property path 'a.'"),
        ("a[1][2]", "set: invalid token 'a[1][2]'"),
        ("[0]", "set: invalid token '[0]'"),
        ("legends[]", "set: missing array index in token 'legends[]'"),
        ("a[-1]", "set: array index must be numeric in token 'a[-1]'"),
        ("a[ 1]", "set: array index must be numeric in token 'a[ 1]'"),
    ],
)
def test_malformed_paths(plot, path, message):
    for call in (lambda: plot.set(path, 1), lambda: plot.set_json_raw(path, "1"), lambda: plot.setJsonRaw(path, "1")):
        with pytest.raises(ValueError) as e:
            call()
        assert str(e.value) == message


@pytest.mark.parametrize(
    "text, message",
    [
        ("", "setJsonRaw: failed to parse JSON value at offset 0: The document is empty."),
        ("1 2", "setJsonRaw: failed to parse JSON value at offset 2: "
                "The document root must not be followed by other values."),
        ("{'a':1}", "setJsonRaw: failed to parse JSON value at offset 1: Missing a name for object member."),
        ("[1,]", "setJsonRaw: failed to parse JSON value at offset 3: Invalid value."),
    ],
)
def test_set_json_raw_parse_failures(plot, text, message):
    with pytest.raises(RuntimeError) as e:
        plot.set_json_raw("figure", text)
    assert str(e.value) == message


@pytest.mark.parametrize("text", ["null", "5", '"s"', "[1, {\"a\": [true]}]", "\ufeff {}\n", "-0.5e3"])
def test_set_json_raw_takes_any_value(plot, text):
    assert plot.set_json_raw("panels[0]", text) is plot
    assert plot.setJsonRaw(property="figure.x", json=text) is plot


def test_calls_chain(plot):
    assert plot.set("a", 1).set_json_raw("b", "{}").with_data("d.x", [1.0]).setJsonRaw("c", "[]") is plot


# --- hostile input ------------------------------------------------------------------------

TOO_DEEP = "set: property path and value are nested deeper than 512 levels"


def test_path_of_100000_tokens_is_refused(plot):
    path = ".".join(["a"] * 100_000)
    with pytest.raises(RuntimeError) as e:
        plot.set(path, 1)
    assert str(e.value) == TOO_DEEP
    with pytest.raises(RuntimeError) as e:
        plot.set_json_raw(path, "1")
    assert str(e.value) == TOO_DEEP
    # The route plus the value's own nesting counts.
    with pytest.raises(RuntimeError) as e:
        plot.set_json_raw(".".join(["a"] * 500), "[" * 13 + "]" * 13)
    assert str(e.value) == TOO_DEEP
    assert plot.set_json_raw(".".join(["a"] * 500), "[" * 12 + "]" * 12) is plot


def test_deep_json_value_is_refused(plot):
    with pytest.raises(RuntimeError) as e:
        plot.set_json_raw("a", "[" * 1_000_000)
    assert str(e.value) == "setJsonRaw: JSON value is nested deeper than 512 levels at offset 512"


def test_non_utf8_bytes_in_paths_and_values(plot):
    assert plot.set(b"k\xff.x", 1) is plot
    assert plot.set_json_raw(b"k\xfe", b'{"\xff":"\xfe"}') is plot
    with pytest.raises(ValueError) as e:
        plot.set(b"a\xff[x]", 1)
    assert str(e.value) == "set: array index must be numeric in token 'a\ufffd[x]'"
    with pytest.raises(UnicodeEncodeError):
        plot.set("a", "\udcff")  # a lone surrogate has no UTF-8 form
    with pytest.raises(TypeError):
        plot.set("\udcff", 1)
