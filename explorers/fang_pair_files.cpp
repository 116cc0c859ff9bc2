/*
 * Reads fang pairs from text files into tables whose slots count from 1, as the plots expect. The
 * six-digit reader takes a fixed number of pairs, closes the file and only then lists them from
 * the table, page by page. The eight-digit reader stores pairs until no number is left and records
 * how many it found.
 */
#include "explorers/fang_pair_files.hpp"

#include <string>

#include "common/data_file_names.hpp"
#include "common/read_integer.hpp"
#include "explorers/missing_file_message.hpp"

namespace vampires {
namespace {

// Rows 4 to 22 in columns 1, 26 and 51 hold 19 x 3 = 57 pairs a page.
constexpr int kListingTop = 4;
constexpr int kListingBottom = 22;
constexpr int kColumnStep = 25;
constexpr int kLastListingColumn = 51;

void WriteSixDigitHeader(Console& con) {
  con.MoveCursor(1, 1);
  con.WriteText(std::string("Reading file : ") + kSixDigitPairsFile);
  con.WriteLineEnd();
}

void WritePagePrompt(Console& con) {
  con.MoveCursor(65, 25);
  con.WriteText("<Enter>");
}

// The product as the 32-bit arithmetic of the table gives it: wrapped, never undefined.
int32_t Product(int32_t a, int32_t b) {
  // 100000 x 100000 gives 1410065408, which is 10^10 less 2 x 2^32.
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

}  // namespace

void ReadAndListSixDigitPairs(Console& con, SixDigitTable& table) {
  con.ClearScreen();
  WriteSixDigitHeader(con);
  TextFile file(con, kSixDigitPairsFile);
  file.OpenForReading();
  for (int slot = 1; slot <= kSixDigitPairsRead; ++slot) {
    table.firstFangs[slot] = ReadInteger(file);
    table.secondFangs[slot] = ReadInteger(file);
  }
  file.Close();

  int column = 1;
  int row = kListingTop;
  for (int k = 1; k <= kSixDigitPairsRead; ++k) {
    con.MoveCursor(column, row);
    con.WriteInt(k, 5);
    con.WriteText(". ");
    con.WriteInt(table.firstFangs[k]);
    con.WriteText(" x ");
    con.WriteInt(table.secondFangs[k]);
    con.WriteText(" = ");
    con.WriteInt(Product(table.firstFangs[k], table.secondFangs[k]));
    if (++row > kListingBottom) {
      row = kListingTop;
      column += kColumnStep;
      // Pair 57 fills row 22 of column 51; the step to 76 then ends the page.
      if (column > kLastListingColumn) {
        column = 1;
        WritePagePrompt(con);
        (void)con.ReadKey();
        con.ClearScreen();
        WriteSixDigitHeader(con);
      }
    }
  }
  WritePagePrompt(con);
  (void)con.ReadKey();
}

void ReadEightDigitPairs(Console& con, TextFile& file, EightDigitPairs& pairs) {
  if (!FileExists(file)) {
    // The table and pairCount stay as they were, so a caller still sees the pairs of an earlier
    // read.
    ShowMissingFileMessage(con, 24, 18, file.name());
    return;
  }
  con.ClearScreen();
  con.MoveCursor(1, 1);
  con.WriteText(std::string("Reading file : ") + kEightDigitPairsFile);
  con.WriteLineEnd();
  file.OpenForReading();
  // A pass starts only where a number is left, so separators or a code 26 after the last pair
  // neither add a pair nor lose one.
  int passes = 0;
  while (!NoNumberLeft(file)) {
    // Tested before the store, so slot kCapacity is the last one written.
    if (++passes > decltype(pairs.table)::kCapacity)
      file.Fail(kErrorRange, "fang pair " + std::to_string(passes) + " beyond the table");
    pairs.table.firstFangs[passes] = ReadInteger(file);
    pairs.table.secondFangs[passes] = ReadInteger(file);
  }
  file.Close();
  pairs.pairCount = static_cast<int16_t>(passes);
}

}  // namespace vampires
