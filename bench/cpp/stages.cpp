// Times each stage of the pipeline on the scatter of `make bench` (1200x800, marker size 6,
// normal x and y): compiling the template, binding, resolving, lowering, rasterising and the
// PNG encoding (row filters and deflate). Medians in milliseconds of wall time.
// With --line, a line layer of width 1 over a random walk (the lines of `make bench`) instead;
// --antialias renders smoothed.
//   bench_stages [--runs=N] [--line] [--antialias] [points ...]   (default 10^4 and 10^7)
#include <rapidjson/document.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bind/BoundIR.h"
#include "bind/DatasetStore.h"
#include "render/CpuRenderer.h"
#include "render/PngOutput.h"
#include "resolve/ResolvePlot.h"
#include "scene/LowerPlotIR.h"
#include "spec/CompileTemplate.h"
#include "text/StbTextEngine.h"

using namespace Tarquell;

namespace {

// StbTextEngine loads this font path, so the benchmark needs the font installed there.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// A one-layer scatter over dataset "d", whose columns x and y are attached later through the
// store.
constexpr const char* kTemplate = R"({"figure": {"width": 1200, "height": 800},
  "datasets": [{"name": "d", "schema": {"x": "number", "y": "number"}}],
  "panels": [{"layers": [{"type": "scatter", "dataset": "d",
    "mapping": {"x": {"field": "x"}, "y": {"field": "y"}},
    "style": {"markerSize": 6, "strokeWidth": 0}}]}]})";
constexpr const char* kLineTemplate = R"({"figure": {"width": 1200, "height": 800},
  "datasets": [{"name": "d", "schema": {"x": "number", "y": "number"}}],
  "panels": [{"layers": [{"type": "line", "dataset": "d",
    "mapping": {"x": {"field": "x"}, "y": {"field": "y"}},
    "style": {"strokeWidth": 1}}]}]})";

using Clock = std::chrono::steady_clock;

double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes the element at size/2 after sorting, so for an even count it picks the upper of the two
// middle values.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::size_t> counts;
  int fixedRuns = 0;
  bool line = false, antialias = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // "--runs=N" sets the run count for every size, overriding the defaults chosen per size below.
    if (arg.rfind("--runs=", 0) == 0) fixedRuns = std::atoi(arg.c_str() + 7);
    else if (arg == "--line") line = true;
    else if (arg == "--antialias") antialias = true;
    else counts.push_back(static_cast<std::size_t>(std::atof(argv[i])));
  }
  // With no counts given, a small size and a large one are measured.
  if (counts.empty()) counts = {10000, 10000000};
  rapidjson::Document document;
  document.Parse(line ? kLineTemplate : kTemplate);
  StbTextEngine engine{std::filesystem::path(kFont)};
  // Each size builds its own data and store, and the template document is shared by all of them.
  for (const std::size_t n : counts) {
    // Reseeding for each size makes the data for a given count the same on every invocation.
    std::mt19937_64 random(1);
    std::normal_distribution<double> normal;
    std::vector<double> x(n), y(n);
    double walk = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      // In line mode x is the row index and y is a cumulative random walk, with one draw per row;
      // the scatter draws x and y independently.
      x[i] = line ? static_cast<double>(i) : normal(random);
      y[i] = line ? (walk += normal(random)) : normal(random);
    }
    DatasetStore store;
    withData(store, "d.x", x.data(), n);
    withData(store, "d.y", y.data(), n);
    // Larger inputs get fewer runs: 41 below 10^6 points, 11 from 10^6, and 7 from 10^7.
    const int runs = fixedRuns > 0 ? fixedRuns : n >= 10000000 ? 7 : n >= 1000000 ? 11 : 41;
    std::vector<double> compile, bind, resolve, lower, render, encode, total;
    std::size_t bytes = 0;
    for (int r = 0; r < runs; ++r) {
      const auto t0 = Clock::now();
      auto t = t0;
      // Compiling happens in every run, so each run's total covers the whole pipeline from the
      // template on.
      const PlotSpec spec = compileTemplateToSpec(document);
      compile.push_back(millisSince(t));
      t = Clock::now();
      const BoundIR bound = buildBoundIR(spec, store);
      bind.push_back(millisSince(t));
      t = Clock::now();
      PlotIR plot = resolvePlotIR(spec, bound, &engine);
      resolve.push_back(millisSince(t));
      t = Clock::now();
      // The resolved plot is moved into lowering and is not used after this.
      const CommandList list = lowerPlotIR(std::move(plot));
      lower.push_back(millisSince(t));
      t = Clock::now();
      Canvas canvas = renderCommandList(list, engine, RenderOptions{antialias});
      render.push_back(millisSince(t));
      t = Clock::now();
      // The canvas is moved into the encoder; only the byte count of the last run is kept for
      // printing.
      bytes = encodePng(std::move(canvas)).size();
      encode.push_back(millisSince(t));
      // The total is measured from t0, so it also includes the timing overhead between stages.
      total.push_back(millisSince(t0));
    }
    std::printf("%9zu points: compile %.2f  bind %.2f  resolve %.2f  lower %.2f  render %.2f  encodePng %.2f  "
                "total %.2f ms (%zu bytes)\n",
                n, median(compile), median(bind), median(resolve), median(lower), median(render), median(encode),
                median(total), bytes);
  }
  return 0;
}
