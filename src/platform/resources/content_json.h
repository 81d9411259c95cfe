#pragma once
// Parsing of content files. Beyond well-formed JSON, a content file nests at most
// kMaxContentDepth arrays and objects (the deepest file we ship nests 10; deeper is a
// broken file that would exhaust the stack of whoever walks it) and holds no number a
// double cannot (1e400). Every failure is a ContentError naming the file and the path of
// the value ("objects[2].children[0].position"); a malformed file also the line.
#include <string>

#include "platform/engine/fields.h"

namespace mnau::platform {

inline constexpr int kMaxContentDepth = 64;

Json parse_content_json(const std::string& text, const std::string& file);

}  // namespace mnau::platform
