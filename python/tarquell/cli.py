"""The command line: render a template with columns read from files, complete it, print the schema.

    tarquell render TEMPLATE [-d dataset.field=FILE[:column] ...] [-D dataset=FILE ...]
                    [--set KEY=JSON ...] [-o OUT.png|OUT.svg] [--scale S] [--antialias]
                    [--font TTF] [--strict]
    tarquell complete TEMPLATE
    tarquell schema
    tarquell serve [--port PORT] [--template-dir DIR] [--font-dir DIR] ...   (see docs/serve.md)

TEMPLATE "-" reads the template from standard input. Every error is printed as one line on
stderr and the exit status is 1; warnings are lines of their own and leave the status 0 (1 with
--strict).
"""
from __future__ import annotations

import argparse
import csv
import importlib
import json
import sys
import warnings
from pathlib import Path
from typing import Any, NoReturn, Sequence

import numpy as np

import _tarquell

from tarquell.serve.options import add_command as add_serve_command

# The field types the engine reads as numbers (the rest are strings or booleans).
NUMERIC_TYPES = frozenset({"number", "numeric", "int", "integer", "float", "double"})
COLUMN_SUFFIXES = (".npy", ".csv", ".parquet")


class CliError(Exception):
    """A failure the user can fix; printed as one line."""


class _Parser(argparse.ArgumentParser):
    def error(self, message: str) -> NoReturn:
        raise CliError(message)


def template_file(path: str) -> Path:
    """The file plot(path) reads: ".json" is appended unless the path already ends in it."""
    return Path(path if Path(path).suffix == ".json" else path + ".json")


def template_text(template: Path) -> str | None:
    """The template's text, None when it cannot be read (the engine reports that itself)."""
    try:
        return template.read_text(encoding="utf-8")
    except (OSError, ValueError):
        return None


def field_types(text: str | None) -> dict[tuple[str, str], str]:
    """(dataset, field) -> declared type, trimmed and lower-cased; empty for a template that
    does not parse (the engine reports that itself)."""
    try:
        document = json.loads(text) if text is not None else None
    except ValueError:
        return {}
    types: dict[tuple[str, str], str] = {}
    datasets = document.get("datasets") if isinstance(document, dict) else None
    for dataset in datasets if isinstance(datasets, list) else []:
        if not isinstance(dataset, dict) or not isinstance(dataset.get("schema"), dict):
            continue
        for field, kind in dataset["schema"].items():
            if isinstance(kind, str):
                types[(str(dataset.get("name")), field)] = kind.strip().lower()
    return types


def split_data_option(option: str) -> tuple[str, Path, str | None]:
    """"dataset.field=FILE[:column]" -> (dataset.field, FILE, column or None)."""
    target, sep, source = option.partition("=")
    if not sep or not target or not source:
        raise CliError(f"-d {option}: expected dataset.field=FILE[:column]")
    path, column = Path(source), None
    if not path.exists() and ":" in source:
        head, _, tail = source.rpartition(":")
        path, column = Path(head), tail
    if path.suffix.lower() not in COLUMN_SUFFIXES:
        raise CliError(f"{path}: unsupported column file type (use .npy, .csv or .parquet)")
    if not path.is_file():
        raise CliError(f"{path}: no such file")
    return target, path, column


def _csv_columns(path: Path) -> dict[str, list[str]]:
    try:
        pd: Any = importlib.import_module("pandas")
    except ImportError:
        pd = None
    try:
        if pd is not None:
            frame = pd.read_csv(path, dtype=str, keep_default_na=False)
            return {str(name): frame[name].tolist() for name in frame.columns}
        with path.open(newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f))
    except (OSError, UnicodeDecodeError, ValueError, csv.Error) as e:
        raise CliError(f"{path}: cannot read CSV: {_one_line(e)}") from None
    if not rows:
        raise CliError(f"{path}: empty CSV file")
    header, body = rows[0], rows[1:]
    for number, row in enumerate(body, start=2):
        if len(row) != len(header):
            raise CliError(f"{path}: line {number} has {len(row)} values, the header {len(header)}")
    return {name: [row[i] for row in body] for i, name in enumerate(header)}


