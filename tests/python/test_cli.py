"""The command line, run as a user would: a fresh process, files in, a PNG or text out."""
import hashlib
import json
import pathlib
import subprocess
import sys

import numpy as np
import pyarrow as pa
import pyarrow.parquet as pq
import pytest

import _tarquell
import tarquell

ROOT = pathlib.Path(__file__).resolve().parents[2]
GOLDEN = ROOT / "examples" / "golden"
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def run(*args, cwd=None, python_prefix=()):
    return subprocess.run([sys.executable, *python_prefix, "-m", "tarquell", *map(str, args)],
                          capture_output=True, text=True, cwd=cwd)


def data_options(template, data_dir):
    """-d options attaching every declared field from data_dir/<dataset>.csv."""
    options = []
    for dataset in json.loads(template.read_text())["datasets"]:
        for field in dataset["schema"]:
            options += ["-d", f"{dataset['name']}.{field}={data_dir / (dataset['name'] + '.csv')}"]
    return options


@pytest.mark.parametrize("name", sorted(p.stem for p in GOLDEN.glob("*.png")))
def test_installed_example_renders_like_its_golden_image(tmp_path, name):
    examples = tarquell.examples_path()
    template = examples / f"{name}.json"
    result = run("render", template, *data_options(template, examples / "data"), "-o", tmp_path / "out.png")
    assert (result.returncode, result.stderr) == (0, "")
    # The same bytes as the module writes for the example (make golden lists their digests).
    digests = dict(line.split("  ", 1)[::-1] for line in (GOLDEN / "encoded.sha256").read_text().splitlines())
    assert hashlib.sha256((tmp_path / "out.png").read_bytes()).hexdigest() == digests[f"{name}.png"]


TEMPLATE = {
    "figure": {"width": 400, "height": 300},
    "datasets": [{"name": "d", "schema": {"x": "number", "y": "number", "kind": "string"}}],
    "panels": [{"layers": [{"dataset": "d", "mapping": {
        "x": {"field": "x"}, "y": {"field": "y"},
        "color": {"field": "kind", "colorMapping-scatter": {"categories": ["a", "b"], "values": ["#ff0000", "#0000ff"]}},
    }}]}],
}
X, Y, KIND = [1.0, 2.5, 4.0], [3.0, 1.0, 2.0], ["a", "b", "a"]
OUTPUT_TYPES = ".png or .svg" if hasattr(_tarquell.Plot, "write_svg") else ".png"


@pytest.fixture
def template(tmp_path):
    path = tmp_path / "t.json"
    path.write_text(json.dumps(TEMPLATE))
    return path


@pytest.fixture
def expected_png(template, tmp_path):
    out = tmp_path / "expected.png"
    (_tarquell.plot(str(template)).set_default_font(FONT)
     .with_data("d.x", X).with_data("d.y", Y).with_data("d.kind", KIND).write_png(str(out)))
    return out.read_bytes()


def write_sources(tmp_path):
    """The same three columns as .npy files, one .csv with other column names and one .parquet."""
    np.save(tmp_path / "x.npy", np.array(X))
    np.save(tmp_path / "table.npy", np.array(list(zip(Y, KIND)), dtype=[("yy", "f8"), ("k", "U1")]))
    (tmp_path / "t.csv").write_text("X,Kind\n" + "".join(f"{x},{k}\n" for x, k in zip(X, KIND)))
    pq.write_table(pa.table({"y": Y, "kind": KIND, "gap": ["a", None, "b"]}), tmp_path / "t.parquet")


@pytest.mark.parametrize("sources", [
    ["d.x=x.npy", "d.y=table.npy:yy", "d.kind=table.npy:k"],
    ["d.x=t.csv:X", "d.y=t.parquet", "d.kind=t.csv:Kind"],
    ["d.x=t.csv:X", "d.y=t.parquet:y", "d.kind=t.parquet"],
], ids=["npy", "csv and parquet", "parquet strings"])
def test_columns_from_files_render_like_the_same_data_in_memory(template, expected_png, tmp_path, sources):
    write_sources(tmp_path)
    options = [arg for s in sources for arg in ("-d", s)]
    result = run("render", template, *options, "-o", "out.png", "--font", FONT, cwd=tmp_path)
    assert (result.returncode, result.stdout, result.stderr) == (0, "", "")
    assert (tmp_path / "out.png").read_bytes() == expected_png


