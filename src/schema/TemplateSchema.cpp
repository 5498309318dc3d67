/*
 * Builds a JSON Schema for plot templates by asking the template compiler what it accepts instead
 * of restating its rules. For every key of each default document (the master, legend, legend
 * element and panel documents, and one merged layer document per layer type), it builds a small
 * template that sets only that key to probe values. The probes compileTemplateToSpec accepts
 * decide the key's JSON type, integer range or vocabulary, and the SchemaTables lookups add
 * later-stage vocabularies, colour patterns, number bounds and descriptions. Objects become closed
 * schemas carrying the default documents' values as defaults, and arrays of element objects refer
 * to entries in $defs. addConfigSchema then derives config and theme from the finished schemas, so
 * it has to run after $defs is complete.
 */
#include "schema/TemplateSchema.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "schema/SchemaTables.h"
#include "spec/CompileTemplate.h"
#include "spec/Enums.h"
#include "spec/TemplateEnumParsers.h"
#include "template/DefaultDocuments.h"
#include "template/LayerTypes.h"

namespace Tarquell {

namespace {

using rapidjson::Value;
using Allocator = rapidjson::Document::AllocatorType;

// Where the objects of one default document sit in a template. The JSON type, integer range and
// vocabulary of every key are found by compiling small templates that set only that key: what
// the compiler accepts is what the schema accepts.
struct Context {
  std::string_view prefix;  // template text before the object
  std::string_view suffix;  // and after it
  // Inserted right after the probed object's opening brace and followed by a comma when non-empty,
  // so it must be bare members without braces.
  std::string_view base;    // members the object always holds (a layer's type)
};

constexpr Context kRootContext{"", "", ""};
// Each of these contexts makes the probed object the single element of its array; legend elements
// sit inside one legend.
constexpr Context kLegendContext{R"({"figure":{"legends":[)", "]}}", ""};
constexpr Context kLegendElementContext{R"({"figure":{"legends":[{"legendElements":[)", "]}]}}", ""};
constexpr Context kPanelContext{R"({"panels":[)", "]}", ""};

// The compiler's verdict on a template whose object at `keys` holds `probe`; the message of a
// refusal goes to `message`.
bool compiles(const Context& ctx, const std::vector<std::string_view>& keys, std::string_view probe,
              std::string* message = nullptr) {
  // Example: kPanelContext, keys {"xAxis","label"} and probe 7 give
  // {"panels":[{"xAxis":{"label":7}}]}: one brace opens per key but the last, and keys.size()-1 of
  // them close after the probe.
  std::string text(ctx.prefix);
  text += '{';
  text += ctx.base;
  if (!ctx.base.empty()) text += ',';
  for (std::size_t i = 0; i < keys.size(); ++i) {
    text.append("\"").append(keys[i]).append("\":");
    if (i + 1 < keys.size()) text += '{';
  }
  text += probe;
  text.append(keys.size() > 0 ? keys.size() - 1 : 0, '}');
  text += '}';
  text += ctx.suffix;
  rapidjson::Document doc;
  doc.Parse(text.data(), text.size());
  // A parse error means the probe text itself is malformed, not that the compiler refused it, so
  // it throws instead of returning false.
  if (doc.HasParseError()) throw std::logic_error("templateSchema: probe does not parse: " + text);
  // Any std::exception from the compiler counts as a refusal, and its what() text becomes the
  // message.
  try {
    compileTemplateToSpec(doc);
    return true;
  } catch (const std::exception& e) {
    if (message) *message = e.what();
    return false;
  }
}

// An empty view may hold no pointer at all, which the JSON library refuses.
Value text(std::string_view s, Allocator& a) {
  if (s.empty()) return Value(rapidjson::kStringType);
  // RapidJSON copies the bytes through the allocator here, so the Value does not point into the
  // view.
  return Value(s.data(), static_cast<rapidjson::SizeType>(s.size()), a);
}

void add(Value& object, std::string_view key, Value value, Allocator& a) {
  object.AddMember(text(key, a), value, a);
}

Value typeName(std::string_view name, Allocator& a) { return text(name, a); }

// A regular expression (ECMA-262 and Python alike) for the texts a parser folds to a spelling.
std::string spellingPattern(const EnumVocabulary& v) {
  // Both stay empty for lowerCase, so there only the case of letters varies.
  std::string gap;   // what may stand between letters
  std::string edge;  // what may stand at both ends
  // With separators, any run of spaces, underscores and hyphens may stand between characters and
  // at both ends. Example: spelling "a1" gives ^[ _-]*(?:[aA][ _-]*1)[ _-]*$.
  if (v.folding == TextFolding::separators) gap = edge = "[ _-]*";
  // trimLower allows white space only at the ends, never between letters.
  if (v.folding == TextFolding::trimLower) edge = "[ \\t\\n\\x0B\\f\\r]*";
  std::string alternatives;
  for (std::size_t i = 0; i < v.spellings.size(); ++i) {
    if (i > 0) alternatives += '|';
    const std::string_view s = v.spellings[i];
    for (std::size_t k = 0; k < s.size(); ++k) {
      if (k > 0) alternatives += gap;
      const char c = s[k];
      if (std::isalpha(static_cast<unsigned char>(c))) {
        alternatives.append("[").append(1, c).append(1, static_cast<char>(std::toupper(c))).append("]");
      } else if (std::isdigit(static_cast<unsigned char>(c))) {
        alternatives += c;
      } else {
        // Characters other than letters and digits are escaped with a backslash.
        alternatives.append("\\").append(1, c);
      }
    }
  }
  // The trailing "?" makes the whole alternation optional, so when emptyMeansDefault holds, the
  // empty text (or only edge characters) also matches.
  return "^" + edge + "(?:" + alternatives + ")" + (v.emptyMeansDefault ? "?" : "") + edge + "$";
}

// The value for x-matching. exact breaks out of the switch to the final return, which also covers
// any value the switch does not name.
std::string_view matchingNote(const EnumVocabulary& v) {
  switch (v.folding) {
    case TextFolding::lowerCase: return "case-insensitive";
    case TextFolding::separators: return "case-insensitive; spaces, hyphens and underscores are ignored";
    case TextFolding::trimLower: return "case-insensitive; white space at both ends is ignored";
    case TextFolding::exact: break;
  }
  return "exact";
}

// Editors complete from the enum of canonical spellings; validation follows the parser's folding.
void addVocabulary(Value& schema, const EnumVocabulary& v, Allocator& a) {
  Value spellings(rapidjson::kArrayType);
  for (std::string_view s : v.spellings) spellings.PushBack(text(s, a), a);
  if (v.emptyMeansDefault) spellings.PushBack(text("", a), a);
  add(schema, "type", typeName("string", a), a);
  if (v.folding == TextFolding::exact) {
    add(schema, "enum", std::move(spellings), a);
    return;
  }
  Value listed(rapidjson::kObjectType);
  add(listed, "enum", std::move(spellings), a);
  Value folded(rapidjson::kObjectType);
  add(folded, "pattern", text(spellingPattern(v), a), a);
  Value anyOf(rapidjson::kArrayType);
  anyOf.PushBack(listed, a).PushBack(folded, a);
  add(schema, "anyOf", std::move(anyOf), a);
  add(schema, "x-matching", text(matchingNote(v), a), a);
}

// Six or eight hex digits of either case after "#".
constexpr std::string_view kColorPattern = "^#(?:[0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$";

// Finds the vocabulary whose name appears in a refusal of the form "unsupported <name> '". The
// enumVocabularies list is searched before compilerEnumVocabularies, and the first match wins.
const EnumVocabulary* compilerVocabularyIn(std::string_view message) {
  for (auto list : {enumVocabularies(), compilerEnumVocabularies()}) {
    for (const EnumVocabulary& v : list) {
      if (message.find("unsupported " + std::string(v.name) + " '") != std::string_view::npos) return &v;
    }
  }
  return nullptr;
}

// The integer range the compiler accepts: the last of ascending candidates before the first refused.
void addIntegerRange(Value& schema, const Context& ctx, const std::vector<std::string_view>& keys,
                     const NumberBounds& bounds, Allocator& a) {
  static constexpr std::string_view kUpper[] = {"65535",      "65536",      "2147483647",
                                                "2147483648", "4294967295", "4294967296"};
  static constexpr std::string_view kLower[] = {"-1", "-2147483648", "-2147483649"};
  std::int64_t low = 0;
  for (std::string_view candidate : kLower) {
    if (!compiles(ctx, keys, candidate)) break;
    low = std::stoll(std::string(candidate));
  }
  std::int64_t high = 0;
  for (std::string_view candidate : kUpper) {
    if (!compiles(ctx, keys, candidate)) break;
    high = std::stoll(std::string(candidate));
  }
  if (bounds.maximum && *bounds.maximum < static_cast<double>(high)) high = static_cast<std::int64_t>(*bounds.maximum);
  if (bounds.minimum && *bounds.minimum > static_cast<double>(low)) low = static_cast<std::int64_t>(*bounds.minimum);
  add(schema, "minimum", Value(static_cast<std::int64_t>(low)), a);
  add(schema, "maximum", Value(static_cast<std::int64_t>(high)), a);
}

Value stringSchema(SchemaKey key, Allocator& a) {
  Value s(rapidjson::kObjectType);
  // A vocabulary takes precedence, so a key with one never gets the colour pattern.
  if (const EnumVocabulary* v = styleVocabulary(key)) {
    addVocabulary(s, *v, a);
  } else {
    add(s, "type", typeName("string", a), a);
    if (isColorKey(key)) add(s, "pattern", text(kColorPattern, a), a);
  }
  return s;
}

// The schema of one value that is not an object of the format.
Value leafSchema(const Context& ctx, const std::vector<std::string_view>& keys, SchemaKey key, const Value& fallback,
                 Allocator& a) {
  // Six probes. The branches below are tried in order: array, number-or-text, text, boolean, real,
  // integer, a vocabulary named in the text probe's refusal, and finally a constant.
  std::string refusal;
  const bool takesString = compiles(ctx, keys, "\"~probe~\"", &refusal);
  const bool takesBool = compiles(ctx, keys, "true");
  const bool takesReal = compiles(ctx, keys, "1.5");
  const bool takesInteger = compiles(ctx, keys, "7");
  const bool takesNull = compiles(ctx, keys, "null");
  const bool takesArray = compiles(ctx, keys, "[]");
  Value s(rapidjson::kObjectType);
  // Accepting text, boolean, real and array alike marks a key the compiler ignores, which means
  // the default document holds a key the compiler does not read.
  if (takesString && takesBool && takesReal && takesArray) {
    throw std::logic_error("templateSchema: the compiler does not read '" + std::string(key.name) + "'");
  }
  if (takesArray) {
    // Items follow stringSchema when a text element compiles, and become number-or-text when a
    // real element compiles as well.
    const bool stringItems = compiles(ctx, keys, "[\"a\"]");
    Value items = stringItems ? stringSchema(key, a) : Value(rapidjson::kObjectType);
    if (stringItems && compiles(ctx, keys, "[1.5]")) {
      // Numbers or texts (tick values of time axes).
      Value types(rapidjson::kArrayType);
      types.PushBack(typeName("number", a), a).PushBack(typeName("string", a), a);
      items = Value(rapidjson::kObjectType);
      add(items, "type", std::move(types), a);
    }
    // Arrays that refuse a text element get number items without a further probe.
    if (!items.HasMember("type")) add(items, "type", typeName("number", a), a);
    add(s, "type", typeName("array", a), a);
    add(s, "items", std::move(items), a);
  } else if (takesString && takesReal) {
    // A number or a text (the ends of time axes).
    Value types(rapidjson::kArrayType);
    types.PushBack(typeName("number", a), a).PushBack(typeName("string", a), a);
    // Null is allowed only here and in the real branch below.
    if (takesNull) types.PushBack(typeName("null", a), a);
    add(s, "type", std::move(types), a);
  } else if (takesString) {
    s = stringSchema(key, a);
  } else if (takesBool) {
    add(s, "type", typeName("boolean", a), a);
  } else if (takesReal) {
    if (takesNull) {
      Value types(rapidjson::kArrayType);
      types.PushBack(typeName("number", a), a).PushBack(typeName("null", a), a);
      add(s, "type", std::move(types), a);
    } else {
      add(s, "type", typeName("number", a), a);
    }
    // Real-valued keys are not range-probed: their bounds come from the table alone, and
    // exclusiveMinimum switches the keyword used for the minimum.
    const NumberBounds bounds = numberBounds(key);
    if (bounds.minimum) add(s, bounds.exclusiveMinimum ? "exclusiveMinimum" : "minimum", Value(*bounds.minimum), a);
    if (bounds.maximum) add(s, "maximum", Value(*bounds.maximum), a);
  } else if (takesInteger) {
    add(s, "type", typeName("integer", a), a);
    addIntegerRange(s, ctx, keys, numberBounds(key), a);
  } else if (const EnumVocabulary* v = compilerVocabularyIn(refusal)) {
    addVocabulary(s, *v, a);
  } else {
    // A string the compiler takes in one spelling only (the format version).
    add(s, "const", Value(fallback, a), a);
  }
  return s;
}

// The description member is added even when the table gives an empty text.
void describe(Value& schema, SchemaKey key, Allocator& a) {
  add(schema, "description", text(keyDescription(key), a), a);
}

// additionalProperties false is what makes unknown keys fail validation, as the root description
// states.
Value closedObject(Value properties, Allocator& a) {
  Value s(rapidjson::kObjectType);
  add(s, "type", typeName("object", a), a);
  add(s, "properties", std::move(properties), a);
  add(s, "additionalProperties", Value(false), a);
  return s;
}

Value arrayOf(Value items, Allocator& a) {
  Value s(rapidjson::kObjectType);
  add(s, "type", typeName("array", a), a);
  add(s, "items", std::move(items), a);
  return s;
}

// The names must match the $defs entries built in templateSchemaJson: legend, legendElement, panel
// and <name>Layer.
Value ref(std::string_view def, Allocator& a) {
  Value s(rapidjson::kObjectType);
  add(s, "$ref", text("#/$defs/" + std::string(def), a), a);
  return s;
}

// Built directly, not probed. All four members are required and weight runs from 0 to 65535. The
// style text takes the vocabulary of key fontStyle but the description of key style.
Value fontsSchema(Allocator& a) {
  Value props(rapidjson::kObjectType);
  for (std::string_view k : {"family", "path"}) {
    Value s(rapidjson::kObjectType);
    add(s, "type", typeName("string", a), a);
    describe(s, {"fonts", k}, a);
    add(props, k, std::move(s), a);
  }
  Value style = stringSchema({"fonts", "fontStyle"}, a);
  describe(style, {"fonts", "style"}, a);
  add(props, "style", std::move(style), a);
  Value weight(rapidjson::kObjectType);
  add(weight, "type", typeName("integer", a), a);
  add(weight, "minimum", Value(0), a);
  add(weight, "maximum", Value(65535), a);
  describe(weight, {"fonts", "weight"}, a);
  add(props, "weight", std::move(weight), a);
  Value item = closedObject(std::move(props), a);
  Value required(rapidjson::kArrayType);
  for (std::string_view k : {"family", "style", "path", "weight"}) required.PushBack(text(k, a), a);
  add(item, "required", std::move(required), a);
  return arrayOf(std::move(item), a);
}

// Not probed. The field type's vocabulary is looked up by name, and if no vocabulary has that
// name, fieldType stays an empty schema that accepts any value.
Value datasetsSchema(Allocator& a) {
  Value name(rapidjson::kObjectType);
  add(name, "type", typeName("string", a), a);
  add(name, "minLength", Value(1), a);
  describe(name, {"datasets", "name"}, a);
  Value fieldType(rapidjson::kObjectType);
  for (const EnumVocabulary& v : compilerEnumVocabularies()) {
    if (v.name == "dataset field type") addVocabulary(fieldType, v, a);
  }
  Value fieldName(rapidjson::kObjectType);
  add(fieldName, "minLength", Value(1), a);
  Value schema(rapidjson::kObjectType);
  add(schema, "type", typeName("object", a), a);
  // Every field name must be non-empty, and every field value must be a field type.
  add(schema, "propertyNames", std::move(fieldName), a);
  add(schema, "additionalProperties", std::move(fieldType), a);
  describe(schema, {"datasets", "schema"}, a);
  Value policies(rapidjson::kArrayType);
  policies.PushBack(text("error", a), a).PushBack(text("skip", a), a);
  Value missing(rapidjson::kObjectType);
  add(missing, "enum", std::move(policies), a);
  add(missing, "default", text("error", a), a);
  describe(missing, {"datasets", "missing"}, a);
  Value props(rapidjson::kObjectType);
  add(props, "name", std::move(name), a);
  add(props, "schema", std::move(schema), a);
  add(props, "missing", std::move(missing), a);
  Value item = closedObject(std::move(props), a);
  Value required(rapidjson::kArrayType);
  required.PushBack(text("name", a), a).PushBack(text("schema", a), a);
  add(item, "required", std::move(required), a);
  return arrayOf(std::move(item), a);
}

// oneOf needs exactly one match. Each layer schema fixes type by const, and only rows of scatter
// kind leave it optional, so a layer without type can match only those rows.
Value layersSchema(Allocator& a) {
  Value oneOf(rapidjson::kArrayType);
  for (const LayerTypeRow& row : kLayerTypes) oneOf.PushBack(ref(std::string(row.name) + "Layer", a), a);
  Value item(rapidjson::kObjectType);
  add(item, "oneOf", std::move(oneOf), a);
  return arrayOf(std::move(item), a);
}

// Arrays whose elements are completed against another default document.
Value elementArraySchema(std::string_view key, Allocator& a) {
  if (key == "legends") return arrayOf(ref("legend", a), a);
  if (key == "legendElements") return arrayOf(ref("legendElement", a), a);
  if (key == "panels") return arrayOf(ref("panel", a), a);
  if (key == "layers") return layersSchema(a);
  if (key == "fonts") return fontsSchema(a);
  if (key == "datasets") return datasetsSchema(a);
  return Value(rapidjson::kNullType);
}

// Declared ahead because textBlockKeys calls it before its definition.
rapidjson::Document parseDefaults(DefaultDocumentId id);

// Text blocks differ in which keys their defaults list, but the compiler reads the same keys in
// every one: the union over all default documents, in the order first met.
void collectTextKeys(const Value& object, std::vector<std::string>& keys) {
  const bool textBlock = object.HasMember("fontFamily");
  for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
    // Copied into a std::string because each parsed document is a temporary destroyed after its
    // call.
    const std::string name(it->name.GetString(), it->name.GetStringLength());
    if (textBlock && std::find(keys.begin(), keys.end(), name) == keys.end()) keys.push_back(name);
    if (it->value.IsObject()) collectTextKeys(it->value, keys);
  }
}

const std::vector<std::string>& textBlockKeys() {
  // Computed once on first use by parsing every default document in defaultDocumentParseOrder.
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> found;
    for (DefaultDocumentId id : defaultDocumentParseOrder()) collectTextKeys(parseDefaults(id), found);
    return found;
  }();
  return keys;
}

