/*
 * Turns a CommandList into nested Python dicts, lists, tuples, floats, ints and strings through
 * the CPython API, one dict per drawing command, whose "type" key decides which other keys it has.
 * exportCommandList dispatches each variant alternative to the matching exportCommand overload and
 * places the resulting dicts straight into a preallocated list. Small helpers build the tuples for
 * colours, points and rectangles and the lists of them. Failed object creations raise the pending
 * Python error through owned or explicit checks, and the cyclic collector stays paused for the
 * whole export.
 */
#include "CommandExport.h"

#include <Python.h>

#include <algorithm>
#include <string>
#include <vector>

#include "spec/Enums.h"
#include "text/Utf8Decode.h"

namespace py = pybind11;

namespace Tarquell {
namespace {

// Steals a new reference; raises the pending Python error when creation failed.
py::object owned(PyObject* o) {
  if (!o) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(o);
}

py::object floatOf(float v) { return owned(PyFloat_FromDouble(static_cast<double>(v))); }

py::object colorTuple(Rgba c) {
  PyObject* t = PyTuple_New(4);
  if (!t) throw py::error_already_set();
  PyTuple_SET_ITEM(t, 0, PyLong_FromLong(c.r));  // small ints are cached and never fail
  PyTuple_SET_ITEM(t, 1, PyLong_FromLong(c.g));
  PyTuple_SET_ITEM(t, 2, PyLong_FromLong(c.b));
  PyTuple_SET_ITEM(t, 3, PyLong_FromLong(c.a));
  return owned(t);
}

py::object pairTuple(float a, float b) {
  PyObject* x = PyFloat_FromDouble(a);
  // Each object is created only if the one before it succeeded; on any failure the floats already
  // made are released here, because no tuple owns them yet.
  PyObject* y = x ? PyFloat_FromDouble(b) : nullptr;
  PyObject* t = y ? PyTuple_New(2) : nullptr;
  if (!t) {
    Py_XDECREF(x);
    Py_XDECREF(y);
    throw py::error_already_set();
  }
  // PyTuple_SET_ITEM steals x and y, so the tuple now owns them and they need no release of their
  // own.
  PyTuple_SET_ITEM(t, 0, x);
  PyTuple_SET_ITEM(t, 1, y);
  return owned(t);
}

py::object rectTuple(const RectF& r) {
  PyObject* t = PyTuple_New(4);
  if (!t) throw py::error_already_set();
  // The tuple is guarded before its items exist, so a failure in the loop frees it together with
  // the floats already set; the unset slots are still NULL, which tuple deallocation skips.
  py::object guard = owned(t);
  const float v[4] = {r.x, r.y, r.width, r.height};
  for (int i = 0; i < 4; ++i) {
    PyObject* f = PyFloat_FromDouble(v[i]);
    if (!f) throw py::error_already_set();
    PyTuple_SET_ITEM(t, i, f);
  }
  return guard;
}

// Template text can hold byte sequences that are not UTF-8 (a lone surrogate written as a JSON
// escape); they are exported as the U+FFFD that the PNG shows for them.
py::object textOf(const std::string& s) {
  if (PyObject* text = PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), nullptr)) return owned(text);
  // Only a decode error is recovered; any other failure, such as running out of memory, propagates
  // unchanged.
  if (!PyErr_ExceptionMatches(PyExc_UnicodeDecodeError)) throw py::error_already_set();
  PyErr_Clear();
  const std::string valid = withReplacementCharacters(s);
  return owned(PyUnicode_DecodeUTF8(valid.data(), static_cast<Py_ssize_t>(valid.size()), nullptr));
}

py::object pointList(const std::vector<PointF>& points) {
  py::object list = owned(PyList_New(static_cast<Py_ssize_t>(points.size())));
  for (std::size_t i = 0; i < points.size(); ++i)
    PyList_SET_ITEM(list.ptr(), static_cast<Py_ssize_t>(i), pairTuple(points[i].x, points[i].y).release().ptr());
  return list;
}

