#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "render/CpuRenderer.h"
#include "scene/WorkBudget.h"

using namespace Tarquell;
using namespace RenderTest;

namespace {

struct ChargeCase {
  std::uint64_t limit;
  std::vector<std::uint64_t> charges;
  int failsAt;  // index of the first charge refused, -1 for none
};

TEST(WorkBudget, RefusesTheChargeThatWouldGoOverAndEveryOneAfter) {
  const ChargeCase cases[] = {
      {10, {4, 6}, -1},
      {10, {4, 7, 1}, 1},
      {0, {0, 0, 1}, 2},
      {5, {UINT64_MAX}, 0},
      {UINT64_MAX, {UINT64_MAX, 1}, 1},  // no wrap-around back under the limit
      {100, {60, 50, 1}, 1},             // nothing is let through once over
  };
  for (const ChargeCase& c : cases) {
    WorkBudget budget(c.limit);
    int failed = -1;
    for (std::size_t i = 0; i < c.charges.size(); ++i) {
      try {
        budget.charge(c.charges[i]);
        EXPECT_EQ(failed, -1) << "charge " << i << " passed after a refusal";
      } catch (const WorkBudgetExceeded& e) {
        EXPECT_EQ(std::string(e.what()), "render work budget exceeded (" + std::to_string(c.limit) + " units)");
        if (failed == -1) failed = static_cast<int>(i);
      }
    }
    EXPECT_EQ(failed, c.failsAt) << "limit " << c.limit;
  }
  WorkBudget unlimited;
  unlimited.charge(UINT64_MAX);
  unlimited.charge(UINT64_MAX);
}

TEST(WorkBudget, MeterPassesChargesOnInLumps) {
  WorkBudget budget(std::uint64_t{1} << 20);
  WorkMeter meter(&budget);
  for (int i = 0; i < 1000; ++i) meter.add(10);
  EXPECT_EQ(budget.used.load(), 0u) << "10000 units stay in the meter";
  meter.flush();
  EXPECT_EQ(budget.used.load(), 10000u);
  EXPECT_THROW(
      {
        for (int i = 0; i < 100; ++i) meter.add(std::uint64_t{1} << 16);
      },
      WorkBudgetExceeded);
}

// What a command is charged bounds what drawing it changes: random commands on a small canvas,
// each drawn alone on a background it must change wherever it draws.
TEST(RenderCommandList, ChargesAtLeastThePixelsEachCommandChanges) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coord(-30.0f, 60.0f), size(0.0f, 40.0f), wide(0.0f, 300.0f);
  const StbTextEngine engine;
  const Rgba bg{255, 255, 255, 255}, ink{200, 0, 0, 255};
  for (int round = 0; round < 300; ++round) {
    const DrawCommand command = [&]() -> DrawCommand {
      switch (round % 3) {
        case 0: {
          RectCommand r;
          r.rect = {coord(random), coord(random), size(random), size(random)};
          r.fill = ink;
          r.stroke = Rgba{0, 0, 200, 255};
          r.strokeWidth = round % 2 ? wide(random) : size(random) / 8;
          return r;
        }
        case 1: {
          PolylineCommand line;
          for (int i = 0; i < 1 + round % 4; ++i) line.points.push_back({coord(random), coord(random)});
          line.color = ink;
          line.width = round % 2 ? wide(random) : size(random) / 4;
          return line;
        }
        default: {
          MarkerBatch markers;
          markers.shape = static_cast<MarkerShape>(round % 4);
          for (int i = 0; i < 3; ++i) markers.positions.push_back({coord(random), coord(random)});
          markers.sizes = {round % 2 ? wide(random) : size(random)};
          markers.fills = {ink};
          markers.stroke = Rgba{0, 0, 200, 255};
          markers.strokeWidth = size(random) / 8;
          return markers;
        }
      }
    }();
    CommandList l;
    l.width = 40;
    l.height = 30;
    l.background = bg;
    l.commands = {command};
    for (const bool antialias : {false, true}) {
      WorkBudget budget(UINT64_MAX);
      const Canvas c = renderCommandList(l, engine, RenderOptions{antialias, &budget});
      const auto changed = static_cast<std::uint64_t>(countNot(c, bg));
      const std::uint64_t work = budget.used.load() - 40 * 30;  // less the background
      EXPECT_LE(changed, work) << "round " << round << (antialias ? " smooth" : "");
    }
  }
}

