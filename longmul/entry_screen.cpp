#include "longmul/entry_screen.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "common/pc_colours.hpp"
#include "common/screen_toolkit.hpp"
#include "longmul/credits_screen.hpp"

namespace vampires {

namespace {
// The label, 18 full stops to type over, and blanks to column 51.
constexpr std::string_view kNum1Placeholder = "Num1 : ..................                         ";
constexpr std::string_view kNum2Placeholder = "Num2 : ..................                         ";
static_assert(kNum1Placeholder.size() == 50 && kNum2Placeholder.size() == 50);

constexpr std::size_t kEntryLength = 50;  // of a typed line, only this much is taken
constexpr std::size_t kDigits = 18;

constexpr std::string_view kSizeError = "ERROR in size of number entered! <Enter>";
// A typing slip in an entry of the right size would otherwise multiply another number.
constexpr std::string_view kDigitError = "ERROR: digits 0 to 9 only! <Enter>";
constexpr int kErrorWidth = 40;  // the columns blanked after either message
static_assert(kSizeError.size() == kErrorWidth && kDigitError.size() <= kErrorWidth);

bool IsQuit(const std::string& entry) { return entry == "q" || entry == "Q"; }

bool AllDigits(const std::string& entry) {
  return std::all_of(entry.begin(), entry.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Asks for one number on `row` after its label; typing echoes from column 9.
std::string ReadEntry(Console& con, int row, std::string_view label) {
  con.MoveCursor(2, row);
  con.WriteText(label);
  return con.ReadLine(kEntryLength);
}

// The message at (2,10), a wait for Enter, and the message blanked again.
void RefuseEntries(Console& con, std::string_view message) {
  con.MoveCursor(2, 10);
  con.WriteText(message);
  con.DiscardLine();
  con.MoveCursor(2, 10);
  con.WriteText(std::string(kErrorWidth, ' '));
  con.WriteLineEnd();
}

void SetDigits(Digits18& digits, const std::string& entry) {
  for (std::size_t i = 1; i <= kDigits; ++i) digits[i] = static_cast<int16_t>(entry[i - 1] - '0');
}
}  // namespace

void DrawEntryTexts(Console& con) {
  con.ClearScreen();
  WriteLine(con, 2, 2, "Dravolin");
  con.WriteText(" with Numeric Display");  // at (1,3), where the line end left the cursor
  con.WriteLineEnd();
  con.MoveCursor(2, 4);
  con.WriteText("[ ");
  con.WriteInt(18, 0);
  con.WriteText(" ] Digits");
  con.WriteLineEnd();
  con.SetTextColor(kLightGrey);
  WriteLine(con, 2, 16, "To demonstrate finding a vampire");
  WriteLine(con, 2, 17, "number enter these values:");
  WriteLine(con, 2, 19, "Num1 : 987654321987654321");
  WriteLine(con, 2, 20, "Num2 : 987654321990754300");
  WriteLine(con, 2, 24, "<Esc> to restart 'Q' to quit");
  con.SetTextColor(kWhite);
}

void DrawEntryScreen(Console& con, LongmulState& st) {
  SwitchCursor(con, '+');
  con.SetTextColor(kWhite);
  con.SetBackground(kLightBlue);  // blue: a background keeps only its low three bits
  con.ClearScreen();
  DrawEntryTexts(con);
  st.Dashes18.clear();
  st.Dashes36.clear();
  st.Dashes18.append(18, '-');
  st.Dashes36.append(36, '-');
  con.MoveCursor(55, 4);
  con.WriteText(st.Dashes18);
  con.MoveCursor(53, 3);
  con.WriteChar('x');
}

void ReadNumbers(Console& con, LongmulState& st) {
  for (;;) {
    con.MoveCursor(2, 6);
    con.WriteText(kNum1Placeholder);
    con.MoveCursor(2, 7);
    con.WriteText(kNum2Placeholder);
    const std::string first = ReadEntry(con, 6, "Num1 : ");
    if (IsQuit(first)) ShowCredits(con);
    const std::string second = ReadEntry(con, 7, "Num2 : ");
    if (IsQuit(second)) ShowCredits(con);
    // Sizes are tested only now, after both entries.
    if (first.size() != kDigits || second.size() != kDigits) {
      RefuseEntries(con, kSizeError);
      continue;
    }
    if (!AllDigits(first) || !AllDigits(second)) {
      RefuseEntries(con, kDigitError);
      continue;
    }
    // Only an accepted pair of entries touches the arrays.
    SetDigits(st.Arith.Num1, first);
    SetDigits(st.Arith.Num2, second);
    st.Arith.One.fill(0);
    st.Arith.One[18] = 1;
    return;
  }
}

}  // namespace vampires
