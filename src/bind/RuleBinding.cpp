/*
 * Binds rule and text layers to column indexes. Every rule channel is optional, but a channel that
 * names a field must resolve to an attached column. All three text fields are required. Both
 * binders write `out` only on success.
 */
#include "bind/LayerBinders.h"

namespace Tarquell {

bool bindRuleLayer(const LayerSpec& layer, const LayerFields& fields, BoundLayer& out) {
  const RuleLayerSpec& spec = layer.rule;
  RuleBinding b;
  // The rule takes a dataset index only when a dataset is attached; otherwise it keeps
  // RuleBinding's default.
  if (fields.dataset != nullptr) b.datasetIndex = fields.datasetIndex;
  // A channel named by a field draws nothing until its column is attached.
  const auto channel = [&](const RuleValues& values, const char* suffix, std::optional<std::uint32_t>& target) {
    target = boundField(fields, values.field, suffix);
    // Succeeds when the channel names no field or its field resolved; only a named but unresolved
    // field fails.
    return values.field.empty() || target.has_value();
  };
  // The || chain stops at the first failing channel, so later channels are not looked up and `out`
  // is left untouched.
  if (!channel(spec.x, ".mapping.x.field", b.x) || !channel(spec.y, ".mapping.y.field", b.y) ||
      !channel(spec.x2, ".mapping.x2.field", b.x2) || !channel(spec.y2, ".mapping.y2.field", b.y2)) {
    return false;
  }
  out.binding = b;
  return true;
}

std::vector<RequiredField> ruleRequiredFields(const LayerSpec& layer) {
  std::vector<RequiredField> required;
  const RuleLayerSpec& spec = layer.rule;
  // Only the channels that name a field are required, in x, y, x2, y2 order.
  for (const auto& [values, at] : {std::pair{&spec.x, "mapping.x.field"}, std::pair{&spec.y, "mapping.y.field"},
                                   std::pair{&spec.x2, "mapping.x2.field"}, std::pair{&spec.y2, "mapping.y2.field"}}) {
    if (!values->field.empty()) required.push_back({&values->field, at});
  }
  return required;
}

bool bindTextLayer(const LayerSpec& layer, const LayerFields& fields, BoundLayer& out) {
  const TextLayerSpec& spec = layer.text;
  TextBinding b;
  // Set unconditionally, unlike the rule binder, because every text field must be bound anyway.
  b.datasetIndex = fields.datasetIndex;
  const auto x = boundField(fields, spec.x.field, ".mapping.x.field");
  if (!x) return false;
  const auto y = boundField(fields, spec.y.field, ".mapping.y.field");
  if (!y) return false;
  const auto text = boundField(fields, spec.text.field, ".mapping.text.field");
  if (!text) return false;
  b.x = *x;
  b.y = *y;
  b.text = *text;
  out.binding = b;
  return true;
}

std::vector<RequiredField> textRequiredFields(const LayerSpec& layer) {
  return {{&layer.text.x.field, "mapping.x.field"},
          {&layer.text.y.field, "mapping.y.field"},
          {&layer.text.text.field, "mapping.text.field"}};
}

}  // namespace Tarquell