CommandList wideLines(int count) {
  CommandList l;
  l.width = 64;
  l.height = 48;
  l.background = Rgba{255, 255, 255, 255};
  for (int i = 0; i < count; ++i) {
    PolylineCommand line;
    line.points = {{0.0f, float(i % 48)}, {64.0f, float(i % 48)}};
    line.color = Rgba{0, 0, 255, 40};
    line.width = 1e9f;
    l.commands.push_back(line);
  }
  return l;
}

TEST(RenderCommandList, TheBudgetStopsARenderAndNoLimitChangesNothing) {
  const StbTextEngine engine;
  const CommandList l = wideLines(50);
  for (const bool antialias : {false, true}) {
    const Canvas plain = renderCommandList(l, engine, RenderOptions{antialias});
    WorkBudget unlimited;
    const Canvas counted = renderCommandList(l, engine, RenderOptions{antialias, &unlimited});
    EXPECT_EQ(firstDifference(plain, counted), "");
    WorkBudget roomy(std::uint64_t{1} << 40);
    EXPECT_EQ(firstDifference(plain, renderCommandList(l, engine, RenderOptions{antialias, &roomy})), "");
    EXPECT_GT(roomy.used.load(), 64u * 48u);

    WorkBudget tight(64 * 48 * 3);
    try {
      renderCommandList(l, engine, RenderOptions{antialias, &tight});
      // Smoothing draws a run of lines over the whole canvas as one fill, charged once.
      EXPECT_TRUE(antialias);
    } catch (const WorkBudgetExceeded& e) {
      EXPECT_FALSE(antialias);
      EXPECT_EQ(std::string(e.what()), "render work budget exceeded (9216 units)");
    }
  }
}

// Smoothing blends a line once where it covers a pixel whole. Wide lines in one colour over the
// whole canvas, drawn as one repeated fill, give what that many canvas-wide rectangles give.
TEST(RenderCommandList, SmoothRunsOfCanvasWideLinesBlendOncePerLine) {
  const StbTextEngine engine;
  CommandList lines = wideLines(7);
  const Rgba other{255, 0, 0, 90};
  std::get<PolylineCommand>(lines.commands[3]).color = other;  // splits the run in two
  CommandList rects = lines;
  rects.commands.clear();
  for (const DrawCommand& command : lines.commands) {
    RectCommand r;
    r.rect = {0.0f, 0.0f, 64.0f, 48.0f};
    r.fill = std::get<PolylineCommand>(command).color;
    rects.commands.push_back(r);
  }
  const Canvas smooth = renderCommandList(lines, engine, RenderOptions{true});
  EXPECT_EQ(firstDifference(smooth, renderCommandList(rects, engine)), "");
}

}  // namespace

namespace {

// A long line is charged as it is drawn: a budget of half its work stops it, one of all its
// work draws it as no budget does.
TEST(RenderCommandList, LongLinesAreChargedAsTheyAreDrawn) {
  const StbTextEngine engine;
  std::mt19937 random(3);
  std::normal_distribution<float> step(0.0f, 3.0f);
  CommandList l;
  l.width = 300;
  l.height = 200;
  l.background = Rgba{255, 255, 255, 255};
  for (const float width : {1.0f, 40.0f}) {  // drawn stamp by stamp, then counted per pixel
    PolylineCommand line;
    float y = 100.0f;
    for (int i = 0; i < 200000; ++i) line.points.push_back({float(i) * 300.0f / 200000.0f, y += step(random)});
    line.color = Rgba{0, 0, 0, 60};
    line.width = width;
    l.commands = {line};
    const Canvas plain = renderCommandList(l, engine, RenderOptions{false});
    WorkBudget all(UINT64_MAX);
    renderCommandList(l, engine, RenderOptions{false, &all});
    WorkBudget exact(all.used.load());
    EXPECT_EQ(firstDifference(plain, renderCommandList(l, engine, RenderOptions{false, &exact})), "") << width;
    WorkBudget half(all.used.load() / 2);
    EXPECT_THROW(renderCommandList(l, engine, RenderOptions{false, &half}), WorkBudgetExceeded) << width;
  }
}

}  // namespace
