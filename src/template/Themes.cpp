/*
 * Resolves the template root's `theme` into a config object. A string that looks like a file path
 * is read and parsed. A built-in name is matched after trimming and lower-casing, and anything
 * else is an error. Files are read through a caller-supplied reader when one is given, otherwise
 * through a non-blocking open limited to regular files up to a size cap. Every read failure is
 * reduced to one "unable to open" message.
 */
#include "template/Themes.h"

#include <cerrno>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "template/JsonText.h"
#include "template/MessageText.h"

namespace Tarquell {
namespace {

// A modern look: round ticks that stay inside the data, a y title that reads upwards beside its
// labels, no placeholder figure title, a light grid, compact legends and smooth edges.
constexpr std::string_view kClean = R"({
  "figure": {"antialias": true, "hideEmptyTitle": true},
  "title": {"text": "", "fontSize": 20, "fontWeight": 600, "box": {"height": null}},
  "panel": {"background": "#ffffff", "borderColor": "#d0d0d0"},
  "axis": {"tickMode": "nice", "gridColor": "#ececec", "lineColor": "#888888", "tickColor": "#888888",
           "tickLength": 4, "tickLabel": {"color": "#444444"},
           "title": {"color": "#333333", "fontWeight": 400, "box": {"height": null}}},
  "axisY": {"title": {"orientation": "verticalCounterClockwise"}},
  "legend": {"borderWidth": 1, "borderColor": "#dddddd", "gap": 4,
             "padding": {"left": 8, "right": 8, "top": 6, "bottom": 6}},
  "legendElement": {"iconSize": 10, "labelGap": 6,
                    "label": {"fontSize": 13, "fontWeight": 400, "color": "#333333", "box": {"height": null}}}
})";

// Must stay in step with the names themeConfig accepts below; themeNames returns this array as it
// is.
constexpr std::string_view kNames[] = {"default", "clean"};

// Theme names compare as enumeration texts do: white space at both ends trimmed, A-Z lower-cased.
std::string foldedThemeName(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  // Example: "  Clean\n" gives first=2 and last non-space=6, so substr(2, 5) is "Clean", then
  // lower-cased to "clean". An empty or all-space text returns "" and so matches no theme.
  text = text.substr(first, text.find_last_not_of(kSpace) - first + 1);
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// A theme is a small JSON object; anything larger is no theme file.
constexpr std::size_t kMaxThemeFileBytes = std::size_t{64} << 20;

// Regular files only, opened without blocking, so that a FIFO or device never stalls the render.
std::string readRegularFile(const std::string& path) {
  if (path.find('\0') != std::string::npos) throw std::runtime_error("bad path");
  int fd = -1;
  do {
    // O_NONBLOCK keeps the open from waiting on a FIFO with no writer. O_CLOEXEC keeps the
    // descriptor out of child processes, and O_NOCTTY stops a terminal becoming the controlling
    // one. The loop retries only when a signal interrupted the call.
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw std::runtime_error("cannot open");
  // The deleter closes through the pointer to fd, so the descriptor is closed on every throw after
  // this point.
  const std::unique_ptr<int, void (*)(int*)> closer(&fd, [](int* f) { ::close(*f); });
  struct stat st {};
  // fstat on the open descriptor describes the very file that will be read. A size over 64 MiB is
  // refused before any buffer is allocated.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > kMaxThemeFileBytes) {
    throw std::runtime_error("not a theme file");
  }
  std::string content(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::read(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error("cannot read");
    // A file that shrank after fstat ends the loop early; the resize below drops the unread tail.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  content.resize(done);
  return content;
}

std::string readThemeFile(const std::string& path, std::string_view operation, const ThemeFileReader& read) {
  try {
    // An empty std::function selects the built-in reader.
    return read ? read(path) : readRegularFile(path);
  } catch (const std::exception&) {
    // Nothing about why: a template must not learn what exists outside its files.
    throw std::runtime_error(std::string(operation) + ": unable to open theme file " + quotedForMessage(path) +
                             " at 'theme'");
  }
}

}  // namespace

std::span<const std::string_view> themeNames() { return kNames; }

bool isThemeFile(std::string_view text) {
  // Any '/' or '\\' makes the text a file, so "themes/clean" is read as a path, not as the
  // built-in theme. Otherwise only a final ".json" in any case counts: "Dark.JSON" is a file, and
  // "json" (under five characters) is a name.
  if (text.find('/') != std::string_view::npos || text.find('\\') != std::string_view::npos) return true;
  if (text.size() < 5) return false;
  std::string tail(text.substr(text.size() - 5));
  for (char& c : tail) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return tail == ".json";
}

rapidjson::Document themeConfig(const rapidjson::Value& root, std::string_view operation,
                                const ThemeFileReader& read) {
  rapidjson::Document config(rapidjson::kObjectType);
  // A non-object root, or one without `theme`, gives the empty object, the same as "default".
  if (!root.IsObject()) return config;
  const auto it = root.FindMember("theme");
  if (it == root.MemberEnd()) return config;
  if (!it->value.IsString()) throw std::runtime_error(std::string(operation) + ": 'theme' must be a string");
  const std::string_view text(it->value.GetString(), it->value.GetStringLength());
  if (isThemeFile(text)) {
    const std::string path(text);
    rapidjson::Document parsed =
        parseJson(readThemeFile(path, operation, read), JsonSource{operation, "theme file " + quotedForMessage(path), false});
    if (!parsed.IsObject()) {
      throw std::runtime_error(std::string(operation) + ": theme file " + quotedForMessage(path) +
                               " must hold a JSON object");
    }
    return parsed;
  }
  const std::string name = foldedThemeName(text);
  if (name == "default") return config;
  if (name == "clean") return parseJson(kClean, JsonSource{operation, "built-in theme 'clean'", false});
  throw std::runtime_error(std::string(operation) + ": unsupported theme " + quotedForMessage(text) + " at 'theme'");
}

}  // namespace Tarquell