// The closed object schema of `defaults`, an object of a default document at `keys` in `ctx`.
Value objectSchema(const Value& defaults, const Context& ctx, std::vector<std::string_view>& keys,
                   std::string_view selfName, Allocator& a) {
  Value properties(rapidjson::kObjectType);
  for (auto it = defaults.MemberBegin(); it != defaults.MemberEnd(); ++it) {
    const std::string_view name(it->name.GetString(), it->name.GetStringLength());
    const SchemaKey key{selfName, name};
    // A layer's type is filled in by layerSchema: it chooses the schema rather than being read.
    Value s = selfName == "layers" && name == "type" ? Value(rapidjson::kObjectType) : elementArraySchema(name, a);
    if (s.IsNull()) {
      keys.push_back(name);
      s = it->value.IsObject() ? objectSchema(it->value, ctx, keys, name, a)
                               : leafSchema(ctx, keys, key, it->value, a);
      keys.pop_back();
    }
    // Objects get no default of their own; their members carry defaults. Element arrays keep their
    // array default.
    if (!it->value.IsObject()) add(s, "default", Value(it->value, a), a);
    describe(s, key, a);
    properties.AddMember(Value(it->name, a), s, a);
  }
  // Keys found in other text blocks but missing here are always probed as leaves, with no default
  // and a null fallback.
  if (defaults.HasMember("fontFamily")) {
    // Keys this block's defaults leave out take the engine's own default; they have none here.
    for (const std::string& name : textBlockKeys()) {
      if (defaults.HasMember(name.c_str())) continue;
      keys.push_back(name);
      Value s = leafSchema(ctx, keys, {selfName, name}, Value(), a);
      keys.pop_back();
      describe(s, {selfName, name}, a);
      properties.AddMember(text(name, a), s, a);
    }
  }
  return closedObject(std::move(properties), a);
}

