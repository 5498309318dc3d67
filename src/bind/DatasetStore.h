#pragma once
// The attached columns of a Plot, keyed by (dataset name, field name).
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "bind/DataView.h"

namespace Tarquell {

struct DatasetKey {
  std::string dataset;
  std::string field;
  bool operator==(const DatasetKey&) const = default;
};

struct DatasetKeyHash {
  std::size_t operator()(const DatasetKey& k) const noexcept {
    std::size_t h = std::hash<std::string>{}(k.dataset);
    return h ^ (std::hash<std::string>{}(k.field) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
  }
};

using DatasetStore = std::unordered_map<DatasetKey, DataView, DatasetKeyHash>;

// Splits "dataset.field" at its first dot; throws std::invalid_argument with the withData messages.
DatasetKey splitDatasetField(std::string_view datasetField);

// Stores a view over `elements` under the key named by `datasetField` (last call wins).
// Element types: double (kind number) and std::string (kind string).
void withData(DatasetStore& store, std::string_view datasetField, const double* data, std::size_t count);
void withData(DatasetStore& store, std::string_view datasetField, const std::string* data, std::size_t count);

}  // namespace Tarquell
