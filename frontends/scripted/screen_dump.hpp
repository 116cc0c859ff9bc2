#pragma once
#include <filesystem>
#include <string>

#include "common/framebuffer.hpp"
#include "common/result.hpp"
#include "common/text_screen.hpp"

namespace vampires {

// "cursor COLUMN ROW on|off", the 25 rows of 80 characters, then 25 rows of 160 hex digits (the
// attribute byte of each cell); every line ends with a line feed.
std::string FormatTextScreen(const TextScreen& screen);

// The screen as FormatTextScreen gives it, in the file `path`. The error "PATH: reason" when the
// file cannot be written whole; a file begun is then removed.
Status WriteTextScreen(const TextScreen& screen, const std::filesystem::path& path);

// The framebuffer as a 640x480 paletted PNG of the 16 PC colours; fails as WriteTextScreen does.
Status WritePng(const Framebuffer& framebuffer, const std::filesystem::path& path);

}  // namespace vampires
