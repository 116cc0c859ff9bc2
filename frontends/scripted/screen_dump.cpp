#include "frontends/scripted/screen_dump.hpp"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <system_error>

namespace vampires {

std::string FormatTextScreen(const TextScreen& screen) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "cursor " + std::to_string(screen.cursorColumn) + " " +
                    std::to_string(screen.cursorRow) +
                    (screen.CursorVisible() ? " on\n" : " off\n");
  for (int row = 1; row <= kRows; ++row) out += screen.RowText(row) + "\n";
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const uint8_t attr = screen.At(column, row).attr;
      out += kHex[attr >> 4];
      out += kHex[attr & 15];
    }
    out += '\n';
  }
  return out;
}

namespace {

// The libpng part, apart from every C++ object: libpng reports a failure by longjmp, which must
// not cross a destructor. Only plain values live in this frame.
bool EncodePng(FILE* file, const Framebuffer& framebuffer) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, kGraphicsWidth, kGraphicsHeight, 4, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    palette[i].red = static_cast<png_byte>(kPcPalette[i] >> 16);
    palette[i].green = static_cast<png_byte>(kPcPalette[i] >> 8);
    palette[i].blue = static_cast<png_byte>(kPcPalette[i]);
  }
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  png_byte row[kGraphicsWidth / 2];
  for (int y = 0; y < kGraphicsHeight; ++y) {
    for (int x = 0; x < kGraphicsWidth; x += 2)
      row[x / 2] =
          static_cast<png_byte>((framebuffer.At(x, y) & 15) << 4 | (framebuffer.At(x + 1, y) & 15));
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

namespace {

// Opens `path` for writing, lets `fill` write it and closes it, checking every step. A file that
// was made but could not be written whole is removed: a screen is there complete or not at all.
Status WriteWhole(const std::filesystem::path& path, const std::function<bool(FILE*)>& fill) {
  const auto fail = [&](int errnoValue, const char* otherwise) {
    return Error{path.string() + ": " + (errnoValue != 0 ? std::strerror(errnoValue) : otherwise)};
  };
  errno = 0;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return fail(errno, "cannot be created");
  errno = 0;
  bool written = fill(file) && std::fflush(file) == 0;
  int failure = errno;
  if (std::fclose(file) != 0 && written) {
    written = false;
    failure = errno;
  }
  if (written) return Ok();
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return fail(failure, "cannot be written");
}

}  // namespace

Status WriteTextScreen(const TextScreen& screen, const std::filesystem::path& path) {
  const std::string text = FormatTextScreen(screen);
  return WriteWhole(path, [&](FILE* file) {
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
  });
}

Status WritePng(const Framebuffer& framebuffer, const std::filesystem::path& path) {
  return WriteWhole(path, [&](FILE* file) { return EncodePng(file, framebuffer); });
}

}  // namespace vampires
