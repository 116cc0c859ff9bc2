/*
 * Lays out and emits the notice shown while the terminal is too small. Each paragraph is written
 * as one string, split by Units() into pieces that must stay whole, then packed into lines by
 * Wrap(). TooSmallLines() picks the fullest arrangement that fits the height, and
 * AppendTooSmallMessage() adds it to the caller's buffer as escape sequences and text. Nothing is
 * kept between calls, so a new size needs the message built again.
 */
#include "frontends/terminal/too_small_message.hpp"

#include <algorithm>

#include "common/text_screen.hpp"
#include "frontends/terminal/escape_sequences.hpp"

namespace vampires {

namespace {

using Paragraph = std::vector<std::string>;  // units that wrapping keeps whole

// The words of `text`; a '~' joins two words into one unit, shown with a blank between them.
Paragraph Units(const std::string& text) {
  Paragraph units;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string unit = text.substr(at, end - at);
    // Done only after the split, so these blanks do not separate: "least 80~x~25;" gives the units
    // "least" and "80 x 25;".
    std::replace(unit.begin(), unit.end(), '~', ' ');
    if (!unit.empty()) units.push_back(unit);
    at = end + 1;
  }
  return units;
}

std::string Size(int columns, int rows) {
  return std::to_string(columns) + "~x~" + std::to_string(rows);
}

Paragraph WhatIsWrong(int columns, int rows) {
  return Units("This program needs a terminal of at least " + Size(kColumns, kRows) +
               "; this one is " + Size(columns, rows) + ". Please enlarge it.");
}

Paragraph KeysThatLeave() { return Units("Press q, Esc or Ctrl-C to leave."); }

// The commands spell out 25 and 80 themselves, so they must be changed by hand along with kRows
// and kColumns.
Paragraph HowToGetTheRoom() {
  return Units("To get " + Size(kColumns, kRows) +
               ": drag the window's corner or use the terminal's own resize; or leave and run "
               "printf~'\\e[8;25;80t' (where the terminal allows it) or "
               "xterm~-geometry~80x25, then start the program again.");
}

// Fills each line as far as it goes. `width` must be at least 1, or the cutting loop would remove
// nothing and never end.
std::vector<std::string> Wrap(const Paragraph& paragraph, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  for (std::string word : paragraph) {
    if (!line.empty() && line.size() + 1 + word.size() <= width) {
      line += ' ';
      line += word;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    // A unit wider than the terminal itself (only in a narrow window) breaks at its own blanks,
    // and is cut where it has none.
    while (word.size() > width) {
      // The search includes position `width`, since a blank there leaves exactly `width`
      // characters before it. At width 10, "xterm -geometry 80x25" breaks at 5 and then at 9, and
      // "80x25" starts the next line.
      const std::size_t blank = word.rfind(' ', width);
      const std::size_t cut = blank != std::string::npos && blank > 0 ? blank : width;
      lines.push_back(word.substr(0, cut));
      word.erase(0, cut + (cut == blank ? 1 : 0));
    }
    line = word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

std::vector<std::string> TooSmallLines(int columns, int rows) {
  const std::size_t width = static_cast<std::size_t>(std::max(columns, 1));
  const std::size_t height = static_cast<std::size_t>(std::max(rows, 1));
  const std::vector<std::string> wrong = Wrap(WhatIsWrong(columns, rows), width);
  const std::vector<std::string> keys = Wrap(KeysThatLeave(), width);
  const std::vector<std::string> how = Wrap(HowToGetTheRoom(), width);
  const auto join = [](std::initializer_list<const std::vector<std::string>*> parts, bool apart) {
    std::vector<std::string> lines;
    for (const std::vector<std::string>* part : parts) {
      if (apart && !lines.empty()) lines.emplace_back();
      lines.insert(lines.end(), part->begin(), part->end());
    }
    return lines;
  };
  for (const bool apart : {true, false}) {
    const std::vector<std::string> all = join({&wrong, &keys, &how}, apart);
    if (all.size() <= height) return all;
  }
  for (const bool apart : {true, false}) {
    const std::vector<std::string> some = join({&wrong, &keys}, apart);
    if (some.size() <= height) return some;
  }
  // The keys that leave matter most: what is wrong gives up its last lines first.
  std::vector<std::string> lines = wrong;
  // The two paragraphs together exceed the height here, so this can only shorten: with 4 lines of
  // `wrong`, 1 of `keys` and height 3, 2 lines stay. If the keys alone are too tall, the last
  // resize cuts their end.
  lines.resize(height > keys.size() ? height - keys.size() : 0);
  lines.insert(lines.end(), keys.begin(), keys.end());
  lines.resize(std::min(lines.size(), height));
  return lines;
}

void AppendTooSmallMessage(int columns, int rows, std::string& out) {
  out += esc::kResetAttributes;
  out += esc::kClearScreen;
  out += esc::kHideCursor;
  const std::vector<std::string> lines = TooSmallLines(columns, rows);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The clear has already left this row blank, but it still counts towards the rows below.
    if (lines[i].empty()) continue;
    esc::AppendMoveTo(1, static_cast<int>(i) + 1, out);
    out += lines[i];
  }
}

bool LeavesTooSmallMessage(Key key) {
  return key.kind == Key::Kind::Character &&
         (key.code == 'q' || key.code == 'Q' || key.code == kEsc);
}

}  // namespace vampires