py::object colorList(const std::vector<Rgba>& colors) {
  py::object list = owned(PyList_New(static_cast<Py_ssize_t>(colors.size())));
  // Equal neighbours share one immutable tuple: per-point colours are usually runs.
  py::object last;
  Rgba lastColor{};
  for (std::size_t i = 0; i < colors.size(); ++i) {
    // The !last test covers the first element, so the default lastColor cannot match by accident.
    // For colours A, A, B only two tuples are made.
    if (!last || !(colors[i] == lastColor)) {
      last = colorTuple(colors[i]);
      lastColor = colors[i];
    }
    // Each slot needs its own reference because one tuple may fill many slots; last keeps a
    // separate one until it is replaced.
    PyList_SET_ITEM(list.ptr(), static_cast<Py_ssize_t>(i), last.inc_ref().ptr());
  }
  return list;
}

py::object floatList(const std::vector<float>& values) {
  py::object list = owned(PyList_New(static_cast<Py_ssize_t>(values.size())));
  for (std::size_t i = 0; i < values.size(); ++i) {
    PyObject* f = PyFloat_FromDouble(values[i]);
    if (!f) throw py::error_already_set();
    PyList_SET_ITEM(list.ptr(), static_cast<Py_ssize_t>(i), f);
  }
  return list;
}

// The export text of an enumeration value: its stored number indexes the table.
template <class E, std::size_t N>
const char* nameOf(E value, const char* const (&names)[N]) {
  const auto i = static_cast<std::size_t>(value);
  // A stored number outside the table falls back to its first name instead of reading past the
  // end: a cap stored as 5 exports as "butt".
  return i < N ? names[i] : names[0];
}
// Each table's order must follow the stored numbers of its enumeration, since nameOf indexes it
// directly.
constexpr const char* kCapNames[] = {"butt", "square", "round"};
constexpr const char* kJoinNames[] = {"miter", "bevel", "round"};
constexpr const char* kHAlignNames[] = {"left", "center", "right"};
constexpr const char* kVAlignNames[] = {"top", "middle", "bottom"};
constexpr const char* kShapeNames[] = {"circle", "square", "diamond", "triangle"};

py::dict exportCommand(const RectCommand& c) {
  py::dict d;
  d["type"] = "rect";
  d["rect"] = rectTuple(c.rect);
  d["fill"] = colorTuple(c.fill);
  d["stroke"] = colorTuple(c.stroke);
  d["stroke_width"] = floatOf(c.strokeWidth);
  return d;
}

py::dict exportCommand(const PolylineCommand& c) {
  py::dict d;
  d["type"] = "polyline";
  d["points"] = pointList(c.points);
  d["color"] = colorTuple(c.color);
  d["width"] = floatOf(c.width);
  d["cap"] = nameOf(c.cap, kCapNames);
  d["join"] = nameOf(c.join, kJoinNames);
  return d;
}

py::dict exportCommand(const TextElement& c) {
  py::dict d;
  d["type"] = "text";
  d["box"] = rectTuple(c.box);
  d["text"] = textOf(c.text);
  d["color"] = colorTuple(c.color);
  d["font_family"] = textOf(c.fontFamily);
  d["font_size"] = floatOf(c.fontSize);
  d["font_weight"] = py::int_(c.fontWeight);
  d["font_style"] = fontStyleName(c.fontStyle);
  d["h_align"] = nameOf(c.hAlign, kHAlignNames);
  d["v_align"] = nameOf(c.vAlign, kVAlignNames);
  d["clip_to_box"] = py::bool_(c.clipToBox);
  return d;
}

py::dict exportCommand(const MarkerBatch& c) {
  py::dict d;
  d["type"] = "markers";
  d["shape"] = nameOf(c.shape, kShapeNames);
  d["positions"] = pointList(c.positions);
  d["fills"] = colorList(c.fills);
  d["stroke"] = colorTuple(c.stroke);
  d["sizes"] = floatList(c.sizes);
  d["stroke_width"] = floatOf(c.strokeWidth);
  return d;
}