// Returned by value; a default document that does not parse is a logic error.
rapidjson::Document parseDefaults(DefaultDocumentId id) {
  rapidjson::Document doc;
  const std::string_view json = defaultDocument(id).json;
  doc.Parse(json.data(), json.size());
  if (doc.HasParseError()) throw std::logic_error("templateSchema: a default document does not parse");
  return doc;
}

// The root passes an empty array name, so root keys are looked up with an empty parent.
Value documentSchema(DefaultDocumentId id, const Context& ctx, std::string_view arrayName, Allocator& a) {
  rapidjson::Document defaults = parseDefaults(id);
  std::vector<std::string_view> keys;
  return objectSchema(defaults, ctx, keys, arrayName, a);
}

// A layer's defaults: the layer document with the four parts of its type filled in.
Value layerSchema(const LayerTypeRow& row, Allocator& a) {
  const std::string_view type = row.name;
  const bool scatter = row.kind == LayerKind::scatter;
  const std::string base = "\"type\":\"" + std::string(type) + "\"";
  const Context ctx{R"({"panels":[{"layers":[)", "]}]}", base};
  rapidjson::Document layer = parseDefaults(DefaultDocumentId::layer);
  for (const char* member : {"mapping", "style", "stats", "config"}) {
    rapidjson::Document part = parseDefaults(layerPartDocument(row, member));
    // operator[] looks up the member and does not add it, so the layer document must already hold
    // all four members. Each one is replaced by the type's part document.
    layer[Value(rapidjson::StringRef(member))].CopyFrom(part, layer.GetAllocator());
  }
  std::vector<std::string_view> keys;
  // Passing "layers" as selfName leaves type as an empty placeholder.
  Value s = objectSchema(layer, ctx, keys, "layers", a);
  // The type selects the schema; it keeps its place among the keys.
  Value typeSchema(rapidjson::kObjectType);
  add(typeSchema, "const", text(type, a), a);
  if (scatter) add(typeSchema, "default", text(type, a), a);
  describe(typeSchema, {"layers", "type"}, a);
  // Overwrites the placeholder in place, keeping its position. Only scatter rows get a default
  // type.
  s["properties"]["type"] = typeSchema;
  if (!scatter) {
    // Without a type a layer is a scatter layer.
    Value required(rapidjson::kArrayType);
    required.PushBack(text("type", a), a);
    add(s, "required", std::move(required), a);
  }
  return s;
}

