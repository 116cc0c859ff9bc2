#include "frontends/terminal/too_small_message.hpp"

#include <algorithm>

#include "common/text_screen.hpp"
#include "frontends/terminal/escape_sequences.hpp"

namespace vampires {

namespace {

std::string Size(int columns, int rows) {
  return std::to_string(columns) + " x " + std::to_string(rows);
}

// The message as units that wrapping keeps whole.
std::vector<std::string> Words(int columns, int rows) {
  std::vector<std::string> words;
  for (const char* word : {"This", "program", "needs", "a", "terminal", "of", "at", "least"})
    words.emplace_back(word);
  words.push_back(Size(kColumns, kRows) + ";");
  for (const char* word : {"this", "one", "is"}) words.emplace_back(word);
  words.push_back(Size(columns, rows) + ".");
  for (const char* word : {"Please", "enlarge", "it."}) words.emplace_back(word);
  return words;
}

}  // namespace

std::vector<std::string> TooSmallLines(int columns, int rows) {
  const std::size_t width = static_cast<std::size_t>(std::max(columns, 1));
  std::vector<std::string> lines;
  std::string line;
  for (std::string word : Words(columns, rows)) {
    if (!line.empty() && line.size() + 1 + word.size() <= width) {
      line += ' ';
      line += word;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    // A unit wider than the terminal itself (only in a sliver of a window) is cut where it must.
    while (word.size() > width) {
      lines.push_back(word.substr(0, width));
      word.erase(0, width);
    }
    line = word;
  }
  if (!line.empty()) lines.push_back(line);
  if (lines.size() > static_cast<std::size_t>(std::max(rows, 1))) lines.resize(std::max(rows, 1));
  return lines;
}

void AppendTooSmallMessage(int columns, int rows, std::string& out) {
  out += esc::kResetAttributes;
  out += esc::kClearScreen;
  out += esc::kHideCursor;
  const std::vector<std::string> lines = TooSmallLines(columns, rows);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    esc::AppendMoveTo(1, static_cast<int>(i) + 1, out);
    out += lines[i];
  }
}

}  // namespace vampires