constexpr const char* kFillRuleNames[] = {"nonzero", "evenodd"};

py::dict exportCommand(const FillPathCommand& c) {
  py::dict d;
  d["type"] = "fill_path";
  py::object rings = owned(PyList_New(0));
  std::size_t begin = 0;
  // One vector is reused for every ring so that its capacity carries over between rings.
  std::vector<PointF> ring;
  for (const std::uint32_t endIndex : c.ringEnds) {
    // ringEnds are exclusive end indices into points: with seven points and ends {3, 7} the rings
    // are [0, 3) and [3, 7). An end past the points is clamped to their count, and an end below
    // the previous one yields an empty ring.
    const std::size_t end = std::min<std::size_t>(endIndex, c.points.size());
    ring.assign(c.points.begin() + static_cast<std::ptrdiff_t>(std::min(begin, end)),
                c.points.begin() + static_cast<std::ptrdiff_t>(end));
    // PyList_Append adds its own reference; the temporary list from pointList drops its own at the
    // end of the statement.
    if (PyList_Append(rings.ptr(), pointList(ring).ptr()) != 0) throw py::error_already_set();
    begin = end;
  }
  d["rings"] = rings;
  d["fill"] = colorTuple(c.fill);
  d["fill_rule"] = nameOf(c.rule, kFillRuleNames);
  return d;
}

// The cells as RGBA bytes, row by row from the top left: four bytes a cell, as NumPy reads them
// with frombuffer(..., uint8).reshape(height, width, 4).
py::dict exportCommand(const ImageCommand& c) {
  py::dict d;
  d["type"] = "image";
  d["rect"] = rectTuple(c.rect);
  d["width"] = py::int_(c.columns);
  d["height"] = py::int_(c.rows);
  // The byte count below assumes four bytes per Rgba with no padding: six cells give 24 bytes,
  // which PyBytes_FromStringAndSize copies.
  static_assert(sizeof(Rgba) == 4);
  d["pixels"] = owned(PyBytes_FromStringAndSize(reinterpret_cast<const char*>(c.cells.data()),
                                                static_cast<Py_ssize_t>(c.cells.size() * sizeof(Rgba))));
  return d;
}

py::dict exportCommand(const PushClipRect& c) {
  py::dict d;
  d["type"] = "push_clip_rect";
  d["rect"] = rectTuple(c.rect);
  return d;
}

py::dict exportCommand(const PopClipRect&) {
  py::dict d;
  d["type"] = "pop_clip_rect";
  return d;
}

}  // namespace

// The export creates millions of tuples that cannot form cycles; the cyclic collector would only
// rescan the growing lists again and again. It is switched back on however the export ends.
struct CollectorPause {
  // PyGC_Disable returns whether the collector was on, so a collector the caller had already
  // switched off stays off after the export.
  int wasEnabled = PyGC_Disable();
  ~CollectorPause() {
    if (wasEnabled) PyGC_Enable();
  }
};

py::dict exportCommandList(const CommandList& list) {
  // The pause lasts until the function returns, covering the result dict as well as the command
  // list.
  const CollectorPause pause;
  py::object commands = owned(PyList_New(static_cast<Py_ssize_t>(list.commands.size())));
  for (std::size_t i = 0; i < list.commands.size(); ++i) {
    // std::visit calls the exportCommand overload for whichever alternative the command holds, so
    // every alternative of the variant needs an overload above.
    py::dict d = std::visit([](const auto& c) { return exportCommand(c); }, list.commands[i]);
    // release() moves the dict's reference into the slot; if a later command throws, the list is
    // freed with its remaining slots NULL.
    PyList_SET_ITEM(commands.ptr(), static_cast<Py_ssize_t>(i), d.release().ptr());
  }
  py::dict result;
  result["width"] = py::int_(list.width);
  result["height"] = py::int_(list.height);
  result["background"] = colorTuple(list.background);
  result["commands"] = commands;
  return result;
}

}  // namespace Tarquell
