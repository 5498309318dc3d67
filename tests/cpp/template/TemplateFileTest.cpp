/*
 * Tests how a template name becomes a file path, and how loadTemplateFile and getCompleteJson
 * report bad input. The path test calls templateFilePath directly. The file tests write real files
 * into a per-process temporary folder and compare each thrown message word for word, so any change
 * to message text, parse offsets or the nesting limit shows up here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "ExpectThrow.h"
#include "template/CompleteJson.h"
#include "template/TemplateFile.h"

namespace Tarquell {
namespace {

namespace fs = std::filesystem;

// The extension check is case-sensitive and looks only at the final name: "t.JSON", "t.txt" and a
// trailing slash still get ".json", while "..json" and "a.b.json" already end in the exact
// extension and stay as given. Names such as ".json", "." and ".." count as having no extension.
TEST(TemplateFilePath, AppendsJsonUnlessTheExtensionIsExactlyJson) {
  const struct {
    const char* path;
    const char* file;
  } cases[] = {
      {"t", "t.json"},
      {"t.json", "t.json"},
      {"t.JSON", "t.JSON.json"},
      {"t.txt", "t.txt.json"},
      {"dir.d/t", "dir.d/t.json"},
      {"dir.json/t", "dir.json/t.json"},
      {".json", ".json.json"},
      {"d/.json", "d/.json.json"},
      {"..json", "..json"},
      {"a.b.json", "a.b.json"},
      {"..", "...json"},
      {".", "..json"},
      {"t.json/", "t.json/.json"},
      {"", ".json"},
  };
  // Streaming c.path makes a failing case name its input.
  for (const auto& c : cases) EXPECT_EQ(templateFilePath(c.path), c.file) << c.path;
}

class TemplateFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps test processes that run at the same time from
    // sharing files.
    dir_ = fs::temp_directory_path() / ("tq_template_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string write(const std::string& name, const std::string& content) {
    // Binary mode writes the content byte for byte, which the empty and prefixed cases rely on.
    std::ofstream(dir_ / name, std::ios::binary) << content;
    return (dir_ / name).string();
  }
  fs::path dir_;
};

TEST_F(TemplateFile, LoadsAnObjectRoot) {
  const std::string path = write("t.json", R"({"figure":{"width":10}})");
  // Drops the five characters of ".json", so the test also checks that the loader adds the
  // extension back.
  const TemplateDocument doc = loadTemplateFile(path.substr(0, path.size() - 5));
  EXPECT_EQ(doc["figure"]["width"].GetInt(), 10);
}

TEST_F(TemplateFile, Failures) {
  const std::string d = dir_.string() + "/";
  write("array.json", "[1]");
  write("number.json", "3");
  write("empty.json", "");
  write("bom.json", "\xEF\xBB\xBF{}");
  // The expected message shows that 100000 open brackets stop at depth 512, at offset 512, rather
  // than being read to the end.
  write("deep.json", std::string(100000, '['));
  write("bad.json", "{\"a\":}");
  fs::create_directories(dir_ / "folder.json");
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {d + "missing", "plot: unable to open template file '" + d + "missing.json'"},
      {d + "folder.json", "plot: unable to open template file '" + d + "folder.json'"},
      {d + "array", "plot: template root must be a JSON object"},
      {d + "number.json", "plot: template root must be a JSON object"},
      {d + "empty", "plot: failed to parse JSON template '" + d + "empty.json' at offset 0: The document is empty."},
      {d + "bom", "plot: failed to parse JSON template '" + d + "bom.json' at offset 0: Invalid value."},
      {d + "bad", "plot: failed to parse JSON template '" + d + "bad.json' at offset 5: Invalid value."},
      {d + "deep", "plot: JSON template '" + d + "deep.json' is nested deeper than 512 levels at offset 512"},
      // A NUL ends the C text of the message; what matters is that array.json was not opened.
      {d + std::string("array.json\0x", 12), "plot: unable to open template file '" + d + "array.json"},
  };
  for (const auto& c : cases) {
    // expectThrow checks both the exception type and the exact message for each case.
    expectThrow<std::runtime_error>([&] { loadTemplateFile(c.path); }, c.message);
  }
}

TEST(CompleteJson, ParseAndStructureErrors) {
  expectThrow<std::runtime_error>([] { getCompleteJson("{", true); },
                                  "getCompleteJson: failed to parse template JSON at offset 1: Missing a name for "
                                  "object member.");
  expectThrow<std::runtime_error>([] { getCompleteJson("[]", false); },
                                  "normalizeTemplate: template root must be a JSON object");
  // The in-memory path keeps the same 512-level limit; a million brackets still fail at offset
  // 512.
  expectThrow<std::runtime_error>([] { getCompleteJson(std::string(1000000, '['), false); },
                                  "getCompleteJson: template JSON is nested deeper than 512 levels at offset 512");
  // The three leading bytes that make bom.json fail at offset 0 in loadTemplateFile are accepted
  // here, and the output matches that of a plain empty object.
  EXPECT_EQ(getCompleteJson("\xEF\xBB\xBF{}", false), getCompleteJson("{}", false));
}

}  // namespace
}  // namespace Tarquell
