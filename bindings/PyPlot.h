#pragma once
// The object behind the Python class Plot: one template, its attached columns and its text engine.
#include <pybind11/pybind11.h>

#include <cstring>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <new>
#include <mutex>
#include <optional>
#include <string>

#include "HeldColumn.h"
#include "bind/DatasetStore.h"
#include "template/JsonText.h"
#include "text/StbTextEngine.h"

namespace Tarquell {

struct PyPlot {
  TemplateDocument document;            // root always an object; never normalised in place
  DatasetStore datasets;                // views into the storage below
  ITextEngine* textEngine = nullptr;    // ownEngine once a default font is set
  std::unique_ptr<StbTextEngine> ownEngine;  // absent until set_default_font; heap-held so moves keep textEngine valid
  // Storage behind the views, one entry per attached key. Views are rebuilt from it at every
  // render, so releasing a replaced column's storage leaves nothing dangling.
  HeldColumns columns;
  std::string defaultFontPath;  // the file set_default_font registered, kept for pickling and copies
  // This Plot's own engine options (EngineOptions.h); absent ones take the module's default.
  std::optional<std::filesystem::path> fontRoot;
  std::optional<std::uint64_t> maxWork;
  // Without a default font of its own, the process-wide fallback font's engine, made at the
  // first render that needs it and made again when the fallback changes. Never pickled or copied.
  std::unique_ptr<StbTextEngine> fallbackEngine;
  std::string fallbackEnginePath;
  // Taken by every call (PlotLock); heap-held so a Plot stays movable.
  std::unique_ptr<std::recursive_mutex> callMutex = std::make_unique<std::recursive_mutex>();

  // Zeroed storage: an instance made with Plot.__new__ and never initialised is still allocated
  // through here, and its null callMutex lets PlotLock refuse it instead of reading garbage.
  static void* operator new(std::size_t size) {
    void* storage = ::operator new(size);
    std::memset(storage, 0, size);
    return storage;
  }
  static void operator delete(void* storage) { ::operator delete(storage); }

  PyPlot() = default;
  PyPlot(PyPlot&&) = default;
  PyPlot& operator=(PyPlot&&) = default;
  PyPlot(const PyPlot&) = delete;
  PyPlot& operator=(const PyPlot&) = delete;
};

}  // namespace Tarquell
