// The number reading rule of the fang-pair files: signs, separators, code 26 and malformed numbers.
#include "common/read_integer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/scripted_run.hpp"
#include "tests/support/work_dir.hpp"

namespace vampires {
namespace {

using testing::ConsoleFixture;
using testing::RunScripted;
using testing::ScopedWorkDir;

// Every number of `content`, read the way the readers of "vamp8gph.dat" and "vamp10gh.txt" read.
std::vector<int32_t> ReadAll(const std::string& content, int& afterEnd, int& nextByte) {
  ScopedWorkDir dir;
  dir.Write("numbers.txt", content);
  ConsoleFixture fixture;
  TextFile file(fixture.con(), "numbers.txt");
  file.OpenForReading();
  std::vector<int32_t> numbers;
  while (!NoNumberLeft(file)) numbers.push_back(ReadInteger(file));
  afterEnd = ReadInteger(file);  // past the end of the data: 0, no error
  nextByte = file.PeekByte();
  file.Close();
  return numbers;
}

TEST(ReadIntegerTest, ReadsSignedNumbersBetweenAnySeparators) {
  using namespace std::string_literals;
  const struct {
    const char* name;
    std::string content;
    std::vector<int32_t> numbers;
    int nextByte;  // what stays unread at the end
  } cases[] = {
      {"signs", "1 -2 +3 -0 +0\r\n", {1, -2, 3, 0, 0}, -1},
      {"32-bit limits", "2147483647\n-2147483648\n", {2147483647, -2147483647 - 1}, -1},
      {"leading zeros", "007 -0010\n", {7, -10}, -1},
      {"every control character separates",
       "\x01"
       "5\t\r\n\x0b\x0c 6"s +
           '\0' +
           "7\x1f"
           "8 \x19\x1b"s,
       {5, 6, 7, 8},
       -1},
      {"no separator after the last number", "4 5", {4, 5}, -1},
      {"pairs split over lines as they please", "1 2 3\n4\n\n\n5   6\n", {1, 2, 3, 4, 5, 6}, -1},
      {"code 26 ends the data and stays unread",
       "8 9\x1a"
       "10 11\n",
       {8, 9},
       26},
      {"code 26 right after a number", "12\x1a", {12}, 26},
      {"code 26 after the final line end", "1 2\r\n\x1a", {1, 2}, 26},
      {"empty file", "", {}, -1},
      {"separators only", " \r\n\t\n", {}, -1},
  };
  for (const auto& c : cases) {
    int afterEnd = -1;
    int nextByte = 0;
    EXPECT_EQ(ReadAll(c.content, afterEnd, nextByte), c.numbers) << c.name;
    EXPECT_EQ(afterEnd, 0) << c.name;
    EXPECT_EQ(nextByte, c.nextByte) << c.name;
  }
}

TEST(ReadIntegerTest, MalformedOrOversizedNumberIsRuntimeError106) {
  const char* texts[] = {"12a", "2147483648", "-2147483649", "99999999999999999999999",
                         "+",   "-",          "1-2",         "0x10",
                         "--1", "\xff",       "1.5",         "1,000"};
  for (const char* text : texts) {
    ScopedWorkDir dir;
    dir.Write("numbers.txt", std::string("3 ") + text + " 4\n");
    int32_t first = 0;
    bool secondReturned = false;
    const auto result = RunScripted(
        [&](Console& con) {
          TextFile file(con, "numbers.txt");
          file.OpenForReading();
          first = ReadInteger(file);
          (void)ReadInteger(file);
          secondReturned = true;
        },
        "");
    EXPECT_EQ(result.status, 106) << text;
    EXPECT_EQ(first, 3) << text;
    EXPECT_FALSE(secondReturned) << text;
    EXPECT_EQ(result.lastText().RowText(1).rfind("Runtime error 106 at ", 0), 0u)
        << text << ": " << result.lastText().RowText(1);
  }
}

// Large files cross the reader's buffer boundaries at every offset: numbers, signs and separators
// split there must read as they do anywhere else.
TEST(ReadIntegerTest, NumbersSplitAcrossTheReadAheadBufferReadWhole) {
  const char* separators[] = {" ", "\r\n", "\n", "\t", "  \n\n"};
  const int32_t values[] = {0, 7, -42, 12345, 99999, 2147483647, -2147483647 - 1, -1, +1000000};
  for (int shift = 0; shift < 12; ++shift) {
    std::string content(shift, ' ');
    std::vector<int32_t> expected;
    for (int i = 0; content.size() < 300000; ++i) {
      const int32_t base = values[i % std::size(values)];
      const int32_t v = base > -1000000 && base < 1000000 ? base + i % 7 : base;
      const bool plus = i % 11 == 0 && v >= 0;
      if (plus) content += '+';
      content += std::to_string(v);
      content += separators[i % std::size(separators)];
      expected.push_back(v);
    }
    int afterEnd = -1;
    int nextByte = 0;
    EXPECT_EQ(ReadAll(content, afterEnd, nextByte), expected) << "shift " << shift;
    EXPECT_EQ(afterEnd, 0);
    EXPECT_EQ(nextByte, -1);
  }
}

// A fault far into a file, whether it lies within the buffer or across its boundary, is still
// error 106, and its place names the file and the line it is on.
TEST(ReadIntegerTest, MalformedNumberDeepInTheFileNamesItsLine) {
  for (const char* bad : {"12a", "2147483648", "-", "99999999999999999999"}) {
    for (int shift = 0; shift < 24; ++shift) {
      std::string content(shift, ' ');
      int line = 1;
      while (content.size() < 65536 - 8) {
        content += "10000 20000\n";
        ++line;
      }
      content += std::string(bad) + " 5\n";
      ScopedWorkDir dir;
      dir.Write("numbers.txt", content);
      // Tested for the end before each number, as explore8 and explore10 read, and not, as
      // explore6 reads.
      for (const bool endTestFirst : {true, false}) {
        long numbersRead = 0;
        const auto result = RunScripted(
            [&](Console& con) {
              TextFile file(con, "numbers.txt");
              file.OpenForReading();
              while (!endTestFirst || !NoNumberLeft(file)) {
                (void)ReadInteger(file);
                ++numbersRead;
              }
            },
            "");
        const std::string what = std::string(bad) + " shift " + std::to_string(shift) +
                                 (endTestFirst ? " end tested" : " end not tested");
        EXPECT_EQ(result.status, 106) << what;
        EXPECT_EQ(numbersRead, 2 * (line - 1)) << what;
        EXPECT_NE(result.message.find("numbers.txt line " + std::to_string(line)),
                  std::string::npos)
            << what << ": " << result.message;
      }
    }
  }
}

}  // namespace
}  // namespace vampires
