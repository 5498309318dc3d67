"""One render request, from its body to the image bytes: run on a render thread, never on the
event loop (parsing a large body, converting its columns and rendering all take time)."""
from __future__ import annotations

import hashlib
import importlib
import json
import math
import re
import struct
from dataclasses import dataclass, field
from pathlib import Path
from typing import Any, Mapping

import _tarquell

from tarquell.serve.errors import ServeError, classify, one_line

JSON_TYPE = "application/json"
ARROW_TYPE = "application/vnd.apache.arrow.stream"
FORMATS = {"png": "image/png", "svg": "image/svg+xml"}
REQUEST_KEYS = ("template", "data", "format", "scale", "antialias")
# The field types the engine reads as numbers, strings and booleans.
NUMERIC_TYPES = frozenset({"number", "numeric", "int", "integer", "float", "double"})
STRING_TYPES = frozenset({"string", "text"})
_NAME = re.compile(r"[A-Za-z0-9_][A-Za-z0-9_.-]{0,127}")


@dataclass(frozen=True)
class Settings:
    """What every render of this server gets, whatever the request says."""
    font_root: str
    default_font: str | None
    max_work: int | None
    version: str
    private: tuple[str, ...]  # the server's folders, cut from messages


@dataclass
class Request:
    template_text: str
    data: dict[str, Any] = field(default_factory=dict)
    format: str = "png"
    scale: float = 1.0
    antialias: bool = False


class TemplateStore:
    """The named templates: NAME.json files of one folder, read when asked for."""

    def __init__(self, folder: Path | None, max_bytes: int) -> None:
        self.folder = folder
        self.max_bytes = max_bytes

    def names(self) -> list[str]:
        if self.folder is None:
            return []
        return sorted(p.stem for p in self.folder.glob("*.json") if _NAME.fullmatch(p.stem) and p.is_file())

    def text(self, name: str, status: int = 400) -> str:
        kind = "not_found" if status == 404 else "template"
        if self.folder is None or not _NAME.fullmatch(name) or name.endswith(".json"):
            raise ServeError(status, kind, f"no template named '{one_line(name, 80)}'")
        path = self.folder / f"{name}.json"
        try:
            with path.open("rb") as f:
                raw = f.read(self.max_bytes + 1)
        except (FileNotFoundError, IsADirectoryError, NotADirectoryError):
            raise ServeError(status, kind, f"no template named '{name}'") from None
        except OSError:
            raise ServeError(500, "internal", f"template '{name}' cannot be read") from None
        if len(raw) > self.max_bytes:
            raise ServeError(500, "internal", f"template '{name}' is larger than the JSON body limit")
        try:
            return raw.decode("utf-8")
        except UnicodeDecodeError:
            raise ServeError(500, "internal", f"template '{name}' is not UTF-8 text") from None


def _body_error(message: str) -> ServeError:
    return ServeError(400, "body", message)


def _format(value: Any) -> str:
    if value not in FORMATS:
        raise _body_error('"format" must be "png" or "svg"')
    return str(value)


def _scale(value: Any) -> float:
    if isinstance(value, bool) or not isinstance(value, (int, float)) or not math.isfinite(value):
        raise _body_error('"scale" must be a number')
    return float(value)


def _flag(value: Any) -> bool:
    if not isinstance(value, bool):
        raise _body_error('"antialias" must be true or false')
    return value


def _no_constant(name: str) -> Any:
    raise ValueError(f"{name} is not a JSON value")


def parse_json(body: bytes, templates: TemplateStore) -> Request:
    """{template: object or name, data: {"dataset.field": [...]}, format, scale, antialias}."""
    try:
        # JSON over HTTP is UTF-8 whatever its first bytes, and has no NaN or Infinity.
        document = json.loads(body.decode("utf-8"), parse_constant=_no_constant)
    except RecursionError:
        raise _body_error("request body is not valid JSON: it nests too deeply") from None
    except (ValueError, UnicodeDecodeError) as e:
        raise _body_error(f"request body is not valid JSON: {one_line(str(e), 200)}") from None
    if not isinstance(document, dict):
        raise _body_error("request body must be a JSON object")
    unknown = [k for k in document if k not in REQUEST_KEYS]
    if unknown:
        raise _body_error(f"unknown request key '{one_line(unknown[0], 80)}' (keys: {', '.join(REQUEST_KEYS)})")
    template = document.get("template")
    if isinstance(template, dict):
        try:
            text = json.dumps(template)
        except (ValueError, RecursionError):
            raise _body_error('"template" nests too deeply') from None
    elif isinstance(template, str):
        text = templates.text(template)
    else:
        raise _body_error('"template" must be a template object or the name of a stored template')
    data = document.get("data", {})
    if not isinstance(data, dict):
        raise _body_error('"data" must be an object of "dataset.field": [values]')
    for key, values in data.items():
        if not isinstance(values, list):
            raise _body_error(f"\"data\" value of '{one_line(key, 80)}' must be an array")
    return Request(text, data, _format(document.get("format", "png")), _scale(document.get("scale", 1.0)),
                   _flag(document.get("antialias", False)))


