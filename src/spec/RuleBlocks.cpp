/*
 * Copies the mapping, style and config blocks of a rule or text layer from the template into the
 * matching part of a LayerSpec. Each block and each key is optional: an absent one leaves the
 * value already in the target, and a present block or key of the wrong JSON type throws through
 * the readers.
 */
#include "spec/LayerBlocks.h"

#include "spec/CompileParts.h"

namespace Tarquell {

namespace {

// Fills only the keys that are present, so a channel given as {"field": "a"} keeps whatever values
// list the target already held.
void readRuleValues(const TemplateNode& mapping, std::string_view key, RuleValues& target) {
  auto node = readObject(mapping, key);
  if (!node) return;
  readString(*node, "field", target.field);
  readNumberList(*node, "values", target.values);
}

}  // namespace

void compileRuleBlocks(const TemplateNode& layer, LayerSpec& target) {
  RuleLayerSpec& rule = target.rule;
  if (auto m = readObject(layer, "mapping")) {
    readRuleValues(*m, "x", rule.x);
    readRuleValues(*m, "y", rule.y);
    readRuleValues(*m, "x2", rule.x2);
    readRuleValues(*m, "y2", rule.y2);
  }
  if (auto s = readObject(layer, "style")) {
    readString(*s, "strokeColor", rule.strokeColor);
    readNumber(*s, "strokeWidth", rule.strokeWidth);
    readNumberList(*s, "dash", rule.dash);
    readString(*s, "fillColor", rule.fillColor);
  }
  // domain is the only config key a rule layer reads.
  if (auto c = readObject(layer, "config")) readBool(*c, "domain", rule.domain);
}

void compileTextBlocks(const TemplateNode& layer, LayerSpec& target) {
  TextLayerSpec& text = target.text;
  if (auto m = readObject(layer, "mapping")) {
    readFieldName(*m, "x", text.x.field);
    readFieldName(*m, "y", text.y.field);
    readFieldName(*m, "text", text.text.field);
  }
  // The style block is a text block of its own.
  readTextStyle(layer, "style", text.style);
  if (auto c = readObject(layer, "config")) {
    readString(*c, "format", text.format);
    readNumber(*c, "dx", text.dx);
    readNumber(*c, "dy", text.dy);
    readBool(*c, "clip", text.clip);
    readNumber(*c, "domainPadding", text.domainPadding);
  }
}

}  // namespace Tarquell
