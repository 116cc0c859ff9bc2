/*
 * Shows a text file on the console as numbered entries, filling the left column downwards and then
 * the right. A missing file is reported before any colour or screen change. Otherwise one loop
 * polls the keyboard, reads a line, writes it and moves the position on, stopping for a key
 * whenever both columns are full. Esc closes the file and returns at once, while reaching the end
 * leads to a closing prompt.
 */
#include "explorers/ten_digit_listing.hpp"

#include <cstdint>
#include <string>

#include "common/data_file_names.hpp"
#include "common/key.hpp"
#include "common/pc_colours.hpp"
#include "explorers/esc_prompt.hpp"
#include "explorers/missing_file_message.hpp"

namespace vampires {
namespace {

constexpr char kHeader[] = " Display some 10 Digit vampire numbers : (1771 of 108,625 numbers)";
constexpr char kPagePrompt[] = "<Enter>";
constexpr std::size_t kShownChars = 26;  // of each line; 6 + 2 + 26 cells keep the columns apart
constexpr int kFirstListRow = 3;
constexpr int kLastListRow = 23;
constexpr int kColumnStep = 40;
constexpr int kLastListColumn = 41;

void WriteHeader(Console& con) {
  con.MoveCursor(1, 1);
  con.WriteText(kHeader);
  con.WriteLineEnd();
}

}  // namespace

TenDigitListing::TenDigitListing(Console& con) : con_(con), listFile_(con, kTenDigitListingFile) {}

void TenDigitListing::ListTenDigitNumbers() {
  Console& con = con_;
  if (!FileExists(listFile_)) {
    // Over the menu, on the light grey background it left.
    ShowMissingFileMessage(con, 16, 15, kTenDigitListingFile);
    return;
  }

  con.SetTextColor(kLightGrey);
  con.SetBackground(kBlue);
  con.ClearScreen();
  WriteHeader(con);

  // Runs on across pages, so the second page starts at 43.
  int32_t lineCount = 0;
  int16_t listRow = kFirstListRow;
  int16_t listColumn = 1;
  char lastKey = 0;
  WriteEscPrompt(con);

  listFile_.OpenForReading();
  while (!listFile_.AtEndOfData()) {
    // Reading only when a key is waiting keeps the listing from blocking between lines.
    if (con.KeyWaiting()) lastKey = con.ReadKey();
    if (lastKey == kEsc) {
      listFile_.Close();
      return;
    }
    ++lineCount;
    const std::string currentLine = listFile_.ReadLine(kShownChars);
    con.MoveCursor(listColumn, listRow);
    con.WriteInt(lineCount, 6);
    con.WriteText(". ");
    con.WriteText(currentLine);
    con.WriteLineEnd();

    if (++listRow > kLastListRow) {
      listRow = kFirstListRow;
      listColumn += kColumnStep;
      // From column 1 the step gives 41, the right column; from 41 it gives 81, so 2 x 21 rows are
      // filled.
      if (listColumn > kLastListColumn) {  // the page is full
        listColumn = 1;
        WriteEscPrompt(con);
        con.MoveCursor(65, 25);
        con.WriteText(kPagePrompt);
        // An Esc typed here is acted on by the test at the top of the next pass.
        lastKey = con.ReadKey();
        con.ClearScreen();
        WriteHeader(con);
      }
    }
  }
  listFile_.Close();

  // The end text follows the cursor, wherever the last entry or the header left it.
  con.WriteLineEnd();
  con.WriteText(" end of file");
  con.WriteLineEnd();
  con.WriteLineEnd();
  con.WriteText(" Q/q : to quit...");
  con.WriteLineEnd();
  // Esc does not leave this wait.
  for (;;) {
    const char key = con.ReadKey();
    if (key == 'q' || key == 'Q') return;
  }
}

}  // namespace vampires
