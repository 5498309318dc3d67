/*
 * Installs a pybind11 exception translator that acts only on standard exceptions whose what() is
 * not valid UTF-8. Python and pybind11 exceptions, and messages that decode, are rethrown and
 * reach the next translator. The rest become the Python type pythonTypeFor picks, with each
 * invalid byte shown as U+FFFD.
 */
#include "ErrorTranslation.h"

#include <pybind11/pybind11.h>

#include <cstring>
#include <exception>
#include <stdexcept>
#include <string_view>

namespace py = pybind11;

namespace Tarquell {
namespace {

// Strict UTF-8 as Python decodes it: no overlong forms, no surrogates, nothing past U+10FFFF.
bool isValidUtf8(std::string_view text) {
  // Walks one sequence at a time: the lead byte fixes how many continuation bytes follow and the
  // allowed range of the first one. E0 needs A0–BF next, which excludes overlong forms, and ED
  // needs 80–9F, which excludes surrogates. C0, C1 and F5 upward are never accepted as leads.
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    std::size_t extra = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    // The last byte of the sequence, at i + extra, must exist: a three-byte lead at i=3 of a
    // 5-byte text would need s[5], so it is rejected before reading past the end.
    if (i + extra >= n) return false;  // truncated sequence
    if (s[i + 1] < lo || s[i + 1] > hi) return false;
    for (std::size_t k = 2; k <= extra; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

// The standard table's exception type for a standard exception.
PyObject* pythonTypeFor(const std::exception& e) {
  // Each check is separate, and anything unmatched, including other runtime_error or logic_error
  // types, becomes RuntimeError.
  if (dynamic_cast<const std::bad_alloc*>(&e)) return PyExc_MemoryError;
  if (dynamic_cast<const std::domain_error*>(&e)) return PyExc_ValueError;
  if (dynamic_cast<const std::invalid_argument*>(&e)) return PyExc_ValueError;
  if (dynamic_cast<const std::length_error*>(&e)) return PyExc_ValueError;
  if (dynamic_cast<const std::out_of_range*>(&e)) return PyExc_IndexError;
  if (dynamic_cast<const std::range_error*>(&e)) return PyExc_ValueError;
  if (dynamic_cast<const std::overflow_error*>(&e)) return PyExc_OverflowError;
  return PyExc_RuntimeError;
}

}  // namespace

void registerUndecodableMessageTranslation() {
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      std::rethrow_exception(p);
    } catch (const py::error_already_set&) {
      throw;
    } catch (const py::builtin_exception&) {
      throw;
    } catch (const std::exception& e) {
      const char* what = e.what();
      const std::size_t length = std::strlen(what);
      if (isValidUtf8({what, length})) throw;
      PyObject* message = PyUnicode_DecodeUTF8(what, static_cast<Py_ssize_t>(length), "replace");
      if (message == nullptr) return;  // the decoder's own error is set
      // Returning normally after setting the error tells pybind11 the exception is handled. The
      // local reference is dropped because PyErr_SetObject keeps its own.
      PyErr_SetObject(pythonTypeFor(e), message);
      Py_DECREF(message);
    }
  });
}

}  // namespace Tarquell
