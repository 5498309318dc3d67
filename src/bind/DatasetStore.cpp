/*
 * Validates and stores column views. Each withData overload tags its element type with a
 * ColumnKind and hands off to storeView. storeView checks the name and the span, splits the key,
 * and overwrites any earlier view under that key. Only the pointer and count are kept, so the
 * caller's buffer must outlive every use of the store.
 */
#include "bind/DatasetStore.h"

#include <stdexcept>

namespace Tarquell {
namespace {

template <class T>
void storeView(DatasetStore& store, std::string_view datasetField, const T* data, std::size_t count,
               ColumnKind kind) {
  if (datasetField.empty()) throw std::invalid_argument("withData: datasetField cannot be empty");
  // A null pointer is accepted only with a zero count, meaning an empty column.
  if (data == nullptr && count != 0) throw std::invalid_argument("withData: invalid span");
  store.insert_or_assign(splitDatasetField(datasetField), DataView::over(data, count, kind));
}

}  // namespace

DatasetKey splitDatasetField(std::string_view datasetField) {
  if (datasetField.empty()) throw std::invalid_argument("withData: datasetField cannot be empty");
  const std::size_t dot = datasetField.find('.');
  // For example, "dx" has no dot, ".x" has an empty dataset name and "d." has an empty field name,
  // so each is rejected.
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == datasetField.size()) {
    throw std::invalid_argument("withData: expected format 'dataset.field'");
  }
  // The field name keeps any further dots: "d.a.b" is field "a.b" of dataset "d".
  return {std::string(datasetField.substr(0, dot)), std::string(datasetField.substr(dot + 1))};
}

void withData(DatasetStore& store, std::string_view datasetField, const double* data, std::size_t count) {
  storeView(store, datasetField, data, count, ColumnKind::number);
}

void withData(DatasetStore& store, std::string_view datasetField, const std::string* data, std::size_t count) {
  storeView(store, datasetField, data, count, ColumnKind::string);
}

}  // namespace Tarquell
