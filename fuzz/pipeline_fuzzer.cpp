// libFuzzer target over the whole render pipeline.
//
// Input: template JSON text up to the first 0 byte; the bytes after it are the data. Every field
// of every dataset the template declares gets a column decoded from the data bytes, so the
// fuzzer reaches binding, resolution, lowering and (for small figures) rasterisation. Every
// documented failure is a std::exception; anything else (crash, sanitizer report, hang, runaway
// memory) is a finding.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "RenderPipeline.h"
#include "bind/DatasetStore.h"
#include "render/CpuRenderer.h"
#include "spec/CompileTemplate.h"
#include "template/JsonText.h"
#include "text/StbTextEngine.h"

namespace {

using namespace Tarquell;

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Sizes that are legitimate but only cost time and memory; limits for them are enforced
// elsewhere, so the fuzzer skips such templates to spend its time on real faults.
constexpr std::uint64_t kMaxPipelinePixels = std::uint64_t{1} << 22;
constexpr std::uint64_t kMaxRenderPixels = std::uint64_t{1} << 18;
constexpr std::uint32_t kMaxBinCount = 100000;
constexpr std::uint32_t kMaxTickCount = 1000;
constexpr std::uint64_t kMaxCells = 10000;
constexpr float kMaxFontSize = 2000.0f;

// The data bytes, read in a cycle so that a few bytes still fill any column; no bytes read as 0.
class ByteSource {
 public:
  explicit ByteSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint8_t next() {
    if (bytes_.empty()) return 0;
    const std::uint8_t b = bytes_[pos_ % bytes_.size()];
    ++pos_;
    return b;
  }