// A copy of a schema without its "default" members: config values have no defaults of their own.
Value withoutDefaults(const Value& schema, Allocator& a) {
  if (schema.IsArray()) {
    Value out(rapidjson::kArrayType);
    for (const Value& v : schema.GetArray()) out.PushBack(withoutDefaults(v, a), a);
    return out;
  }
  if (!schema.IsObject()) return Value(schema, a);
  Value out(rapidjson::kObjectType);
  for (auto it = schema.MemberBegin(); it != schema.MemberEnd(); ++it) {
    const std::string_view name(it->name.GetString(), it->name.GetStringLength());
    if (name == "default") continue;
    out.AddMember(Value(it->name, a), withoutDefaults(it->value, a), a);
  }
  return out;
}

// Replaces any existing description instead of adding a second one.
Value described(Value schema, std::string_view description, Allocator& a) {
  if (schema.HasMember("description")) schema.RemoveMember("description");
  add(schema, "description", text(description, a), a);
  return schema;
}

// `config` holds, per kind of object, values shaped like that object; `theme` names a built-in
// theme or a file of such values.
void addConfigSchema(Value& schema, Allocator& a) {
  Value& properties = schema["properties"];
  const Value& defs = schema["$defs"];
  const Value& panel = defs["panel"]["properties"];
  const Value& figure = properties["figure"];
  const Value& title = figure["properties"]["title"];
  const auto kind = [&](const Value& of, std::string_view description) {
    return described(withoutDefaults(of, a), description, a);
  };

  Value kinds(rapidjson::kObjectType);
  // The axis and axisX kinds both take the xAxis schema, and axisY takes yAxis.
  add(kinds, "axis", kind(panel["xAxis"], "Defaults for all four axes of every panel."), a);
  add(kinds, "axisX", kind(panel["xAxis"], "Defaults for the x axes (primary and secondary); over axis."), a);
  add(kinds, "axisY", kind(panel["yAxis"], "Defaults for the y axes (primary and secondary); over axis."), a);
  add(kinds, "text",
      kind(title, "Defaults for every text style (titles, tick labels, legend and colour-bar labels; the font and "
           "colour of text layers): font, size, weight, colour."),
      a);
  add(kinds, "title", kind(title, "Defaults for the figure title; over text."), a);
  add(kinds, "panel", kind(defs["panel"], "Defaults for every panel."), a);
  add(kinds, "legend", kind(defs["legend"], "Defaults for every legend."), a);
  add(kinds, "legendElement", kind(defs["legendElement"], "Defaults for every legend element; over text."), a);
  add(kinds, "figure", kind(figure, "Defaults for the figure (what a theme file may set, e.g. antialias)."), a);
  Value layerTypes(rapidjson::kObjectType);
  for (const LayerTypeRow& row : kLayerTypes) {
    const std::string type(row.name);
    const Value& layer = defs[(type + "Layer").c_str()]["properties"];
    Value parts(rapidjson::kObjectType);
    // mapping is left out, and parts a layer type lacks are skipped.
    for (const char* part : {"style", "stats", "config"}) {
      if (layer.HasMember(part)) add(parts, part, withoutDefaults(layer[part], a), a);
    }
    add(layerTypes, type,
        described(closedObject(std::move(parts), a),
                  "Defaults for the style, stats and config of every " + type + " layer.", a),
        a);
  }
  add(kinds, "layer", described(closedObject(std::move(layerTypes), a), "Defaults per layer type.", a), a);
  Value config = closedObject(std::move(kinds), a);
  // The default is an empty object: no template-wide defaults.
  add(config, "default", Value(rapidjson::kObjectType), a);
  properties["config"] = described(std::move(config),
                                   "Template-wide defaults per kind of object, beneath each object's own values and "
                                   "over the theme's.",
                                   a);

  Value file(rapidjson::kObjectType);
  add(file, "type", typeName("string", a), a);
  // Unanchored: a text ending in .json in any case, or holding a slash or backslash anywhere,
  // counts as a file. Example: "themes/dark" matches by its slash, "dark.JSON" by its ending.
  add(file, "pattern", text("(\\.[jJ][sS][oO][nN]$)|[/\\\\]", a), a);
  // The probed schema of theme, stripped of default and description, is the alternative for
  // built-in names.
  Value names = withoutDefaults(properties["theme"], a);
  if (names.HasMember("description")) names.RemoveMember("description");
  Value anyOf(rapidjson::kArrayType);
  anyOf.PushBack(names, a).PushBack(file, a);
  Value theme(rapidjson::kObjectType);
  add(theme, "type", typeName("string", a), a);
  add(theme, "anyOf", std::move(anyOf), a);
  add(theme, "default", text("default", a), a);
  properties["theme"] = described(std::move(theme),
                                  "Built-in look: \"default\" or \"clean\", or the path of a JSON file of config "
                                  "values.",
                                  a);
}

}  // namespace