def _query_flag(value: str) -> bool:
    lowered = value.strip().lower()
    if lowered in ("true", "1", "yes"):
        return True
    if lowered in ("false", "0", "no"):
        return False
    raise _body_error('"antialias" must be true or false')


def _query_scale(value: str) -> float:
    try:
        return _scale(float(value))
    except ValueError:
        raise _body_error('"scale" must be a number') from None


def _declared_types(template_text: str) -> dict[str, dict[str, str]]:
    """dataset -> field -> declared type (trimmed, lower-cased), from the template text."""
    try:
        document = json.loads(template_text)
    except (ValueError, RecursionError):
        return {}  # the engine reports the template's own faults
    datasets = document.get("datasets") if isinstance(document, dict) else None
    declared: dict[str, dict[str, str]] = {}
    for dataset in datasets if isinstance(datasets, list) else []:
        if isinstance(dataset, dict) and isinstance(dataset.get("name"), str) and isinstance(dataset.get("schema"), dict):
            declared[dataset["name"]] = {f: t.strip().lower() for f, t in dataset["schema"].items() if isinstance(t, str)}
    return declared


def _arrow_kind(pa: Any, arrow_type: Any) -> str:
    if pa.types.is_dictionary(arrow_type):
        arrow_type = arrow_type.value_type
    if pa.types.is_integer(arrow_type) or pa.types.is_floating(arrow_type):
        return "number"
    if pa.types.is_string(arrow_type) or pa.types.is_large_string(arrow_type) or pa.types.is_string_view(arrow_type):
        return "string"
    if pa.types.is_boolean(arrow_type):
        return "boolean"
    return str(arrow_type)


def _declared_kind(declared: str) -> str:
    if declared in NUMERIC_TYPES:
        return "number"
    if declared in STRING_TYPES:
        return "string"
    return "boolean" if declared in ("bool", "boolean") else declared


def _field(buf: bytes, table: int, index: int) -> int | None:
    """Where field `index` of the flatbuffer table at `table` lies, or None when it is absent."""
    vtable = table - struct.unpack_from("<i", buf, table)[0]
    slot = 4 + 2 * index
    if slot + 2 > struct.unpack_from("<H", buf, vtable)[0]:
        return None
    offset: int = struct.unpack_from("<H", buf, vtable + slot)[0]
    return table + offset if offset else None


def _target(buf: bytes, at: int) -> int:
    offset: int = struct.unpack_from("<I", buf, at)[0]
    return at + offset


def compressed(metadata: bytes) -> bool:
    """Whether an Arrow IPC message (its flatbuffer metadata) holds a compressed body.

    A compressed buffer states its own decompressed length, which Arrow allocates before it
    looks at the data: a small body could claim gigabytes. Message: field 1 the header type,
    field 2 the header; a record batch (type 3) has its compression in field 3, a dictionary
    batch (type 2) holds a record batch in field 1.
    """
    root = _target(metadata, 0)
    kind_at, header_at = _field(metadata, root, 1), _field(metadata, root, 2)
    if kind_at is None or header_at is None:
        return False
    kind, header = metadata[kind_at], _target(metadata, header_at)
    if kind == 2:
        data_at = _field(metadata, header, 1)
        if data_at is None:
            return False
        kind, header = 3, _target(metadata, data_at)
    return kind == 3 and _field(metadata, header, 3) is not None