def _parquet_column(path: Path, column: str) -> Any:
    try:
        pq: Any = importlib.import_module("pyarrow.parquet")
    except ImportError:
        raise CliError(f"{path}: reading .parquet files needs pyarrow (pip install pyarrow)") from None
    try:
        table = pq.read_table(path)
    except Exception as e:  # pyarrow raises its own error types for damaged files
        raise CliError(f"{path}: cannot read Parquet: {_one_line(e)}") from None
    if column not in table.column_names:
        raise CliError(f"{path}: no column '{column}' (columns: {', '.join(table.column_names)})")
    return table.column(column).to_pylist()


def _parquet_column_names(path: Path) -> list[str]:
    try:
        pq: Any = importlib.import_module("pyarrow.parquet")
    except ImportError:
        raise CliError(f"{path}: reading .parquet files needs pyarrow (pip install pyarrow)") from None
    try:
        return list(pq.read_schema(path).names)
    except Exception as e:  # pyarrow raises its own error types for damaged files
        raise CliError(f"{path}: cannot read Parquet: {_one_line(e)}") from None


def _npy_column(path: Path, column: str | None) -> Any:
    try:
        with path.open("rb") as f:
            if f.read(6) != b"\x93NUMPY":
                raise CliError(f"{path}: not a NumPy .npy file")
        array = np.load(path, allow_pickle=False)
    except (OSError, ValueError) as e:
        raise CliError(f"{path}: cannot read NumPy file: {_one_line(e)}") from None
    if array.dtype.names is not None:
        if column is None or column not in array.dtype.names:
            wanted = f"no column '{column}'" if column is not None else "a column name is needed"
            raise CliError(f"{path}: {wanted} (columns: {', '.join(array.dtype.names)})")
        array = array[column]
    elif column is not None:
        raise CliError(f"{path}: a plain array has no columns; drop ':{column}'")
    if array.ndim != 1:
        raise CliError(f"{path}: expected a 1-D array, got shape {array.shape}")
    if array.dtype.kind in "US":
        return [str(v) for v in array]
    return array


def _check_present(values: list[Any], path: Path, column: str) -> None:
    for row, value in enumerate(values):
        if value is None:
            raise CliError(f"{path}: column '{column}' row {row + 1}: missing value")


def _as_numbers(values: list[Any], path: Path, column: str) -> np.ndarray[Any, np.dtype[np.float64]]:
    numbers = np.empty(len(values), dtype=np.float64)
    for row, value in enumerate(values):
        try:
            numbers[row] = float(value)
        except (TypeError, ValueError):
            raise CliError(f"{path}: column '{column}' row {row + 1}: {value!r} is not a number") from None
    return numbers


def _as_instants(values: list[Any], path: Path, column: str) -> np.ndarray[Any, np.dtype[np.datetime64]]:
    """ISO 8601 texts (UTC) as datetime64[ns]."""
    instants = np.empty(len(values), dtype="datetime64[ns]")
    for row, value in enumerate(values):
        try:
            instants[row] = np.datetime64(str(value), "ns")
        except (TypeError, ValueError):
            raise CliError(f"{path}: column '{column}' row {row + 1}: {value!r} is not a date or time") from None
    return instants


