/*
 * Checks how typed column views are read into doubles, booleans and strings, how a numeric
 * column's extremes are found, how text parses to a finite number, and how column values map to
 * bin category indices. Views come from the numberColumn and stringColumn helpers or from
 * DataView::over with an explicit column kind. Every failure is checked by its full runtime-error
 * message, which ends with the path argument, and several tests fix which error wins when more
 * than one applies.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "LayerTestSupport.h"
#include "resolve/FieldAccess.h"
#include "scene/WorkerThreads.h"

using namespace Tarquell;
using layers_test::expectRuntimeError;
using layers_test::numberColumn;
using layers_test::stringColumn;

namespace {

// Reads four small values of one element type and expects the same doubles and the range 0..100.
// The type's name in each message shows which instantiation failed.
template <class T>
void expectReadsAsDoubles() {
  const std::vector<T> data = {T(0), T(1), T(100), T(7)};
  const DataView view = numberColumn(data);
  EXPECT_EQ(readNumericField(view, "p"), (std::vector<double>{0, 1, 100, 7})) << typeid(T).name();
  const auto range = numericFieldRange(view, "p");
  ASSERT_TRUE(range.has_value()) << typeid(T).name();
  EXPECT_EQ(*range, std::make_pair(0.0, 100.0)) << typeid(T).name();
}

// The fold expression runs the check once per listed type, left to right.
template <class... Ts>
void expectAllReadAsDoubles() {
  (expectReadsAsDoubles<Ts>(), ...);
}

}  // namespace

TEST(ReadNumericField, EveryNumericElementType) {
  expectAllReadAsDoubles<float, double, long double, char, signed char, unsigned char, std::int8_t, std::uint8_t,
                         std::int16_t, std::uint16_t, std::int32_t, std::uint32_t, std::int64_t, std::uint64_t,
                         long, unsigned long, long long, unsigned long long>();

  // The 64-bit extremes convert to the nearest double, so the maximum reads as 2^63 =
  // 9223372036854775808.
  const std::vector<std::int64_t> big = {std::numeric_limits<std::int64_t>::min(), -3,
                                         std::numeric_limits<std::int64_t>::max()};
  EXPECT_EQ(readNumericField(numberColumn(big), "p"),
            (std::vector<double>{-9223372036854775808.0, -3.0, 9223372036854775808.0}));
  EXPECT_EQ(readNumericField(numberColumn(std::vector<double>{}), "p"), std::vector<double>{});
  EXPECT_FALSE(numericFieldRange(numberColumn(std::vector<double>{}), "p").has_value());
}

// Each view must fail with its own message naming the path given: NaN and infinities are refused,
// including a long double that is finite but overflows when narrowed. A string column, a
// number-kind view over pointer elements, and a null data pointer each have their own message.
TEST(ReadNumericField, Errors) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<float> withNan = {1.0f, std::numeric_limits<float>::quiet_NaN()};
  const std::vector<double> withInf = {1.0, -std::numeric_limits<double>::infinity()};
  const std::vector<long double> tooBig = {1e400L};  // finite as long double, infinite as double
  const std::vector<std::string> strings = {"1"};
  const std::vector<bool*> pointers = {nullptr};
  const std::vector<double> doubles = {nan};
  // The kind says number but the elements are pointers, which is what reaches the unsupported-type
  // message.
  DataView numberOfWrongType = DataView::over(pointers.data(), 1, ColumnKind::number);
  DataView nullBuffer = numberColumn(doubles);
  // The count and kind stay valid, so only the null pointer can trigger this error.
  nullBuffer.data = nullptr;

  const struct {
    DataView view;
    const char* message;
  } cases[] = {
      {numberColumn(withNan), "resolvePlotIR: non-finite numeric value at 'm.x.field'"},
      {numberColumn(withInf), "resolvePlotIR: non-finite numeric value at 'm.x.field'"},
      {numberColumn(tooBig), "resolvePlotIR: non-finite numeric value at 'm.x.field'"},
      {stringColumn(strings), "resolvePlotIR: expected numeric field at 'm.x.field'"},
      {numberOfWrongType, "resolvePlotIR: unsupported numeric field type at 'm.x.field'"},
      {nullBuffer, "resolvePlotIR: null numeric data buffer at 'm.x.field'"},
  };
  for (const auto& c : cases) expectRuntimeError([&] { readNumericField(c.view, "m.x.field"); }, c.message);

  // Integer columns never hold non-finite values, whatever their magnitude.
  const std::vector<std::uint64_t> ints = {std::numeric_limits<std::uint64_t>::max()};
  // The uint64 maximum rounds to 2^64 = 18446744073709551616.
  EXPECT_EQ(readNumericField(numberColumn(ints), "p"), std::vector<double>{18446744073709551616.0});
}

TEST(NumericFieldRange, ValuesAndErrors) {
  const std::vector<std::int16_t> shorts = {4, -7, 12, 0};
  // The range is the smallest and largest value read, here -7 and 12.
  EXPECT_EQ(*numericFieldRange(numberColumn(shorts), "l"), std::make_pair(-7.0, 12.0));

  const std::vector<std::string> noStrings;
  const std::vector<double> withNan = {1.0, std::numeric_limits<double>::quiet_NaN()};
  const bool flags[] = {true};
  DataView nullBuffer = numberColumn(withNan);
  nullBuffer.data = nullptr;
  // numericFieldRange words its kind and element-type errors differently from readNumericField
  // ("expected numeric data", "unsupported numeric element type").
  const struct {
    DataView view;
    const char* message;
  } cases[] = {
      // The kind comes first: even an empty string column is refused.
      {stringColumn(noStrings), "resolvePlotIR: expected numeric data for 'panels[0].layers[1].data', got "
                                "non-numeric type"},
      {nullBuffer, "resolvePlotIR: null numeric data buffer at 'panels[0].layers[1].data'"},
      {DataView::over(flags, 1, ColumnKind::number),
       "resolvePlotIR: unsupported numeric element type at 'panels[0].layers[1].data'"},
      {numberColumn(withNan), "resolvePlotIR: non-finite numeric value at 'panels[0].layers[1].data'"},
  };
  for (const auto& c : cases) {
    expectRuntimeError([&] { numericFieldRange(c.view, "panels[0].layers[1].data"); }, c.message);
  }
}

// Large columns of doubles are read in chunks on threads (forced here for short ones): the
// extremes, with ties of -0.0 and 0.0 kept as one pass in row order keeps them, and the
// non-finite error wherever the value lies, must be those of one thread.
TEST(NumericFieldRange, ChunkedOnThreadsAsOnePass) {
  const double inf = std::numeric_limits<double>::infinity();
  // -0.0 == 0.0 compares equal, so the sign bits are compared separately to tell which zero each
  // end kept.
  const auto bits = [](const std::pair<double, double>& r) {
    return std::make_pair(std::signbit(r.first), std::signbit(r.second));
  };
  // Alternating zeros starting with each sign, repeated extremes, a single row, and 203 rows from
  // sin.
  std::vector<std::vector<double>> columns = {
      {0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0},
      {-0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0},
      {5.0, 3.0, -2.0, 8.0, -2.0, 8.0, 1e300, -1e300, 0.5},
      {7.0},
      {1.0, 2.0, 3.0}};
  for (std::size_t i = 0; i < 200; ++i) columns[4].push_back(std::sin(static_cast<double>(i)) * 100.0);
  for (const auto& column : columns) {
    const auto serial = numericFieldRange(numberColumn(column), "l");
    // The policy applies only while this object lives: the serial result is taken before it, and
    // the chunked one under it.
    const ScopedParallelPolicy parallel({3, 0});
    const auto chunked = numericFieldRange(numberColumn(column), "l");
    ASSERT_TRUE(serial && chunked);
    EXPECT_EQ(*chunked, *serial);
    EXPECT_EQ(bits(*chunked), bits(*serial));
  }
  // The policy stays on for the rest of the test.
  const ScopedParallelPolicy parallel({3, 0});
  // A non-finite value at the first, a middle and the last of 40 rows (NaN at 5, -inf elsewhere)
  // must give the same error wherever its chunk falls.
  for (const std::size_t at : {std::size_t{0}, std::size_t{5}, std::size_t{39}}) {
    std::vector<double> column(40, 1.0);
    column[at] = at == 5 ? std::numeric_limits<double>::quiet_NaN() : -inf;
    expectRuntimeError([&] { numericFieldRange(numberColumn(column), "l"); },
                       "resolvePlotIR: non-finite numeric value at 'l'");
  }
}

TEST(ReadBooleanField, BytesAndErrors) {
  // Any nonzero byte reads as true, so 2 and 255 count like 1.
  const unsigned char bytes[] = {0, 1, 2, 255};
  DataView view = DataView::over(reinterpret_cast<const bool*>(bytes), 4, ColumnKind::boolean);
  EXPECT_EQ(readBooleanField(view, "p"), (std::vector<bool>{false, true, true, true}));

  const std::vector<double> numbers = {1.0};
  const std::uint8_t asBytes[] = {1};
  expectRuntimeError([&] { readBooleanField(numberColumn(numbers), "b"); },
                     "resolvePlotIR: expected boolean field at 'b'");
  // The same bytes typed as uint8_t are refused: a boolean column must hold bool elements.
  expectRuntimeError([&] { readBooleanField(DataView::over(asBytes, 1, ColumnKind::boolean), "b"); },
                     "resolvePlotIR: unsupported boolean field type at 'b'");
}

TEST(ReadStringField, EveryStringElementType) {
  // Owned strings keep embedded NUL bytes, so "x\0y" compares as three characters. string_view,
  // const char* and char* elements are also accepted.
  const std::vector<std::string> owned = {"a", "", std::string("x\0y", 3)};
  const std::vector<std::string_view> views = {"a", "", "bc"};
  const char* constPointers[] = {"a", "", "bc"};
  char buffer[] = "zz";
  char* pointers[] = {buffer};
  EXPECT_EQ(readStringField(stringColumn(owned), "s"), owned);
  EXPECT_EQ(readStringField(DataView::over(views.data(), 3, ColumnKind::string), "s"),
            (std::vector<std::string>{"a", "", "bc"}));
  EXPECT_EQ(readStringField(DataView::over(constPointers, 3, ColumnKind::string), "s"),
            (std::vector<std::string>{"a", "", "bc"}));
  EXPECT_EQ(readStringField(DataView::over(pointers, 1, ColumnKind::string), "s"), (std::vector<std::string>{"zz"}));

  const char* withNull[] = {"a", nullptr};
  const int ints[] = {1};
  expectRuntimeError([&] { readStringField(DataView::over(withNull, 2, ColumnKind::string), "s"); },
                     "resolvePlotIR: null C-string encountered at 's'");
  expectRuntimeError([&] { readStringField(DataView::over(ints, 1, ColumnKind::string), "s"); },
                     "resolvePlotIR: unsupported string field type at 's'");
}

// Surrounding whitespace is ignored, and hex with or without a binary exponent is accepted.
// Underflow is kept (-1e-400 gives -0.0, 1e-320 stays subnormal). Infinity and NaN spellings,
// overflow, trailing text, inner spaces, commas and doubled signs give no value.
TEST(ParseFiniteNumber, AcceptedAndRefusedTexts) {
  const struct {
    const char* text;
    std::optional<double> expected;
  } cases[] = {
      {"12", 12.0},       {" \t12\n", 12.0},  {"1E-3", 1e-3},      {"0x10", 16.0},     {"0X1.8p1", 3.0},
      {"-0x.8", -0.5},    {"+5", 5.0},        {".5", 0.5},         {"5.", 5.0},        {"-1e-400", -0.0},
      {"1e-320", 1e-320}, {"", std::nullopt}, {"  ", std::nullopt}, {"12abc", std::nullopt},
      {"1 2", std::nullopt}, {"inf", std::nullopt}, {"-Infinity", std::nullopt}, {"nan", std::nullopt},
      {"1e400", std::nullopt}, {"0x", std::nullopt}, {"0x-1", std::nullopt}, {"+-1", std::nullopt},
      {"1e", std::nullopt},  {"1,5", std::nullopt}, {"- 1", std::nullopt}, {"0x1P-2", 0.25},
      {"0x1p", std::nullopt}, {"0x6p+-4", std::nullopt}, {"1e+-4", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseFiniteNumber(c.text), c.expected) << c.text;
}

// A category is a single number or a range "a-b". Spaces around the dash and reversed ends are
// allowed (20-10 holds 15), as are negative ends ("-5-5", "5--3"), an exponent's minus ("1e-3-2")
// and hex. A single number matches within a relative 1e-9, so " 3 " takes 3.0000000001 but not
// 3.00001.
TEST(MatchBinCategories, NumericCategoryForms) {
  // Each category alone against a value inside it and one outside it.
  const struct {
    const char* category;
    double inside;
    double outside;
  } cases[] = {
      {"5", 5.0, 5.1},          {"10-20", 10.0, 20.5},  {"10 - 20", 20.0, 9.5}, {"20-10", 15.0, 21.0},
      {"-5-5", -5.0, -5.5},     {"5--3", -3.0, 5.5},    {"1e-3-2", 0.001, 0.0}, {"0x10-0x20", 32.0, 33.0},
      {" 3 ", 3.0000000001, 3.00001},
  };
  for (const auto& c : cases) {
    const std::vector<double> rows = {c.inside};
    EXPECT_EQ(matchBinCategories(numberColumn(rows), {c.category}, "m"), std::vector<std::uint32_t>{0})
        << c.category;
    const std::vector<double> out = {c.outside};
    expectRuntimeError([&] { matchBinCategories(numberColumn(out), {c.category}, "m"); },
                       "resolvePlotIR: value at row 0 does not match any numeric bin category at 'm'");
  }
}

TEST(MatchBinCategories, NumericToleranceAndOrder) {
  const std::vector<double> rows = {3.0, 3.0000000001, 2.9999999999, 1e-9, -1e-9, 5.0, 7.0};
  // The first matching category wins: values within tolerance of 3 take "3", ±1e-9 take "0", and 5
  // and 7 fall to "1-10".
  EXPECT_EQ(matchBinCategories(numberColumn(rows), {"3", "0", "1-10"}, "m"),
            (std::vector<std::uint32_t>{0, 0, 0, 1, 1, 2, 2}));
  const std::vector<double> five = {5.0};
  // The range is listed first, so 5 maps to 0 even though "5" matches exactly. For the ints, the
  // repeated "2" maps to its first index, 1.
  EXPECT_EQ(matchBinCategories(numberColumn(five), {"1-10", "5"}, "m"), std::vector<std::uint32_t>{0});
  const std::vector<int> ints = {2, 1, 2};
  EXPECT_EQ(matchBinCategories(numberColumn(ints), {"1", "2", "2"}, "m"), (std::vector<std::uint32_t>{1, 0, 1}));

  // Near zero the tolerance is an absolute 1e-9, so 1.1e-9 misses "0" and the error names row 1.
  const std::vector<double> tooFar = {0.0, 1.1e-9};
  expectRuntimeError([&] { matchBinCategories(numberColumn(tooFar), {"0"}, "m"); },
                     "resolvePlotIR: value at row 1 does not match any numeric bin category at 'm'");
}

TEST(MatchBinCategories, ManyNumericCategories) {
  std::vector<std::string> categories;
  for (int k = 0; k < 70; ++k) categories.push_back(std::to_string(k));
  // 85 matches none of the 70 singles and falls to the range at index 70; 100.5 lies outside it.
  categories.push_back("0-100");
  const std::vector<double> rows = {69.0, 3.0000000001, 0.0, 85.0};
  EXPECT_EQ(matchBinCategories(numberColumn(rows), categories, "m"), (std::vector<std::uint32_t>{69, 3, 0, 70}));
  const std::vector<double> outside = {1.0, 100.5};
  expectRuntimeError([&] { matchBinCategories(numberColumn(outside), categories, "m"); },
                     "resolvePlotIR: value at row 1 does not match any numeric bin category at 'm'");
}

// Hundreds of categories (singles close to each other and to range ends, overlapping ranges,
// repeats) against values on and around every bound: the same first match as testing every
// category in order.
TEST(MatchBinCategories, ManyCategoriesMatchAsAScanInOrderWould) {
  // Mirrors a category as an inclusive interval; a single number has low equal to high.
  struct Category {
    bool isRange;
    double low, high;
  };
  std::vector<Category> cats;
  std::vector<std::string> texts;
  char buffer[80];
  const auto single = [&](double v) {
    cats.push_back({false, v, v});
    // %.17g writes enough digits for the text to parse back to exactly v.
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    texts.emplace_back(buffer);
  };
  const auto range = [&](int a, int b) {
    // The text keeps the given order while the interval is stored sorted, since reversed ranges
    // are accepted.
    cats.push_back({true, double(std::min(a, b)), double(std::max(a, b))});
    texts.push_back(std::to_string(a) + "-" + std::to_string(b));
  };
  std::uint64_t seed = 12345;
  // A 64-bit linear congruential generator with a fixed seed keeping its high bits, so the same
  // 400 categories come every run.
  const auto next = [&] { return (seed = seed * 6364136223846793005ull + 1442695040888963407ull) >> 33; };
  for (int i = 0; i < 400; ++i) {
    // One in six is a range up to 30 wide. The rest are singles: integers, integers nudged inside
    // their tolerance, or values near base·1e7 nudged by up to 4e-9 relative. Bases in -100..99
    // make repeats likely.
    const int kind = static_cast<int>(next() % 6);
    const int base = static_cast<int>(next() % 200) - 100;
    if (kind == 0) range(base, base + static_cast<int>(next() % 30));
    else if (kind == 1) single(base * (1.0 + 2.5e-9));  // inside base's tolerance margin
    else if (kind == 2) single(base * 1e7 * (1.0 + 1e-9 * double(next() % 5)));
    else single(base);
  }
  std::vector<double> values;
  for (const Category& c : cats) {
    // Each bound is probed at offsets scaled by max(|low|, 1), straddling the 1e-9 tolerance, and
    // at the neighbouring doubles.
    for (const double f : {0.0, 0.5e-9, 0.99e-9, 1.01e-9, 2e-9, 3.9e-9, 5e-9}) {
      const double m = std::max(std::fabs(c.low), 1.0);
      values.push_back(c.low - f * m);
      values.push_back(c.high + f * m);
    }
    values.push_back(std::nextafter(c.low, -1e300));
    values.push_back(std::nextafter(c.high, 1e300));
  }
  // The plain scan in order: ranges are inclusive without tolerance, and a single matches within
  // 1e-9 of the largest of |category|, |v| and 1. Single 0 against 1.01e-9 gives a bound of 1e-9,
  // so no match.
  const auto reference = [&](double v) -> std::optional<std::uint32_t> {
    for (std::size_t k = 0; k < cats.size(); ++k) {
      const Category& c = cats[k];
      const bool hit = c.isRange ? (c.low <= v && v <= c.high)
                                 : std::fabs(v - c.low) <= 1e-9 * std::max({std::fabs(c.low), std::fabs(v), 1.0});
      if (hit) return static_cast<std::uint32_t>(k);
    }
    return std::nullopt;
  };
  std::vector<double> matched;
  std::vector<std::uint32_t> expected;
  std::size_t unmatched = 0;
  for (const double v : values) {
    if (const auto k = reference(v)) {
      matched.push_back(v);
      expected.push_back(*k);
    } else if (unmatched++ < 50) {
      const std::vector<double> one = {v};
      expectRuntimeError([&] { matchBinCategories(numberColumn(one), texts, "m"); },
                         "resolvePlotIR: value at row 0 does not match any numeric bin category at 'm'");
    }
  }
  // Makes sure the probes reached the no-match path at all.
  ASSERT_GT(unmatched, 0u);
  EXPECT_EQ(matchBinCategories(numberColumn(matched), texts, "m"), expected);
}

TEST(MatchBinCategories, ManyStringCategoriesFirstOneWins) {
  std::vector<std::string> categories;
  // Keys repeat after 60000, so "c123" sits at 123 and 60123, and the first index must win.
  for (int k = 0; k < 100000; ++k) categories.push_back(std::string("c").append(std::to_string(k % 60000)));
  const std::vector<std::string> rows = {"c59999", "c0", "c123"};
  EXPECT_EQ(matchBinCategories(stringColumn(rows), categories, "m"), (std::vector<std::uint32_t>{59999, 0, 123}));
}

TEST(MatchBinCategories, NumericErrorsInOrder) {
  const std::string path = "panels[0].layers[2].mapping.color.colorMapping-scatter";
  const std::vector<double> ok = {1.0};
  const std::vector<double> empty;
  const std::vector<double> withNan = {1.0, std::numeric_limits<double>::quiet_NaN()};
  const std::vector<double> unmatched = {99.0, std::numeric_limits<double>::quiet_NaN()};

  // Empty categories are reported first, before even the NaN in the column.
  expectRuntimeError([&] { matchBinCategories(numberColumn(withNan), {}, path); },
                     "resolvePlotIR: bin mapping categories cannot be empty at '" + path + "'");
  // Each bad text is the second category, so its path ends in categories[1].
  for (const char* bad : {"abc", "-", "1-", "1-2-", "inf"}) {
    expectRuntimeError([&] { matchBinCategories(numberColumn(ok), {"1", bad}, path); },
                       "resolvePlotIR: invalid numeric bin category '" + std::string(bad) + "' at '" + path +
                           ".categories[1]'");
  }
  // Categories are parsed even for an empty column.
  expectRuntimeError([&] { matchBinCategories(numberColumn(empty), {" x "}, path); },
                     "resolvePlotIR: invalid numeric bin category ' x ' at '" + path + ".categories[0]'");
  EXPECT_TRUE(matchBinCategories(numberColumn(empty), {"1"}, path).empty());
  // The column is read before the categories are parsed or matched.
  expectRuntimeError([&] { matchBinCategories(numberColumn(withNan), {"abc"}, path); },
                     "resolvePlotIR: non-finite numeric value at '" + path + "'");
  // The whole column is read first, so the NaN in row 1 is reported instead of the unmatched 99 in
  // row 0.
  expectRuntimeError([&] { matchBinCategories(numberColumn(unmatched), {"1"}, path); },
                     "resolvePlotIR: non-finite numeric value at '" + path + "'");

  DataView unset = numberColumn(ok);
  // The data stays valid; only the unset kind selects this message.
  unset.kind = ColumnKind::unset;
  expectRuntimeError([&] { matchBinCategories(unset, {"1"}, path); },
                     "resolvePlotIR: unsupported data category for bin mapping at '" + path + "'");
}

TEST(MatchBinCategories, StringCategories) {
  // Matching is exact: case and spaces count, so " a" takes index 3 and "1.0" misses "1". The
  // repeated "b" maps to its first index, 1.
  const std::vector<std::string> rows = {"b", "a", "1", " a", "b"};
  EXPECT_EQ(matchBinCategories(stringColumn(rows), {"a", "b", "1", " a", "b"}, "m"),
            (std::vector<std::uint32_t>{1, 0, 2, 3, 1}));
  const char* pointers[] = {"a", "b"};
  EXPECT_EQ(matchBinCategories(DataView::over(pointers, 2, ColumnKind::string), {"b", "a"}, "m"),
            (std::vector<std::uint32_t>{1, 0}));

  const std::vector<std::string> upper = {"a", "A"};
  expectRuntimeError([&] { matchBinCategories(stringColumn(upper), {"a"}, "m"); },
                     "resolvePlotIR: value 'A' at row 1 does not match any string bin category at 'm'");
  const std::vector<std::string> decimal = {"1.0"};
  expectRuntimeError([&] { matchBinCategories(stringColumn(decimal), {"1"}, "m"); },
                     "resolvePlotIR: value '1.0' at row 0 does not match any string bin category at 'm'");
  // A null string anywhere in the column is reported before an unmatched row.
  const char* withNull[] = {"zzz", nullptr};
  expectRuntimeError([&] { matchBinCategories(DataView::over(withNull, 2, ColumnKind::string), {"a"}, "m"); },
                     "resolvePlotIR: null C-string encountered at 'm'");
}

TEST(MatchBinCategories, BooleanCategories) {
  const bool rows[] = {true, false, true};
  const DataView view = DataView::over(rows, 3, ColumnKind::boolean);
  // Boolean categories are true/false in any case with surrounding whitespace, or 1/0. When two
  // categories mean the same value, the first wins.
  EXPECT_EQ(matchBinCategories(view, {" True ", "0"}, "m"), (std::vector<std::uint32_t>{0, 1, 0}));
  EXPECT_EQ(matchBinCategories(view, {"FALSE", "1", "true"}, "m"), (std::vector<std::uint32_t>{1, 0, 1}));
  EXPECT_EQ(matchBinCategories(view, {"\tTRUE\n", "false"}, "m"), (std::vector<std::uint32_t>{0, 1, 0}));

  expectRuntimeError([&] { matchBinCategories(view, {"true", "yes"}, "m"); },
                     "resolvePlotIR: invalid boolean bin category 'yes' at 'm.categories[1]'");
  expectRuntimeError([&] { matchBinCategories(view, {"on"}, "m"); },
                     "resolvePlotIR: invalid boolean bin category 'on' at 'm.categories[0]'");
  // No category stands for false, so row 1 fails.
  expectRuntimeError([&] { matchBinCategories(view, {"1"}, "m"); },
                     "resolvePlotIR: boolean value at row 1 does not match any boolean bin category at 'm'");
  const std::uint8_t bytes[] = {1};
  // The element type is checked before the categories, so "yes" never gets reported.
  expectRuntimeError([&] { matchBinCategories(DataView::over(bytes, 1, ColumnKind::boolean), {"yes"}, "m"); },
                     "resolvePlotIR: unsupported boolean field type at 'm'");
}
