#pragma once
// Pictures as plain pixels, to and from PNG files: for screenshots and for tools that
// compose pictures of their own (reports), not for the game's drawing.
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

// Rows of pixels in memory: `channels` bytes a pixel (3: red, green, blue; 4: with alpha),
// `stride` bytes from the start of one row to the next, top to bottom.
struct PixelRows {
  int width = 0, height = 0, channels = 4;
  size_t stride = 0;
  const uint8_t* data = nullptr;
};
// The same for rows anywhere in memory (a frame read back from the screen).
void write_png(const PixelRows& rows, const std::filesystem::path& file);

}  // namespace mnau::platform