// Builds the root from the master document, allows $schema, moves the root's members into the
// document, adds $defs, then derives config and theme.
std::string templateSchemaJson() {
  rapidjson::Document schema(rapidjson::kObjectType);
  Allocator& a = schema.GetAllocator();
  add(schema, "$schema", text("https://json-schema.org/draft/2020-12/schema", a), a);
  add(schema, "title", text("Tarquell plot template", a), a);
  add(schema, "description",
      text("A plot template, format version 2.0. Keys the engine does not know are ignored by the engine but refused "
           "here, so that misspellings show.",
           a),
      a);

  Value root = documentSchema(DefaultDocumentId::master, kRootContext, "", a);
  Value self(rapidjson::kObjectType);
  add(self, "type", typeName("string", a), a);
  describe(self, {"", "$schema"}, a);
  // Without this entry the closed root would refuse a template's own $schema key.
  root["properties"].AddMember(text("$schema", a), self, a);
  // By index: C++20 finds comparing RapidJSON's mutable member iterators ambiguous.
  for (rapidjson::SizeType i = 0; i < root.MemberCount(); ++i) {
    auto member = root.MemberBegin() + i;
    // RapidJSON's AddMember moves the name and value out of root, leaving them null there.
    schema.AddMember(member->name, member->value, a);
  }

  Value defs(rapidjson::kObjectType);
  add(defs, "legend", documentSchema(DefaultDocumentId::legend, kLegendContext, "legends", a), a);
  add(defs, "legendElement",
      documentSchema(DefaultDocumentId::legendElement, kLegendElementContext, "legendElements", a), a);
  add(defs, "panel", documentSchema(DefaultDocumentId::panel, kPanelContext, "panels", a), a);
  // One entry per layer type, named as layersSchema refers to it.
  for (const LayerTypeRow& row : kLayerTypes) add(defs, std::string(row.name) + "Layer", layerSchema(row, a), a);
  add(schema, "$defs", std::move(defs), a);
  // Must come after $defs is added, since it reads from it.
  addConfigSchema(schema, a);

  rapidjson::StringBuffer buffer;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
  writer.SetIndent(' ', 2);
  schema.Accept(writer);
  // The writer emits no final newline, so one is appended.
  return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

}  // namespace Tarquell