@pytest.mark.skipif(not hasattr(_tarquell.Plot, "write_svg"), reason="no SVG output in this build")
def test_svg_output_is_the_plot_svg(template, tmp_path):
    write_sources(tmp_path)
    result = run("render", "t", "-d", "d.x=x.npy", "-d", "d.y=t.parquet", "-d", "d.kind=t.parquet", "-o", "t.svg",
                 cwd=tmp_path)
    assert (result.returncode, result.stderr) == (0, "")
    expected = (_tarquell.plot(str(template)).set_default_font(FONT)
                .with_data("d.x", X).with_data("d.y", Y).with_data("d.kind", KIND).to_svg())
    assert (tmp_path / "t.svg").read_text() == expected


def test_theme_option_renders_as_the_template_with_that_theme(tmp_path):
    examples = tarquell.examples_path()
    template = examples / "first_chart.json"
    result = run("render", template, *data_options(template, examples / "data"), "--theme", "clean",
                 "-o", tmp_path / "out.png")
    assert (result.returncode, result.stderr) == (0, "")
    assert (tmp_path / "out.png").read_bytes() == (GOLDEN / "first_chart_clean.png").read_bytes()
    result = run("render", template, *data_options(template, examples / "data"), "--theme", "fancy",
                 "-o", tmp_path / "out.png")
    assert (result.returncode, result.stderr.strip()) == (
        1, "tarquell: error: compileTemplateToSpec: unsupported theme 'fancy' at 'theme'")


def test_output_defaults_to_the_template_name(template, tmp_path):
    write_sources(tmp_path)
    result = run("render", "t", "-d", "d.x=x.npy", "-d", "d.y=t.parquet", "-d", "d.kind=t.parquet", cwd=tmp_path)
    assert result.returncode == 0, result.stderr
    assert (tmp_path / "t.png").exists()


# (arguments after "render t", the one line on stderr)
ERRORS = [
    (["-d", "d.x=t.csv:width"], "tarquell: error: t.csv: no column 'width' (columns: X, Kind)"),
    (["-d", "d.x=t.csv"], "tarquell: error: t.csv: no column 'x' (columns: X, Kind)"),
    (["-d", "d.x=t.csv:Kind"], "tarquell: error: t.csv: column 'Kind' row 1: 'a' is not a number"),
    (["-d", "d.x=t.parquet:z"], "tarquell: error: t.parquet: no column 'z' (columns: y, kind, gap)"),
    # pyarrow's own reason follows the prefix
    (["-d", "d.x=bad.parquet"], "tarquell: error: bad.parquet: cannot read Parquet: ..."),
    (["-d", "d.x=bad.npy"], "tarquell: error: bad.npy: not a NumPy .npy file"),
    (["-d", "d.x=grid.npy"], "tarquell: error: grid.npy: expected a 1-D array, got shape (2, 2)"),
    (["-d", "d.x=x.npy:a"], "tarquell: error: x.npy: a plain array has no columns; drop ':a'"),
    (["-d", "d.x=missing.csv"], "tarquell: error: missing.csv: no such file"),
    (["-d", "d.x=x.txt"], "tarquell: error: x.txt: unsupported column file type (use .npy, .csv or .parquet)"),
    (["-d", "d.x"], "tarquell: error: -d d.x: expected dataset.field=FILE[:column]"),
    (["-d", "x=x.npy"], "tarquell: error: -d x=x.npy: expected dataset.field=FILE[:column]"),
    (["-d", "d.x=x.npy", "-o", "t.gif"],
     f"tarquell: error: t.gif: unsupported output type (use {OUTPUT_TYPES})"),
    (["-d", "d.kind=t.parquet:gap"], "tarquell: error: t.parquet: column 'gap' row 2: missing value"),
    (["--font", "nofont.ttf"], "tarquell: error: nofont.ttf: no such font file (give one with --font)"),
    (["-d", "d.x=x.npy", "-d", "d.y=t.csv:Kind"],
     "tarquell: error: t.csv: column 'Kind' row 1: 'a' is not a number"),
    (["-d", "d.x=huge.npy"], "tarquell: error: out of memory: Unable to allocate 7.28 TiB for an array with shape "
                             "(1000000000000,) and data type float64"),
]


@pytest.mark.parametrize("args,line", ERRORS, ids=[" ".join(a) for a, _ in ERRORS])
def test_bad_input_gives_one_line_and_status_1(template, tmp_path, args, line):
    write_sources(tmp_path)
    (tmp_path / "bad.parquet").write_text("not parquet")
    (tmp_path / "bad.npy").write_bytes(b"not numpy")
    np.save(tmp_path / "grid.npy", np.zeros((2, 2)))
    (tmp_path / "x.txt").write_text("1\n")
    with open(tmp_path / "huge.npy", "wb") as huge:  # a header that promises 10**12 numbers
        np.lib.format.write_array_header_1_0(huge, {"descr": "<f8", "fortran_order": False, "shape": (10 ** 12,)})
    result = run("render", "t", *args, cwd=tmp_path)
    # Under AddressSanitizer a refused huge allocation also prints the sanitizer's own warning.
    result.stderr = "".join(x for x in result.stderr.splitlines(True) if not x.startswith("=="))
    if line.endswith(": ..."):
        assert result.stderr.startswith(line[:-3]) and result.stderr.count("\n") == 1, result.stderr
        line = result.stderr[:-1]
    assert (result.returncode, result.stdout, result.stderr) == (1, "", line + "\n")


