#pragma once
// Completing a template with the built-in default documents.
#include <array>
#include <cstddef>
#include <string_view>

#include <rapidjson/document.h>

#include "template/DefaultDocuments.h"
#include "template/JsonText.h"

namespace Tarquell {

// The thirteen default documents, parsed afresh; indexed by DefaultDocumentId.
struct DefaultDocuments {
  std::array<rapidjson::Document, kDefaultDocumentCount> documents;
  const rapidjson::Value& operator[](DefaultDocumentId id) const { return documents[static_cast<std::size_t>(id)]; }
};

// Throws "<label>: failed to parse JSON at offset <N>: <reason>" for a document that does not parse.
DefaultDocuments parseDefaultDocuments();

// Deep merge of `source` into `target` (both in `allocator`'s pool): objects merge member by
// member, anything else replaces the target by a copy of the source. Throws std::runtime_error
// "mergeObjects: source is nested deeper than 512 levels" rather than recursing that far.
void mergeObjects(rapidjson::Value& target, const rapidjson::Value& source, JsonAllocator& allocator);

// Completes every element of the array at template path `path` against `defaults`; an empty
// array gets one default element.
void normalizeArray(rapidjson::Value& array, const rapidjson::Value& defaults, std::string_view path,
                    JsonAllocator& allocator);

// Completes mapping, style, stats and config of panels[panelIndex].layers[layerIndex] with the
// documents of its type.
void normalizeLayer(rapidjson::Value& layer, std::size_t panelIndex, std::size_t layerIndex,
                    const DefaultDocuments& defaults, JsonAllocator& allocator);

// A new document: `templateRoot` (null or an object) completed with every default. The input
// is not changed. Throws std::runtime_error with the "normalizeTemplate: " messages.
rapidjson::Document normalizeTemplate(const rapidjson::Value& templateRoot);

}  // namespace Tarquell
