/*
 * Reads the shared style blocks (padding, box and text style) from an optional child object into a
 * target the caller has already filled. A missing child changes nothing, so defaults that are set
 * beforehand survive for every block the template leaves out. readTextStyle calls readBox for a
 * text's own box.
 */
#include "spec/CompileParts.h"

namespace Tarquell {

void readPadding(const TemplateNode& parent, std::string_view key, Padding& target) {
  auto node = readObject(parent, key);
  if (!node) return;
  readNumber(*node, "left", target.left);
  readNumber(*node, "right", target.right);
  readNumber(*node, "top", target.top);
  readNumber(*node, "bottom", target.bottom);
}

void readBox(const TemplateNode& parent, std::string_view key, BoxSpec& target) {
  auto node = readObject(parent, key);
  if (!node) return;
  // Each side of the box is an optional number, so a box may fix only some of x, y, width and
  // height.
  readOptionalNumber(*node, "x", target.x);
  readOptionalNumber(*node, "y", target.y);
  readOptionalNumber(*node, "width", target.width);
  readOptionalNumber(*node, "height", target.height);
}

void readTextStyle(const TemplateNode& parent, std::string_view key, TextStyle& target) {
  auto node = readObject(parent, key);
  if (!node) return;
  const TemplateNode& t = *node;
  readBool(t, "visible", target.visible);
  readString(t, "text", target.text);
  readString(t, "fontFamily", target.fontFamily);
  readNumber(t, "fontSize", target.fontSize);
  readUint16(t, "fontWeight", target.fontWeight);
  readString(t, "fontStyle", target.fontStyle);
  readString(t, "color", target.color);
  readString(t, "overflow", target.overflow);
  readBool(t, "clip", target.clip);
  readString(t, "hAlign", target.hAlign);
  readString(t, "vAlign", target.vAlign);
  // Enumerated settings go through their parsers. Both widthMode and heightMode use
  // parseTextBoxSizeMode.
  readEnum(t, "orientation", target.orientation, parseTextOrientation);
  readEnum(t, "wrapMode", target.wrapMode, parseTextWrapMode);
  readEnum(t, "widthMode", target.widthMode, parseTextBoxSizeMode);
  readEnum(t, "heightMode", target.heightMode, parseTextBoxSizeMode);
  readBox(t, "box", target.box);
}

}  // namespace Tarquell
