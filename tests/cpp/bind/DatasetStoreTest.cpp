/*
 * Checks the dataset store's naming helpers and withData. It covers the column kind names and
 * splitting "dataset.field" at the first dot. It covers refusal of empty names, of null spans with
 * a nonzero count, and of names missing a part on either side of the dot. It also checks storage
 * of typed views, where a later call for the same key replaces the earlier one. Each refusal runs
 * on a fresh store that must stay empty, so a refused call may leave no partial entry behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "ExpectThrow.h"
#include "bind/DatasetStore.h"

namespace Tarquell {
namespace {

TEST(ColumnKind, Names) {
  EXPECT_STREQ(columnKindName(ColumnKind::number), "number");
  EXPECT_STREQ(columnKindName(ColumnKind::string), "string");
  EXPECT_STREQ(columnKindName(ColumnKind::boolean), "boolean");
  EXPECT_STREQ(columnKindName(ColumnKind::unset), "unknown");
  // An enumerator value outside the enum (9) falls back to "unknown", the same name as unset.
  EXPECT_STREQ(columnKindName(static_cast<ColumnKind>(9)), "unknown");
}

TEST(SplitDatasetField, AtTheFirstDot) {
  const struct {
    const char* text;
    const char* dataset;
    const char* field;
  } cases[] = {{"d.x", "d", "x"}, {"d.x.y", "d", "x.y"}, {"points.x.", "points", "x."}, {"a..b", "a", ".b"}};
  for (const auto& c : cases) {
    const DatasetKey key = splitDatasetField(c.text);
    EXPECT_EQ(key.dataset, c.dataset) << c.text;
    EXPECT_EQ(key.field, c.field) << c.text;
  }
}

TEST(WithData, RefusesBadNamesAndSpans) {
  const double values[] = {1.0};
  // The rows fix the order of checks. An empty name wins even with a null pointer and a count of
  // 3, and a null span is reported before the missing dot in "plain".
  const struct {
    std::string datasetField;
    const double* data;
    std::size_t count;
    const char* message;
  } cases[] = {
      {"", values, 1, "withData: datasetField cannot be empty"},
      {"", nullptr, 3, "withData: datasetField cannot be empty"},
      {"plain", nullptr, 3, "withData: invalid span"},
      {"plain", values, 1, "withData: expected format 'dataset.field'"},
      {".x", values, 1, "withData: expected format 'dataset.field'"},
      {"d.", values, 1, "withData: expected format 'dataset.field'"},
  };
  for (const auto& c : cases) {
    DatasetStore store;
    expectThrow<std::invalid_argument>([&] { withData(store, c.datasetField, c.data, c.count); }, c.message);
    EXPECT_TRUE(store.empty());
  }
}

TEST(WithData, StoresTypedViewsAndTheLastCallWins) {
  DatasetStore store;
  const double first[] = {1.0, 2.0};
  const std::string second[] = {"a", "b", "c"};
  withData(store, "d.x", first, 2);
  const DataView& v1 = store.at({"d", "x"});
  EXPECT_EQ(v1.kind, ColumnKind::number);
  EXPECT_EQ(v1.elementSize, sizeof(double));
  // The view holds the caller's pointer rather than a copy, so `first` must outlive the store
  // entry.
  EXPECT_EQ(v1.elementsAs<double>().data(), first);

  withData(store, "d.x", second, 3);
  // Binding "d.x" again replaces the entry, kind included, instead of adding a second one.
  ASSERT_EQ(store.size(), 1u);
  const DataView& v2 = store.at({"d", "x"});
  EXPECT_EQ(v2.kind, ColumnKind::string);
  EXPECT_EQ(v2.count, 3u);
  EXPECT_EQ(v2.elementsAs<std::string>()[2], "c");
  // Reading a string column as doubles throws rather than reinterpreting the bytes.
  expectThrow<std::runtime_error>([&] { v2.elementsAs<double>(); }, "DataView type mismatch");

  // A null pointer with a count of zero is accepted, unlike the null pointer with count 3 refused
  // above.
  withData(store, "d.empty", static_cast<const double*>(nullptr), 0);
  EXPECT_EQ(store.at({"d", "empty"}).count, 0u);
}

}  // namespace
}  // namespace Tarquell
