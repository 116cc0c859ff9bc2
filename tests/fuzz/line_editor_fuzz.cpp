// The console's line input, keys typed through the scripted front-end, against a model of the
// editing rules (Backspace and Ctrl-S erase a character, Esc and Ctrl-A the line, Ctrl-D and Ctrl-F
// bring back the last line a character or all at a time, at most 126 characters, a key without a
// character types nothing) and of the echo on an 80x25 screen that wraps and scrolls: the lines
// returned, every cell and the cursor must be the model's.
#include <cstdint>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "tests/fuzz/fuzz_check.hpp"
#include "tests/fuzz/fuzz_console.hpp"

namespace vampires {
namespace {

// The screen as rows of cells, growing at the bottom when it scrolls; the last 25 are shown.
class ScreenModel {
 public:
  ScreenModel(Cell fill, int column, int row, uint8_t attr)
      : rows_(kRows, std::vector<Cell>(kColumns, fill)), column_(column), row_(row), attr_(attr) {}

  void Echo(char c) {
    At(column_, row_) = Cell{c, attr_};
    if (++column_ > kColumns) LineEnd();
  }
  void LineEnd() {
    column_ = 1;
    if (row_ < kRows) {
      ++row_;
    } else {
      rows_.emplace_back(kColumns, Cell{' ', attr_});
    }
  }
  // One cell back, to the end of the row above from the first column; none from the top left.
  void EraseBack() {
    if (column_ == 1 && row_ == 1) return;
    if (column_ == 1) {
      column_ = kColumns;
      --row_;
    } else {
      --column_;
    }
    At(column_, row_) = Cell{' ', attr_};
  }
  void Check(const TextScreen& screen) const {
    FUZZ_CHECK(screen.cursorColumn == column_ && screen.cursorRow == row_,
               "cursor " + std::to_string(screen.cursorColumn) + "," +
                   std::to_string(screen.cursorRow) + ", the model's " + std::to_string(column_) +
                   "," + std::to_string(row_));
    for (int row = 1; row <= kRows; ++row)
      for (int column = 1; column <= kColumns; ++column)
        FUZZ_CHECK(screen.At(column, row) == Shown(column, row),
                   "cell " + std::to_string(column) + "," + std::to_string(row) + " '" +
                       screen.At(column, row).ch + "', the model's '" + Shown(column, row).ch +
                       "'");
  }

 private:
  Cell& At(int column, int row) { return rows_[rows_.size() - kRows + row - 1][column - 1]; }
  Cell Shown(int column, int row) const {
    return rows_[rows_.size() - kRows + row - 1][column - 1];
  }

  std::vector<std::vector<Cell>> rows_;
  int column_;
  int row_;
  uint8_t attr_;
};

class LineModel {
 public:
  LineModel(ScreenModel& screen, std::size_t maxLength) : screen_(screen), maxLength_(maxLength) {}

  // One key; a finished line is appended to `lines`.
  void Type(Key key, std::vector<std::string>& lines) {
    if (key.kind == Key::Kind::Extended) return;
    switch (key.code) {
      case 13:
        screen_.LineEnd();
        previous_ = line_;
        lines.push_back(line_.substr(0, maxLength_));
        line_.clear();
        return;
      case 8:
      case 19: Erase(1); return;
      case 27:
      case 1: Erase(line_.size()); return;
      case 4:
        if (line_.size() < previous_.size()) Add(previous_[line_.size()]);
        return;
      case 6:
        while (line_.size() < previous_.size() && line_.size() < kCapacity)
          Add(previous_[line_.size()]);
        return;
      default:
        if (key.code >= 32) Add(static_cast<char>(key.code));
    }
  }

 private:
  static constexpr std::size_t kCapacity = 126;
  void Add(char c) {
    if (line_.size() == kCapacity) return;
    line_ += c;
    screen_.Echo(c);
  }
  void Erase(std::size_t count) {
    for (; count > 0 && !line_.empty(); --count) {
      line_.pop_back();
      screen_.EraseBack();
    }
  }

  ScreenModel& screen_;
  std::size_t maxLength_;
  std::string line_;
  std::string previous_;
};

// A byte as a key: mostly itself, the editing keys often, a key without a character now and then.
Key KeyOf(uint8_t byte) {
  static constexpr uint8_t kEditing[] = {8, 19, 27, 1, 4, 6, 13, 13};
  if (byte >= 0xF8) return Key::Scan(static_cast<uint8_t>(scan::kHome + byte % 8));
  if (byte >= 0xE0) return Key::Char(kEditing[byte % 8]);
  if (byte == 0) return Key::Char(13);  // a NUL would stand for a key without a character
  return Key::Char(byte);
}

}  // namespace
}  // namespace vampires

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace vampires;
  // The longest line asked for, where the input starts and in which colour; then the keys.
  const std::size_t maxLength = fuzz::TakeByte(data, size) % 130;
  const int column = fuzz::TakeByte(data, size) % kColumns + 1;
  const int row = fuzz::TakeByte(data, size) % kRows + 1;
  const uint8_t attr = fuzz::TakeByte(data, size);

  std::vector<ScriptedKey> keys;
  for (std::size_t i = 0; i < size; ++i) keys.push_back({KeyOf(data[i]), std::nullopt});
  keys.push_back({Key::EndWith(0), std::nullopt});  // ends the run once the keys are typed

  fuzz::FuzzConsole console(keys);
  Console& con = console.con;
  const Cell fill{'.', 0x1E};
  con.display().text.cells.fill(fill);
  con.SetTextColor(attr & 0x1F);  // above 15: blinking
  con.SetBackground(attr >> 5);
  con.MoveCursor(column, row);

  ScreenModel screen(fill, column, row, con.TextAttr());
  LineModel model(screen, maxLength);
  std::vector<std::string> expected;
  for (const ScriptedKey& key : keys)
    if (key.key.kind != Key::Kind::End) model.Type(key.key, expected);

  std::vector<std::string> lines;
  try {
    for (;;) lines.push_back(con.ReadLine(maxLength));
  } catch (const ProgramEnd& end) {
    FUZZ_CHECK(end.status == 0);
  }
  FUZZ_CHECK(lines == expected, std::to_string(lines.size()) + " lines, the model's " +
                                    std::to_string(expected.size()));
  screen.Check(con.screen());
  return 0;
}