@pytest.mark.parametrize("args,line", [
    (["render", "absent"], "tarquell: error: plot: unable to open template file 'absent.json'"),
    (["render", "t", "-d", "d.kind=x.npy"],
     "tarquell: error: buildBoundIR: type mismatch for 'd.kind' (schema='string', provided='number')"),
    (["complete", "absent"], "tarquell: error: absent.json: cannot read template: "
                             "[Errno 2] No such file or directory: 'absent.json'"),
    (["paint", "t"], "tarquell: error: argument command: invalid choice: 'paint' "
                     "(choose from 'render', 'complete', 'schema', 'serve')"),
    ([], "tarquell: error: the following arguments are required: command"),
], ids=["missing template", "engine refusal", "complete missing", "unknown command", "no command"])
def test_errors_of_the_commands(template, tmp_path, args, line):
    write_sources(tmp_path)
    result = run(*args, cwd=tmp_path)
    assert (result.returncode, result.stdout, result.stderr) == (1, "", line + "\n")


def test_warnings_are_lines_of_their_own(tmp_path):
    template = dict(TEMPLATE, figure={"width": 400, "height": 300, "widht": 10})
    (tmp_path / "t.json").write_text(json.dumps(template))
    write_sources(tmp_path)
    result = run("render", "t", "-d", "d.x=x.npy", "-d", "d.y=t.parquet", "-d", "d.kind=t.parquet", cwd=tmp_path)
    assert (result.returncode, result.stderr) == (
        0, "tarquell: warning: unknown template key 'figure.widht'; did you mean 'width'?\n")


def test_parquet_without_pyarrow_says_what_is_missing(template, tmp_path):
    write_sources(tmp_path)
    block = "import sys; sys.modules['pyarrow'] = None; from tarquell.cli import main; sys.exit(main())"
    result = subprocess.run([sys.executable, "-c", block, "render", "t", "-d", "d.x=t.parquet"],
                            capture_output=True, text=True, cwd=tmp_path)
    assert (result.returncode, result.stderr) == (
        1, "tarquell: error: t.parquet: reading .parquet files needs pyarrow (pip install pyarrow)\n")


def test_complete_and_schema_print_the_module_texts(template):
    completed = run("complete", template)
    assert (completed.returncode, completed.stdout) == (0, _tarquell.get_complete_json(template.read_text()) + "\n")
    # The console script does the same as python -m tarquell.
    script = pathlib.Path(sys.executable).with_name("tarquell")
    schema = subprocess.run([script, "schema"], capture_output=True, text=True)
    assert (schema.returncode, schema.stdout) == (0, _tarquell.template_schema())


def write_dataset_files(tmp_path):
    """The three columns in one CSV and one Parquet file, by field name, with a column nothing uses."""
    (tmp_path / "d.csv").write_text("kind,x,y,unused\n" + "".join(f"{k},{x},{y},z\n" for x, y, k in zip(X, Y, KIND)))
    pq.write_table(pa.table({"y": Y, "x": X, "kind": KIND}), tmp_path / "d.parquet")
    (tmp_path / "mixed.csv").write_text("x,y,kind\n1,3,a\n2,oops,b\n4,2,a\n")
    (tmp_path / "short.csv").write_text("x,y\n1,3\n")


@pytest.mark.parametrize("source", ["d.csv", "d.parquet"])
def test_one_file_binds_every_field_of_a_dataset(template, expected_png, tmp_path, source):
    write_dataset_files(tmp_path)
    result = run("render", "t", "-D", f"d={source}", "-o", "out.png", cwd=tmp_path)
    assert (result.returncode, result.stdout, result.stderr) == (0, "", "")
    assert (tmp_path / "out.png").read_bytes() == expected_png