def read_column(path: Path, given: str | None, field: str, kind: str | None) -> Any:
    """The values of one column (named `given`, else like the field; a plain .npy array needs
    no name), as numbers when the template declares a numeric field (or, for undeclared fields,
    when every value reads as a number), else as strings."""
    suffix = path.suffix.lower()
    column = given if given is not None else field
    if suffix == ".npy":
        values = _npy_column(path, given)
    elif suffix == ".parquet":
        values = _parquet_column(path, column)
    else:
        columns = _csv_columns(path)
        if column not in columns:
            raise CliError(f"{path}: no column '{column}' (columns: {', '.join(columns)})")
        values = columns[column]
    if isinstance(values, np.ndarray):
        return values
    _check_present(values, path, column)
    if kind is None:
        try:
            return _as_numbers(values, path, column)
        except CliError:
            return [str(v) for v in values]
    if kind in NUMERIC_TYPES:
        return _as_numbers(values, path, column)
    if kind == "datetime":
        return _as_instants(values, path, column)
    return [str(v) for v in values]


def attach(plot: _tarquell.Plot, option: str, types: dict[tuple[str, str], str]) -> None:
    target, path, column = split_data_option(option)
    dataset, _, field = target.partition(".")
    if not field:
        raise CliError(f"-d {option}: expected dataset.field=FILE[:column]")
    values = read_column(path, column, field, types.get((dataset, field)))
    plot.with_data(target, values)


def attach_dataset(plot: _tarquell.Plot, option: str, types: dict[tuple[str, str], str]) -> None:
    """-D dataset=FILE: every schema field of the dataset from the file's column of its name."""
    dataset, sep, source = option.partition("=")
    if not sep or not dataset or not source or "." in dataset:
        raise CliError(f"-D {option}: expected dataset=FILE")
    path = Path(source)
    if path.suffix.lower() not in (".csv", ".parquet"):
        raise CliError(f"{path}: unsupported dataset file type (use .csv or .parquet)")
    if not path.is_file():
        raise CliError(f"{path}: no such file")
    fields = sorted(field for (name, field) in types if name == dataset)
    if path.suffix.lower() == ".csv":
        available = list(_csv_columns(path))
    else:
        available = _parquet_column_names(path)
    # Missing columns are left to with_dataset, whose message lists fields and columns.
    frame = {field: read_column(path, field, field, types[(dataset, field)]) for field in fields if field in available}
    plot.with_dataset(dataset, frame)


def set_option(plot: _tarquell.Plot, option: str) -> None:
    key, sep, value = option.partition("=")
    if not sep or not key:
        raise CliError(f"--set {option}: expected KEY=JSON")
    try:
        plot.set_json_raw(key, value)
    except (RuntimeError, ValueError) as e:
        raise CliError(f"--set {key}: {_one_line(e)}") from None


def render(args: argparse.Namespace) -> None:
    from_stdin = args.template == "-"
    if from_stdin:
        text: str | None = sys.stdin.read()
        if not args.output:
            raise CliError("a template read from standard input needs -o OUT.png or -o OUT.svg")
    else:
        template = template_file(args.template)
        text = template_text(template)
    font = Path(args.font) if args.font else None  # None: the bundled fallback font
    if font is not None and not font.is_file():
        raise CliError(f"{font}: no such font file (give one with --font)")
    out = Path(args.output) if args.output else Path(template.stem + ".png")
    writers = {".png": "write_png", ".svg": "write_svg"}
    available = [suffix for suffix, method in writers.items() if hasattr(_tarquell.Plot, method)]
    suffix = out.suffix.lower()
    if suffix not in available:
        raise CliError(f"{out}: unsupported output type (use {' or '.join(available)})")
    if suffix != ".png" and (args.scale is not None or args.antialias):
        raise CliError(f"{out}: --scale and --antialias apply to PNG output only")
    plot = _tarquell.plot_json(text or "") if from_stdin else _tarquell.plot(str(template))
    if font is not None:
        plot.set_default_font(str(font))
    if args.theme is not None:
        plot.set("theme", args.theme)
    for option in args.set:
        set_option(plot, option)
    types = field_types(text)
    for option in args.dataset:
        attach_dataset(plot, option, types)
    for option in args.data:
        attach(plot, option, types)
    if suffix == ".png":
        plot.write_png(str(out), scale=1.0 if args.scale is None else args.scale,
                       antialias=True if args.antialias else None)
    else:
        plot.write_svg(str(out))


