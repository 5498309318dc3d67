// Times the CPU renderer on a 1200 x 800 scatter of 10^6 and 10^7 circle markers of size 6
// (random positions, opaque and translucent fills) and the PNG encoding of the result.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "render/CpuRenderer.h"
#include "render/PngOutput.h"

using namespace Tarquell;

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// `fill` for every marker, or with `palette` one of five colours per marker as a colour
// mapping gives them (drawn marker by marker, since their order then matters).
CommandList scatter(std::size_t count, Rgba fill, bool palette) {
  CommandList list;
  list.width = 1200;
  list.height = 800;
  list.background = Rgba{255, 255, 255, 255};
  MarkerBatch batch;
  batch.shape = MarkerShape::circle;
  batch.fills = {fill};
  std::mt19937 pick(7);
  if (palette) {
    const Rgba colors[5] = {fill, {220, 50, 47, fill.a}, {38, 139, 210, fill.a}, {133, 153, 0, fill.a},
                            {108, 113, 196, fill.a}};
    batch.fills.clear();
    for (std::size_t i = 0; i < count; ++i) batch.fills.push_back(colors[pick() % 5]);
  }
  batch.sizes = {6.0f};
  batch.stroke = Rgba{0, 0, 0, 255};
  batch.positions.reserve(count);
  std::mt19937 gen(42);
  std::uniform_real_distribution<float> x(0.0f, 1200.0f), y(0.0f, 800.0f);
  for (std::size_t i = 0; i < count; ++i) batch.positions.push_back(PointF{x(gen), y(gen)});
  list.commands.emplace_back(std::move(batch));
  return list;
}

}  // namespace

int main() {
  const StbTextEngine engine;
  const std::filesystem::path out = std::filesystem::temp_directory_path() / "tarquell_bench_render.png";
  const struct {
    const char* name;
    Rgba fill;
    bool palette;
  } fills[] = {{"opaque", Rgba{51, 102, 204, 255}, false},
               {"translucent", Rgba{51, 102, 204, 128}, false},
               {"opaque, per-marker fills", Rgba{51, 102, 204, 255}, true},
               {"translucent, per-marker fills", Rgba{51, 102, 204, 128}, true}};
  for (std::size_t count : {std::size_t{1000000}, std::size_t{10000000}}) {
    for (const auto& f : fills) {
      const CommandList list = scatter(count, f.fill, f.palette);
      auto start = std::chrono::steady_clock::now();
      const Canvas canvas = renderCommandList(list, engine);
      const double render = secondsSince(start);
      start = std::chrono::steady_clock::now();
      writePng(out, canvas);
      const double png = secondsSince(start);
      std::printf("%9zu markers, %-30s  renderCommandList %7.3f s  writePng %7.3f s  total %7.3f s\n", count, f.name,
                  render, png, render + png);
    }
  }
  std::filesystem::remove(out);
  return 0;
}
