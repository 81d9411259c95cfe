#pragma once
// The platform's mouse cursor: the default arrow, the system's hand, or a picture from
// the art. Without a video device (headless) only the choice is remembered.
#include <filesystem>
#include <string>

#include "platform/engine/math.h"

namespace mnau::platform {

enum class CursorShape { arrow, hand, picture };

namespace cursor {
void set(CursorShape shape);
// A picture (SVG rasterised at size pixels, or PNG at its own size) with its hot spot
// in pixels from the top left. Falls back to the hand when the file cannot be read.
void set_picture(const std::filesystem::path& file, Vec2 hot_spot, int size = 32);
CursorShape current();
// Frees the cursors made so far (before SDL shuts down).
void release_all();
}  // namespace cursor

}  // namespace mnau::platform