def complete(args: argparse.Namespace) -> None:
    if args.template == "-":
        text = sys.stdin.read()
    else:
        path = template_file(args.template)
        try:
            text = path.read_text(encoding="utf-8")
        except (OSError, UnicodeDecodeError) as e:
            raise CliError(f"{path}: cannot read template: {_one_line(e)}") from None
    sys.stdout.write(_tarquell.get_complete_json(text) + "\n")


def schema(args: argparse.Namespace) -> None:
    sys.stdout.write(_tarquell.template_schema())


def parser() -> argparse.ArgumentParser:
    p = _Parser(prog="tarquell", description="Render Tarquell plot templates.")
    commands = p.add_subparsers(dest="command", required=True, parser_class=_Parser)
    r = commands.add_parser("render", help="render a template to PNG or SVG")
    r.add_argument("template", help="template file (.json is appended when missing); - reads standard input")
    r.add_argument("-d", "--data", action="append", default=[], metavar="dataset.field=FILE[:column]",
                   help="attach a column from a .npy, .csv or .parquet file; the column defaults to the field name")
    r.add_argument("-D", "--dataset", action="append", default=[], metavar="dataset=FILE",
                   help="attach every schema field of a dataset from the .csv or .parquet column of its name")
    r.add_argument("--set", action="append", default=[], metavar="KEY=JSON",
                   help="set a template value by property path, e.g. --set figure.title.text='\"Hi\"'")
    r.add_argument("-o", "--output", help="output file, .png or .svg (default: the template's name with .png)")
    r.add_argument("--scale", type=_positive_number, help="multiply the PNG's canvas and everything on it")
    r.add_argument("--antialias", action="store_true", help="draw the PNG's shapes with exact area coverage")
    r.add_argument("--font", help="default font file (default: the bundled DejaVu Sans)")
    r.add_argument("--theme", help='look to render with: "default", "clean" or a JSON file of config values '
                                   "(default: the template's own)")
    r.add_argument("--strict", action="store_true", help="exit with status 1 when the render warns")
    r.set_defaults(run=render)
    c = commands.add_parser("complete", help="print the template completed with every default")
    c.add_argument("template", help="template file; - reads standard input")
    c.set_defaults(run=complete)
    s = commands.add_parser("schema", help="print the template JSON Schema")
    s.set_defaults(run=schema)
    add_serve_command(commands)
    return p


def _positive_number(text: str) -> float:
    try:
        value = float(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"invalid number: '{text}'") from None
    if not value > 0 or value == float("inf"):
        raise argparse.ArgumentTypeError(f"must be a finite number greater than 0: '{text}'")
    return value


def _one_line(error: object) -> str:
    return " ".join(str(error).split())


def main(argv: Sequence[str] | None = None) -> int:
    # Warnings (unknown template keys, unused columns, ...) are lines of their own, like errors.
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        try:
            args = parser().parse_args(argv)
            args.run(args)
            status = 0
        except (CliError, RuntimeError, ValueError, TypeError, KeyError, OSError, MemoryError) as e:
            message = e.args[0] if isinstance(e, KeyError) and e.args else e
            if isinstance(e, MemoryError):
                message = f"out of memory: {_one_line(e)}" if str(e) else "out of memory"
            error = f"tarquell: error: {_one_line(message)}"
            status = 1
    for warning in caught:
        print(f"tarquell: warning: {_one_line(warning.message)}", file=sys.stderr)
    if status:
        print(error, file=sys.stderr)
    elif caught and getattr(args, "strict", False):
        print(f"tarquell: error: --strict: the render gave {len(caught)} warning{'s' if len(caught) > 1 else ''}",
              file=sys.stderr)
        status = 1
    return status
