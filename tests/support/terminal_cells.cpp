#include "tests/support/terminal_cells.hpp"

namespace vampires::testing {

std::string TerminalCells::Row(int row) const {
  std::string line;
  for (int c = 0; c < columns; ++c) line += TextAt(c, row).size() == 1 ? TextAt(c, row) : "#";
  return line;
}

int TerminalCells::Foreground(std::size_t at) const {
  const std::string& body = sgr[at];
  if (body.empty()) return 0;
  const std::size_t semicolon = body.find(';');
  return semicolon == std::string::npos ? std::stoi(body) : std::stoi(body.substr(semicolon + 1));
}

bool BlackBackground(const std::string& parameters) {
  std::vector<int> n{0};
  for (char c : parameters) {
    if (c == ';') n.push_back(0);
    else n.back() = n.back() * 10 + (c - '0');
  }
  bool black = false;
  for (std::size_t k = 0; k < n.size(); ++k) {
    if (n[k] == 40) black = true;
    if (n[k] == 48 && k + 2 < n.size() && n[k + 1] == 5) black = n[k + 2] == 16 || n[k + 2] == 0;
    if (n[k] == 48 && k + 4 < n.size() && n[k + 1] == 2)
      black = n[k + 2] == 0 && n[k + 3] == 0 && n[k + 4] == 0;
    if ((n[k] == 38 || n[k] == 48) && k + 1 < n.size()) k += n[k + 1] == 2 ? 4 : 2;
    else if (n[k] == 0) black = false;
  }
  return black;
}

TerminalCells PaintTerminal(std::string_view out, int columns, int rows, const std::string& blank) {
  const std::size_t count = static_cast<std::size_t>(columns) * rows;
  TerminalCells cells{columns, rows, std::vector<std::string>(count, blank),
                      std::vector<std::string>(count, ""), std::vector<bool>(count, false)};
  int row = 0, column = 0;
  std::string sgr;
  for (std::size_t i = 0; i < out.size();) {
    if (out[i] == '\x1b' && i + 1 < out.size() && (out[i + 1] == 'P' || out[i + 1] == '_')) {
      const std::size_t st = out.find("\x1b\\", i);  // an image: no cells
      i = st == std::string_view::npos ? out.size() : st + 2;
      continue;
    }
    if (out[i] == '\x1b') {
      std::size_t end = i + 2;
      while (end < out.size() && !(out[end] >= 0x40 && out[end] <= 0x7E)) ++end;
      if (end >= out.size()) break;
      const std::string body(out.substr(i + 2, end - i - 2));
      if (out[end] == 'H') {
        row = body.empty() ? 0 : std::stoi(body) - 1;
        column = body.find(';') == std::string::npos
                     ? 0
                     : std::stoi(body.substr(body.find(';') + 1)) - 1;
      } else if (out[end] == 'm') {
        sgr = body;
      } else if (out[end] == 'J') {
        cells.cleared = true;
        for (std::size_t c = 0; c < count; ++c) cells.black[c] = BlackBackground(sgr);
      }
      i = end + 1;
      continue;
    }
    std::size_t length = 1;
    if ((out[i] & 0xE0) == 0xE0) length = 3;
    if (row >= rows || column >= columns || row < 0 || column < 0) {
      cells.overflow = true;
    } else {
      const std::size_t at = static_cast<std::size_t>(row) * columns + column;
      cells.text[at] = std::string(out.substr(i, length));
      cells.black[at] = BlackBackground(sgr);
      cells.sgr[at] = sgr;
    }
    ++column;
    i += length;
  }
  return cells;
}

}  // namespace vampires::testing
