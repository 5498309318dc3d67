/*
 * Formats the pieces every SVG writer appends: numbers rounded to hundredths, colours as hex with
 * a separate opacity, and text escaped for XML. Numbers take an integer fast path and fall back to
 * fixed notation only for huge magnitudes. Text is decoded one code point at a time, escaped or
 * replaced, then re-encoded as UTF-8.
 */
#include "svg/SvgFormat.h"

#include <charconv>
#include <cmath>

#include "text/Utf8Decode.h"

namespace Tarquell {

void appendNumber(std::string& out, double v) {
  if (!std::isfinite(v)) v = 0.0;  // the pipeline refuses NaN and infinities before
  // Hundredths as an integer, halves away from zero; the common case needs no library call.
  const double hundredths = std::round(v * 100.0);
  // Below 1e15 hundredths the value fits a long long exactly and its negation cannot overflow.
  // Example: -0.126 gives -13 hundredths and prints "-0.13", while -0.004 rounds to zero
  // hundredths and prints "0".
  if (std::fabs(hundredths) < 1e15) {
    long long n = static_cast<long long>(hundredths);
    if (n < 0) {
      out += '-';
      n = -n;
    }
    char buf[24];
    char* end = std::to_chars(buf, buf + sizeof buf, n / 100).ptr;
    const int frac = static_cast<int>(n % 100);
    if (frac != 0) {
      *end++ = '.';
      *end++ = static_cast<char>('0' + frac / 10);
      // The tenths digit is always written and the hundredths only when nonzero: 1250 hundredths
      // prints "12.5", 1205 prints "12.05".
      if (frac % 10 != 0) *end++ = static_cast<char>('0' + frac % 10);
    }
    out.append(buf, static_cast<std::size_t>(end - buf));
    return;
  }
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  if (ec != std::errc{}) {
    out += '0';
    return;
  }
  while (end[-1] == '0') --end;
  if (end[-1] == '.') --end;
  out.append(buf, static_cast<std::size_t>(end - buf));
}

void appendPaint(std::string& out, std::string_view attribute, Rgba color) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += ' ';
  out += attribute;
  out += "=\"#";
  for (const std::uint8_t c : {color.r, color.g, color.b}) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  out += '"';
  if (color.a != 255) {
    out += ' ';
    out += attribute;
    out += "-opacity=\"";
    char buf[16];
    // Alpha 128 gives 0.50196..., printed as "0.5020" and trimmed to "0.502"; alpha 0 trims down
    // to "0".
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, color.a / 255.0, std::chars_format::fixed, 4);
    (void)ec;
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
    out.append(buf, static_cast<std::size_t>(end - buf));
    out += '"';
  }
}

namespace {

bool allowedInXml(std::uint32_t c) {
  if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  if (c >= 0xFDD0 && c <= 0xFDEF) return false;
  // Code points ending in FFFE or FFFF are rejected in every plane, along with the surrogate
  // range.
  return (c & 0xFFFE) != 0xFFFE && c <= 0x10FFFF;
}

void appendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

void appendXmlText(std::string& out, std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    // pos moves forward only through decodeUtf8At, which the loop relies on to end.
    const std::uint32_t c = decodeUtf8At(text, pos);
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      // Attribute values would turn raw white space into spaces.
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default: appendUtf8(out, allowedInXml(c) ? c : kReplacementCharacter);
    }
  }
}

}  // namespace Tarquell
