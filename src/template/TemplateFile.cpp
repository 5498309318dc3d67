/*
 * Turns a plot(path) argument into a parsed template. The path gains ".json" unless its last
 * component already ends in it, the whole file is read in binary mode, and the text is parsed and
 * must be an object. Every failure is thrown as a std::runtime_error starting with "plot:".
 */
#include "template/TemplateFile.h"

#include "template/MessageText.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace Tarquell {
namespace {

// Only the part after the last '/' is looked at, so "dir.json/plot" gets ".json" added. "a.json"
// keeps its name, while ".json" alone (its dot is at 0) and "a.JSON" become ".json.json" and
// "a.JSON.json".
bool hasJsonExtension(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name == "." || name == "..") return false;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  return name.substr(dot) == ".json";
}

[[noreturn]] void unableToOpen(const std::string& path) {
  throw std::runtime_error("plot: unable to open template file " + quotedForMessage(path));
}

std::string readWholeFile(const std::string& path) {
  // A NUL would cut the name short and open a different file than the one named.
  if (path.find('\0') != std::string::npos) unableToOpen(path);
  // fclose runs on every exit, including the throws below.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) unableToOpen(path);
  std::string content;
  char chunk[65536];
  std::size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) content.append(chunk, n);
  // A directory opens on Linux but cannot be read.
  if (std::ferror(file.get())) unableToOpen(path);
  return content;
}

}  // namespace

std::string templateFilePath(std::string_view path) {
  std::string result(path);
  if (!hasJsonExtension(path)) result += ".json";
  return result;
}

TemplateDocument loadTemplateFile(std::string_view path) {
  const std::string filePath = templateFilePath(path);
  const std::string content = readWholeFile(filePath);
  TemplateDocument document = parseJson(content, JsonSource{"plot", "JSON template " + quotedForMessage(filePath), false});
  if (!document.IsObject()) throw std::runtime_error("plot: template root must be a JSON object");
  return document;
}

}  // namespace Tarquell
