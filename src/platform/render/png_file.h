#pragma once
// Pictures as plain pixels, to and from PNG files: for tools that compose pictures of
// their own (reports), not for the game's drawing.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace mnau::platform {

// Rows top to bottom, four bytes a pixel: red, green, blue, alpha.
struct RgbaImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// Throws std::runtime_error naming the file when it cannot be read as a picture.
RgbaImage read_png(const std::filesystem::path& file);
// Throws std::runtime_error naming the file when it cannot be written (a full disk too).
void write_png(const RgbaImage& image, const std::filesystem::path& file);

}  // namespace mnau::platform