def parse_arrow(body: bytes, query: Mapping[str, str], templates: TemplateStore) -> Request:
    """A named template (?template=NAME) and its columns as one Arrow IPC stream. A column
    named "dataset.field" goes to that field; a plain "field" to ?dataset=NAME, or to the
    template's only dataset."""
    unknown = [k for k in query if k not in ("template", "dataset", "format", "scale", "antialias")]
    if unknown:
        raise _body_error(f"unknown query parameter '{one_line(unknown[0], 80)}'")
    if "template" not in query:
        raise _body_error("an Arrow body needs the template's name: POST /render?template=NAME")
    text = templates.text(query["template"])
    request = Request(text, {}, _format(query.get("format", "png")), _query_scale(query.get("scale", "1")),
                      _query_flag(query.get("antialias", "false")))
    try:
        pa: Any = importlib.import_module("pyarrow")
        importlib.import_module("pyarrow.ipc")
    except ImportError:
        raise ServeError(415, "body", "Arrow bodies need pyarrow on the server") from None
    try:
        buffer = pa.py_buffer(body)
        for message in pa.ipc.MessageReader.open_stream(buffer):
            if compressed(message.metadata.to_pybytes()):
                raise ServeError(400, "data", "Arrow stream: compressed bodies are not accepted; send it uncompressed")
        table = pa.ipc.open_stream(buffer).read_all()
        # Every offset and length checked against its buffer before the engine reads any.
        table.validate(full=True)
    except (pa.lib.ArrowException, ValueError, OSError, TypeError, IndexError, struct.error) as e:
        raise ServeError(400, "data", f"Arrow stream: {one_line(str(e), 200)}") from None
    declared = _declared_types(text)
    default = query.get("dataset") or (next(iter(declared)) if len(declared) == 1 else None)
    seen = set()
    for name, column in zip(table.column_names, table.columns):
        dataset, dot, field_name = name.partition(".")
        if not dot:
            if default is None:
                raise ServeError(400, "data", f"Arrow column '{one_line(name, 80)}' names no dataset: "
                                 "call it dataset.field, or give ?dataset=NAME")
            dataset, field_name = default, name
        target = f"{dataset}.{field_name}"
        if target in seen:
            raise ServeError(400, "data", f"Arrow stream has two columns for '{one_line(target, 80)}'")
        seen.add(target)
        fields = declared.get(dataset)
        if fields is None:
            raise ServeError(400, "data", f"Arrow column '{one_line(name, 80)}': the template has no dataset "
                             f"'{one_line(dataset, 80)}' (datasets: {', '.join(declared) or 'none'})")
        if field_name not in fields:
            raise ServeError(400, "data", f"Arrow column '{one_line(name, 80)}': dataset '{dataset}' has no field "
                             f"'{one_line(field_name, 80)}' (fields: {', '.join(fields) or 'none'})")
        have, want = _arrow_kind(pa, column.type), _declared_kind(fields[field_name])
        if have != want:
            raise ServeError(400, "data", f"Arrow column '{one_line(name, 80)}' holds {have} values, "
                             f"the template declares {target} as '{fields[field_name]}'")
        request.data[target] = column
    return request


def etag(settings: Settings, kind: str, body: bytes, request: Request, query: Mapping[str, str]) -> str:
    """A strong validator of the response: the same request to the same server build gives
    the same bytes."""
    h = hashlib.sha256()
    for part in (settings.version, kind, json.dumps(sorted(query.items())), request.template_text):
        h.update(part.encode("utf-8", "surrogatepass"))
        h.update(b"\0")
    h.update(body)
    return '"' + h.hexdigest()[:40] + '"'


def render(request: Request, settings: Settings) -> bytes:
    try:
        plot = _tarquell.plot_json(request.template_text)
    except (RuntimeError, ValueError, TypeError, OverflowError, IndexError, MemoryError) as e:
        raise classify(e, settings.private) from None
    plot.set_font_root(settings.font_root)
    plot.set_max_work(settings.max_work)
    if settings.default_font is not None:
        plot.set_default_font(settings.default_font)
    for target, values in request.data.items():
        try:
            plot.with_data(target, values)
        except (RuntimeError, ValueError, TypeError, OverflowError, IndexError, KeyError, MemoryError) as e:
            raise classify(e, settings.private, kind="data") from None
    try:
        if request.format == "png":
            image: bytes = plot.to_png(scale=request.scale, antialias=request.antialias)
            return image
        return plot.to_svg().encode("utf-8")
    except (RuntimeError, ValueError, TypeError, OverflowError, IndexError, MemoryError) as e:
        raise classify(e, settings.private) from None