  std::uint64_t nextBits(int bytes) {
    std::uint64_t bits = 0;
    for (int i = 0; i < bytes; ++i) bits = (bits << 8) | next();
    return bits;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

double decodeDouble(ByteSource& in) {
  const std::uint8_t c = in.next();
  if (c < 192) return static_cast<double>(static_cast<int>(c) - 96);
  if (c < 224) return (static_cast<int>(c) - 208) * 0.125;
  if (c < 240) return std::bit_cast<double>(in.nextBits(8));  // anything, NaN payloads included
  switch (c) {
    case 240: return std::numeric_limits<double>::quiet_NaN();
    case 241: return std::numeric_limits<double>::infinity();
    case 242: return -std::numeric_limits<double>::infinity();
    case 243: return std::numeric_limits<double>::max();
    case 244: return -std::numeric_limits<double>::max();
    case 245: return std::numeric_limits<double>::denorm_min();
    case 246: return -0.0;
    case 247: return 1e15;
    case 248: return -1e15;
    case 249: return 0.1;
    case 250: return 1e-9;
    case 251: return 123456.789;
    default: return static_cast<double>(in.next()) * 1000.0 - 128000.0;
  }
}

int decodeInt(ByteSource& in) {
  const std::uint8_t c = in.next();
  if (c < 192) return static_cast<int>(c) - 96;
  return static_cast<int>(static_cast<std::uint32_t>(in.nextBits(4)));
}

std::string decodeString(ByteSource& in, const std::vector<std::string>& vocabulary) {
  const std::uint8_t c = in.next();
  if (c < 176 && !vocabulary.empty()) return vocabulary[c % vocabulary.size()];
  std::string s(c % 8u, '\0');
  for (char& ch : s) ch = static_cast<char>(in.next());
  return s;
}

void appendAll(std::vector<std::string>& out, const std::vector<std::string>& more) {
  out.insert(out.end(), more.begin(), more.end());
}

// Category texts the template names, so decoded strings hit the mapping paths often.
std::vector<std::string> stringVocabulary(const PlotSpec& spec) {
  std::vector<std::string> words{"a", "b", "alpha", "beta", "", "true", "false", " A "};
  for (const PanelSpec& panel : spec.panels) {
    for (const LayerSpec& layer : panel.layers) {
      appendAll(words, layer.scatterMapping.color.mapping.categories);
      appendAll(words, layer.scatterMapping.size.mapping.categories);
      appendAll(words, layer.scatterMapping.label.mapping.categories);
      appendAll(words, layer.histogramMapping.color.mapping.categories);
    }
  }
  return words;
}

bool fontTooLarge(const TextStyle& style) { return !(style.fontSize <= kMaxFontSize); }

bool axisTooCostly(const AxisSpec& axis) {
  return axis.tickCount > kMaxTickCount || axis.minorTickCount > kMaxTickCount || fontTooLarge(axis.title) ||
         fontTooLarge(axis.tickLabel);
}

bool tooCostly(const PlotSpec& spec) {
  const FigureSpec& figure = spec.figure;
  if (std::uint64_t{figure.width} * figure.height > kMaxPipelinePixels) return true;
  if (std::uint64_t{spec.layout.rows} * spec.layout.cols > kMaxCells) return true;
  if (fontTooLarge(figure.title)) return true;
  for (const LegendSpec& legend : figure.legends) {
    for (const LegendElementSpec& element : legend.legendElements) {
      if (fontTooLarge(element.label)) return true;
    }
  }
  for (const PanelSpec& panel : spec.panels) {
    if (fontTooLarge(panel.title) || axisTooCostly(panel.xAxis) || axisTooCostly(panel.yAxis) ||
        axisTooCostly(panel.xSecondary) || axisTooCostly(panel.ySecondary)) {
      return true;
    }
    for (const LayerSpec& layer : panel.layers) {
      if (layer.histogramConfig.binCount > kMaxBinCount) return true;
    }
  }
  return false;
}

// Owns the column storage the DatasetStore views point into.
struct Columns {
  std::deque<std::vector<double>> doubles;
  std::deque<std::vector<int>> ints;
  std::deque<std::vector<std::string>> strings;
  std::deque<std::unique_ptr<bool[]>> booleans;
  DatasetStore store;
};

void attachColumns(const PlotSpec& spec, ByteSource& in, Columns& columns) {
  const std::vector<std::string> vocabulary = stringVocabulary(spec);
  for (const DatasetSpec& dataset : spec.datasets) {
    const std::uint8_t sizeByte = in.next();
    const std::uint8_t flags = in.next();
    std::size_t rows = sizeByte;
    if (sizeByte == 255) rows = 1000 + std::size_t{in.next()} * 16;
    const bool intColumns = (flags & 0x08) != 0;
    const bool kindMismatch = (flags & 0x30) == 0x30;
    const bool skipFirst = (flags & 0x40) != 0;

    // Sorted, so an input decodes the same way whatever the map's order.
    std::vector<std::pair<std::string, FieldType>> fields(dataset.fields.begin(), dataset.fields.end());
    std::sort(fields.begin(), fields.end());
    for (std::size_t f = 0; f < fields.size(); ++f) {
      if (skipFirst && f == 0) continue;
      const std::string key = dataset.name + "." + fields[f].first;
      // Now and then one column of a dataset is longer than the others.
      const std::size_t n = ((flags & 0x07) == 0 && f + 1 == fields.size()) ? rows + 1 : rows;
      FieldType type = fields[f].second;
      if (kindMismatch && f == 0) type = type == FieldType::string ? FieldType::number : FieldType::string;
      try {
        switch (type) {
          case FieldType::number:
            if (intColumns) {
              std::vector<int>& column = columns.ints.emplace_back(n);
              for (int& v : column) v = decodeInt(in);
              const DatasetKey k = splitDatasetField(key);
              columns.store.insert_or_assign(k, DataView::over(column.data(), column.size(), ColumnKind::number));
            } else {
              std::vector<double>& column = columns.doubles.emplace_back(n);
              for (double& v : column) v = decodeDouble(in);
              withData(columns.store, key, column.data(), column.size());
            }
            break;
          case FieldType::string: {
            std::vector<std::string>& column = columns.strings.emplace_back();
            column.reserve(n);
            for (std::size_t r = 0; r < n; ++r) column.push_back(decodeString(in, vocabulary));
            withData(columns.store, key, column.data(), column.size());
            break;
          }
          case FieldType::boolean: {
            std::unique_ptr<bool[]>& column = columns.booleans.emplace_back(std::make_unique<bool[]>(n + 1));
            for (std::size_t r = 0; r < n; ++r) column[r] = (in.next() & 1) != 0;
            const DatasetKey k = splitDatasetField(key);
            columns.store.insert_or_assign(k, DataView::over(column.get(), n, ColumnKind::boolean));
            break;
          }
        }
      } catch (const std::exception&) {
        // An empty or dot-less name cannot be attached, as from Python.
      }
    }
  }
}

StbTextEngine& sharedEngine() {
  static StbTextEngine engine{kFontPath};
  return engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto* zero = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  const std::size_t jsonSize = zero ? static_cast<std::size_t>(zero - data) : size;
  const std::span<const std::uint8_t> dataBytes =
      zero ? std::span<const std::uint8_t>(zero + 1, data + size) : std::span<const std::uint8_t>();

  TemplateDocument document;
  try {
    document = parseJson(std::string_view(reinterpret_cast<const char*>(data), jsonSize), {"fuzz", "template"});
  } catch (const std::exception&) {
    return 0;
  }
  if (!document.IsObject()) return 0;

  // Fonts the template registers stay in an engine; a fresh one per such input keeps runs
  // independent of each other and the registry from growing over a long campaign.
  std::unique_ptr<StbTextEngine> ownEngine;
  if (document.HasMember("fonts")) ownEngine = std::make_unique<StbTextEngine>(kFontPath);
  StbTextEngine& engine = ownEngine ? *ownEngine : sharedEngine();

  std::optional<PlotSpec> spec;
  try {
    spec = compileTemplateToSpec(document);
  } catch (const std::exception&) {
    try {
      runPipeline(document, DatasetStore{}, engine);
    } catch (const std::exception&) {
    }
    return 0;
  }
  if (tooCostly(*spec)) return 0;

  ByteSource in(dataBytes);
  Columns columns;
  attachColumns(*spec, in, columns);
  const bool render = std::uint64_t{spec->figure.width} * spec->figure.height <= kMaxRenderPixels;
  try {
    const CommandList commands = runPipeline(document, columns.store, engine);
    if (render) {
      const Canvas canvas = renderCommandList(commands, engine);
      (void)canvas;
    }
  } catch (const std::exception&) {
  }
  return 0;
}
