#pragma once
// Serialises the calls on one Plot across threads.
#include <pybind11/pybind11.h>

#include <mutex>

#include "PyPlot.h"

namespace Tarquell {

// Held for the whole of a call on the Plot. The lock is recursive, so Python code that a call
// runs (an __array__, a file's write) may use the same Plot again on its own thread.
class PlotLock {
 public:
  explicit PlotLock(PyPlot& plot) : mutex_(initialisedMutex(plot)) {
    if (!mutex_.try_lock()) {
      // The holder may be waiting for the GIL to build its result: wait without it.
      pybind11::gil_scoped_release release;
      mutex_.lock();
    }
  }
  ~PlotLock() { mutex_.unlock(); }
  PlotLock(const PlotLock&) = delete;
  PlotLock& operator=(const PlotLock&) = delete;

 private:
  static std::recursive_mutex& initialisedMutex(PyPlot& plot) {
    if (!plot.callMutex) {
      throw pybind11::type_error("Plot object is not initialised; make Plots with plot() or plot_json()");
    }
    return *plot.callMutex;
  }
  std::recursive_mutex& mutex_;
};

}  // namespace Tarquell
