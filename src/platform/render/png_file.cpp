/*
 * Reads pictures through SDL_image into tightly packed RGBA bytes and writes pixel rows out
 * through libpng. Both write_png forms end in the one taking PixelRows; the image form first
 * checks its buffer and describes it as rows. Failures of either library reach the caller as
 * std::runtime_error: SDL's from its error text, libpng's by way of PngWriter, which stores the
 * message and jumps back into write_png, where it is thrown.
 */
#include "platform/render/png_file.h"

#include <SDL.h>
#include <SDL_image.h>

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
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

struct CloseFile {
  void operator()(FILE* f) const { std::fclose(f); }
};

// libpng's write state; its errors are kept as text and end in a long jump.
struct PngWriter {
  png_structp write = nullptr;
  png_infop info = nullptr;
  std::string problem;

  PngWriter() {
    // libpng keeps the address of this object for on_error, which is why the writer can be neither
    // copied nor assigned.
    write = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, &PngWriter::on_error, nullptr);
    if (write) info = png_create_info_struct(write);
  }
  // Also runs when the constructor got only part of the way: libpng accepts a null write struct,
  // and a missing info struct is passed as null.
  ~PngWriter() { png_destroy_write_struct(&write, info ? &info : nullptr); }
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;
  bool ok() const { return write && info; }

  static void on_error(png_structp p, png_const_charp message) {
    static_cast<PngWriter*>(png_get_error_ptr(p))->problem = message ? message : "the encoder failed";
    // libpng does not allow an error handler to return, so control goes to the setjmp in
    // write_png, which must be set before any libpng call that can fail there.
    png_longjmp(p, 1);
  }
};

// SDL keeps only its latest error, so this must be called before another SDL call can replace it.
std::runtime_error failure(const char* what, const std::filesystem::path& file) {
  return std::runtime_error(std::string(what) + " " + file.string() + ": " + SDL_GetError());
}

}  // namespace

RgbaImage read_png(const std::filesystem::path& file) {
  Surface loaded(IMG_Load(file.string().c_str()));
  if (!loaded) throw failure("cannot read the picture", file);
  // RGBA32 names the byte order in memory, red first on little and big endian machines alike,
  // which is what RgbaImage promises.
  Surface s(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!s) throw failure("cannot convert the picture", file);
  RgbaImage out;
  out.width = s->w;
  out.height = s->h;
  out.rgba.resize(size_t(s->w) * size_t(s->h) * 4);
  // Copied row by row because a surface's pitch may include padding: a row 3 pixels wide holds 12
  // bytes of colour, yet the next may start further on.
  for (int y = 0; y < s->h; ++y)
    std::memcpy(&out.rgba[size_t(y) * size_t(s->w) * 4], static_cast<const uint8_t*>(s->pixels) + y * s->pitch,
                size_t(s->w) * 4);
  return out;
}

void write_png(const RgbaImage& image, const std::filesystem::path& file) {
  // Checked here because PixelRows carries only a bare pointer and cannot tell how long the buffer
  // is. A 2 x 2 picture must have exactly 16 bytes.
  if (image.width <= 0 || image.height <= 0 || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4)
    throw std::runtime_error("cannot write " + file.string() + ": the picture has no pixels or a wrong size");
  write_png(PixelRows{image.width, image.height, 4, size_t(image.width) * 4, image.rgba.data()}, file);
}

void write_png(const PixelRows& rows, const std::filesystem::path& file) {
  if (rows.width <= 0 || rows.height <= 0 || (rows.channels != 3 && rows.channels != 4) || !rows.data ||
      rows.stride < size_t(rows.width) * size_t(rows.channels))
    throw std::runtime_error("cannot write " + file.string() + ": the picture has no pixels or a wrong size");
  // Opening with "wb" empties an existing file, so the arguments are checked first and a bad call
  // leaves the old picture alone.
  std::unique_ptr<FILE, CloseFile> out(std::fopen(file.string().c_str(), "wb"));
  if (!out) throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(errno));
  PngWriter png;
  if (!png.ok()) throw std::runtime_error("cannot write " + file.string() + ": out of memory");
  // libpng reports its errors by a long jump back here; nothing below needs unwinding.
  if (setjmp(png_jmpbuf(png.write))) throw std::runtime_error("cannot write " + file.string() + ": " + png.problem);
  png_init_io(png.write, out.get());
  png_set_IHDR(png.write, png.info, static_cast<png_uint_32>(rows.width), static_cast<png_uint_32>(rows.height), 8,
               rows.channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Fast over small: the game's flat-coloured pictures still pack well, and a 1080p
  // screenshot takes some 15 ms instead of 100 at the default level and filters.
  png_set_compression_level(png.write, 1);
  png_set_filter(png.write, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png.write, png.info);
  for (int y = 0; y < rows.height; ++y)
    png_write_row(png.write, rows.data + size_t(y) * rows.stride);
  png_write_end(png.write, png.info);
  // The encoder's writes go through stdio: a full disk shows at the flush or the close.
  const bool flushed = std::fflush(out.get()) == 0 && !std::ferror(out.get());
  // release() hands the file over so that CloseFile does not close it a second time; the close
  // happens even after a failed flush.
  const bool closed = std::fclose(out.release()) == 0;
  if (!flushed || !closed) throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(errno));
}

}  // namespace mnau::platform
