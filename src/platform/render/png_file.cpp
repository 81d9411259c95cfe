#include "platform/render/png_file.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace mnau::platform {

namespace {

struct FreeSurface {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, FreeSurface>;

std::runtime_error failure(const char* what, const std::filesystem::path& file) {
  return std::runtime_error(std::string(what) + " " + file.string() + ": " + SDL_GetError());
}

}  // namespace

RgbaImage read_png(const std::filesystem::path& file) {
  Surface loaded(IMG_Load(file.string().c_str()));
  if (!loaded) throw failure("cannot read the picture", file);
  Surface s(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!s) throw failure("cannot convert the picture", file);
  RgbaImage out;
  out.width = s->w;
  out.height = s->h;
  out.rgba.resize(size_t(s->w) * size_t(s->h) * 4);
  for (int y = 0; y < s->h; ++y)
    std::memcpy(&out.rgba[size_t(y) * size_t(s->w) * 4], static_cast<const uint8_t*>(s->pixels) + y * s->pitch,
                size_t(s->w) * 4);
  return out;
}

void write_png(const RgbaImage& image, const std::filesystem::path& file) {
  if (image.width <= 0 || image.height <= 0 || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4)
    throw std::runtime_error("cannot write " + file.string() + ": the picture has no pixels or a wrong size");
  Surface s(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width, image.height, 32,
                                                image.width * 4, SDL_PIXELFORMAT_RGBA32));
  if (!s) throw failure("cannot write", file);
  // The encoder ignores failed writes and IMG_SavePNG the failed close that reports
  // them (a full disk), so the file is closed here and its close checked.
  SDL_RWops* out = SDL_RWFromFile(file.string().c_str(), "wb");
  bool saved = out && IMG_SavePNG_RW(s.get(), out, 0) == 0;
  if (out && SDL_RWclose(out) != 0) saved = false;
  if (!saved) throw failure("cannot write", file);
}

}  // namespace mnau::platform