def test_scale_antialias_and_set_reach_the_plot(template, tmp_path):
    write_dataset_files(tmp_path)
    result = run("render", "t", "-D", "d=d.csv", "--set", 'figure.title.text="From the shell"',
                 "--set", "figure.background=\"#eeeeff\"", "--scale", "2", "--antialias", "-o", "out.png", cwd=tmp_path)
    assert (result.returncode, result.stderr) == (0, "")
    plot = (_tarquell.plot(str(template)).set_default_font(FONT).with_data("d.x", X).with_data("d.y", Y)
            .with_data("d.kind", KIND).set("figure.title.text", "From the shell").set("figure.background", "#eeeeff"))
    assert (tmp_path / "out.png").read_bytes() == plot.to_png(scale=2, antialias=True)
    result = run("render", "t", "-D", "d=d.parquet", "--set", 'figure.title.text="From the shell"',
                 "--set", "figure.background=\"#eeeeff\"", "-o", "out.svg", cwd=tmp_path)
    assert (result.returncode, result.stderr) == (0, "")
    assert (tmp_path / "out.svg").read_text() == plot.to_svg()


def test_a_template_from_standard_input(template, expected_png, tmp_path):
    write_dataset_files(tmp_path)
    result = subprocess.run([sys.executable, "-m", "tarquell", "render", "-", "-D", "d=d.csv", "-o", "out.png"],
                            input=template.read_text(), capture_output=True, text=True, cwd=tmp_path)
    assert (result.returncode, result.stdout, result.stderr) == (0, "", "")
    assert (tmp_path / "out.png").read_bytes() == expected_png
    completed = subprocess.run([sys.executable, "-m", "tarquell", "complete", "-"], input=template.read_text(),
                               capture_output=True, text=True)
    assert (completed.returncode, completed.stdout) == (0, _tarquell.get_complete_json(template.read_text()) + "\n")


def test_strict_turns_warnings_into_status_1(template, tmp_path):
    write_dataset_files(tmp_path)
    clean = run("render", "t", "-D", "d=d.csv", "--strict", cwd=tmp_path)
    assert (clean.returncode, clean.stderr) == (0, "")
    warned = run("render", "t", "-D", "d=d.csv", "--set", "figure.widht=3", "--strict", cwd=tmp_path)
    assert (warned.returncode, warned.stderr) == (1, "tarquell: warning: unknown template key 'figure.widht'; "
                                                     "did you mean 'width'?\ntarquell: error: --strict: the render "
                                                     "gave 1 warning\n")


NEW_OPTION_ERRORS = [
    (["t", "-D", "d=d.csv", "--set", "figure.title.text=Hi"],
     "tarquell: error: --set figure.title.text: setJsonRaw: failed to parse JSON value at offset 0: Invalid value."),
    (["t", "-D", "d=d.csv", "--set", "figure.title.text"], "tarquell: error: --set figure.title.text: expected KEY=JSON"),
    (["t", "-D", "d=d.csv", "--scale", "0"],
     "tarquell: error: argument --scale: must be a finite number greater than 0: '0'"),
    (["t", "-D", "d=d.csv", "--scale", "big"], "tarquell: error: argument --scale: invalid number: 'big'"),
    (["t", "-D", "d=d.csv", "--scale", "1000"],
     "tarquell: error: write_png() scale '1000' makes the canvas 4e+05x3e+05, more than 134217728 pixels"),
    (["t", "-D", "d=d.csv", "-o", "t.svg", "--antialias"],
     "tarquell: error: t.svg: --scale and --antialias apply to PNG output only"),
    (["t", "-D", "d=short.csv"],
     "tarquell: error: with_dataset() frame has no column for 'kind' of dataset 'd' "
     "(schema fields: 'kind', 'x', 'y'; frame columns: 'x', 'y')"),
    (["t", "-D", "d=mixed.csv"], "tarquell: error: mixed.csv: column 'y' row 2: 'oops' is not a number"),
    (["t", "-D", "e=d.csv"], "tarquell: error: with_dataset() dataset 'e' is not declared in the template (declared: 'd')"),
    (["t", "-D", "d.x=d.csv"], "tarquell: error: -D d.x=d.csv: expected dataset=FILE"),
    (["t", "-D", "d=x.npy"], "tarquell: error: x.npy: unsupported dataset file type (use .csv or .parquet)"),
    (["t", "-D", "d=absent.csv"], "tarquell: error: absent.csv: no such file"),
    (["-", "-D", "d=d.csv"], "tarquell: error: a template read from standard input needs -o OUT.png or -o OUT.svg"),
]


@pytest.mark.parametrize("args,line", NEW_OPTION_ERRORS, ids=[" ".join(a) for a, _ in NEW_OPTION_ERRORS])
def test_bad_new_options_give_one_line_and_status_1(template, tmp_path, args, line):
    write_sources(tmp_path)
    write_dataset_files(tmp_path)
    result = subprocess.run([sys.executable, "-m", "tarquell", "render", *args], input="{}", capture_output=True,
                            text=True, cwd=tmp_path)
    assert (result.returncode, result.stdout, result.stderr) == (1, "", line + "\n")
