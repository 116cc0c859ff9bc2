#include "explorers/ten_digit_listing.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "explorers/explorer_programs.hpp"
#include "tests/support/screen_attributes.hpp"
#include "tests/support/scripted_run.hpp"
#include "tests/support/work_dir.hpp"

namespace vampires {
namespace {

using testing::CellsAre;
using testing::kGreyOnBlue;
using testing::kLightBlueOnBlue;
using testing::kYellowOnGrey;
using testing::RunScripted;
using testing::ScopedWorkDir;
using testing::ScriptedResult;

constexpr char kFile[] = "vab10000.txt";
constexpr char kHeader[] = " Display some 10 Digit vampire numbers : (1771 of 108,625 numbers)";

// The text of line `n` (from 1) of the generated fixture files.
std::string LineText(int n) { return "entry " + std::to_string(n); }

// `count` lines "entry N", each ended by CR LF.
std::string Lines(int count) {
  std::string content;
  for (int n = 1; n <= count; ++n) content += LineText(n) + "\r\n";
  return content;
}

// How the listing shows line `n` with text `text`.
std::string Entry(int n, const std::string& text) {
  char count[16];
  std::snprintf(count, sizeof count, "%6d. ", n);
  return count + text;
}
std::string Entry(int n) { return Entry(n, LineText(n)); }

// `first`, then `keys` `times` over, then `last`.
std::string Script(const std::string& first, const std::string& keys, int times,
                   const std::string& last) {
  std::string script = first;
  for (int i = 0; i < times; ++i) script += keys;
  return script += last;
}

ScriptedResult RunExplore10On(const std::string& keys) { return RunScripted(RunExplore10, keys); }

// The screen is the listing page whose first line is `first` and which shows `count` lines of
// `lineText` (the generated fixtures' by default).
void ExpectPage(const TextScreen& screen, int first, int count,
                std::string (*lineText)(int) = LineText) {
  EXPECT_TRUE(CellsAre(screen, 1, 1, kHeader, kGreyOnBlue));
  EXPECT_EQ(screen.RowText(2), std::string(80, ' '));
  for (int i = 0; i < count; ++i) {
    const int column = i < 21 ? 1 : 41;
    const int row = 3 + i % 21;
    const std::string entry = Entry(first + i, lineText(first + i));
    EXPECT_TRUE(CellsAre(screen, column, row, entry, kGreyOnBlue)) << "line " << first + i;
    EXPECT_TRUE(CellsAre(screen, column + static_cast<int>(entry.size()), row, " "))
        << "line " << first + i << " shows more than its text";
  }
}

// The screen waits at a page prompt.
void ExpectPagePrompt(const TextScreen& screen) {
  EXPECT_TRUE(CellsAre(screen, 1, 25, "    <Esc> to quit"));
  EXPECT_TRUE(CellsAre(screen, 5, 25, "<Esc> to quit", kLightBlueOnBlue));
  EXPECT_TRUE(CellsAre(screen, 65, 25, "<Enter>", kGreyOnBlue));
}

TEST(TenDigitListing, A1771LineFilePagesThroughFortyThreeScreens) {
  ScopedWorkDir dir;
  dir.Write(kFile, Lines(1771));
  // D, a key at each of the 42 page prompts, a stray key and then q at the end text.
  const ScriptedResult run = RunExplore10On(Script("D", "<Enter>", 42, "xq"));
  // Screens: the menu, 42 page prompts, the end text twice (x, q), the menu again.
  ASSERT_GE(run.screens.size(), 46u);
  const TextScreen& menu = run.screens[0].text;
  for (int page = 1; page <= 42; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    const TextScreen& screen = run.screens[page].text;
    ExpectPage(screen, 42 * (page - 1) + 1, 42);
    ExpectPagePrompt(screen);
  }
  for (int shown : {43, 44}) {
    SCOPED_TRACE("end text, screen " + std::to_string(shown));
    const TextScreen& last = run.screens[shown].text;
    ExpectPage(last, 1765, 7);
    EXPECT_EQ(last.RowText(10), std::string(80, ' '));
    EXPECT_TRUE(CellsAre(last, 1, 11, " end of file ", kGreyOnBlue));
    EXPECT_EQ(last.RowText(12), std::string(80, ' '));
    EXPECT_TRUE(CellsAre(last, 1, 13, " Q/q : to quit... ", kGreyOnBlue));
    for (int row = 14; row <= 25; ++row) EXPECT_EQ(last.RowText(row), std::string(80, ' ')) << row;
    EXPECT_EQ(last.cursorRow, 14);
    EXPECT_EQ(last.cursorColumn, 1);
  }
  EXPECT_EQ(run.screens[45].text, menu) << "q returns to the menu";
}

TEST(TenDigitListing, AFileOfFullPagesEndsOnAFreshPage) {
  ScopedWorkDir dir;
  dir.Write(kFile, Lines(42));
  const ScriptedResult run = RunExplore10On("D<Enter>q");
  ASSERT_GE(run.screens.size(), 4u);
  ExpectPage(run.screens[1].text, 1, 42);
  ExpectPagePrompt(run.screens[1].text);
  const TextScreen& end = run.screens[2].text;
  EXPECT_TRUE(CellsAre(end, 1, 1, kHeader, kGreyOnBlue));
  EXPECT_EQ(end.RowText(2), std::string(80, ' '));
  EXPECT_TRUE(CellsAre(end, 1, 3, " end of file ", kGreyOnBlue));
  EXPECT_EQ(end.RowText(4), std::string(80, ' '));
  EXPECT_TRUE(CellsAre(end, 1, 5, " Q/q : to quit... ", kGreyOnBlue));
  for (int row = 6; row <= 25; ++row) EXPECT_EQ(end.RowText(row), std::string(80, ' ')) << row;
  EXPECT_EQ(run.screens[3].text, run.screens[0].text);
}

TEST(TenDigitListing, TheEndTextScrollsTheScreenFromRow25) {
  {
    SCOPED_TRACE("last line on row 23 of column 1: three rows");
    ScopedWorkDir dir;
    dir.Write(kFile, Lines(42 + 21));
    const ScriptedResult run = RunExplore10On("D<Enter>q");
    ASSERT_GE(run.screens.size(), 3u);
    const TextScreen& end = run.screens[2].text;
    // Line n stood on row n - 40; the header, row 2 and line 43 are gone.
    for (int n = 44; n <= 63; ++n) EXPECT_TRUE(CellsAre(end, 1, n - 43, Entry(n))) << n;
    EXPECT_TRUE(CellsAre(end, 1, 21, std::string(80, ' ')));
    EXPECT_TRUE(CellsAre(end, 1, 22, " end of file "));
    EXPECT_TRUE(CellsAre(end, 1, 23, std::string(80, ' ')));
    EXPECT_TRUE(CellsAre(end, 1, 24, " Q/q : to quit... "));
    EXPECT_TRUE(CellsAre(end, 1, 25, std::string(80, ' '), kGreyOnBlue));
  }
  {
    SCOPED_TRACE("empty file: four rows, from the end of the Esc prompt");
    ScopedWorkDir dir;
    dir.Write(kFile, "");
    const ScriptedResult run = RunExplore10On("Dq");
    ASSERT_GE(run.screens.size(), 3u);
    const TextScreen& end = run.screens[1].text;
    for (int row = 1; row <= 20; ++row) EXPECT_EQ(end.RowText(row), std::string(80, ' ')) << row;
    EXPECT_TRUE(CellsAre(end, 1, 21, "    <Esc> to quit "));
    EXPECT_TRUE(CellsAre(end, 5, 21, "<Esc> to quit", kLightBlueOnBlue));
    EXPECT_TRUE(CellsAre(end, 1, 22, " end of file "));
    EXPECT_TRUE(CellsAre(end, 1, 24, " Q/q : to quit... "));
    EXPECT_EQ(run.screens[2].text, run.screens[0].text);
  }
}

TEST(TenDigitListing, ShowsTheFirst26CharactersOfEachLine) {
  ScopedWorkDir dir;
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
  // CR LF and LF line ends, an empty line, trailing blanks kept, a last line without line end,
  // and a code 26 after it that ends the data.
  dir.Write(kFile, alphabet + "\r\n" + alphabet + "0\n\r\n  two  blanks \r\n" + alphabet +
                       "0123456789\r\nlast\x1a" + "after the end\r\n");
  const ScriptedResult run = RunExplore10On("Dq");
  ASSERT_GE(run.screens.size(), 2u);
  const TextScreen& end = run.screens[1].text;
  const std::vector<std::string> shown = {alphabet,         alphabet, "",
                                          "  two  blanks ", alphabet, "last"};
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const int row = 3 + static_cast<int>(i);
    const std::string entry = Entry(static_cast<int>(i) + 1, shown[i]);
    EXPECT_EQ(end.RowText(row), entry + std::string(80 - entry.size(), ' ')) << "row " << row;
  }
  EXPECT_TRUE(CellsAre(end, 1, 3, "     1. a"));  // line 1: five blanks and 1
  EXPECT_TRUE(CellsAre(end, 1, 10, " end of file"));
}

TEST(TenDigitListing, EscWhileListingReturnsToTheMenuAndDStartsAgain) {
  ScopedWorkDir dir;
  dir.Write(kFile, Lines(100));
  // Esc after ten lines of the first listing; the second runs to its first page prompt.
  const ScriptedResult run = RunExplore10On("D<after 10><Esc>D");
  ASSERT_GE(run.screens.size(), 3u);
  EXPECT_EQ(run.screens[1].text, run.screens[0].text) << "Esc goes back to the menu at once";
  ExpectPage(run.screens[2].text, 1, 42);
  ExpectPagePrompt(run.screens[2].text);
  // One poll per line shown, one more that found the Esc, then 42 for the second page.
  EXPECT_EQ(run.polls, 11 + 42);
}

TEST(TenDigitListing, EscAtAPagePromptEndsOnceTheNextPageHasStarted) {
  {
    SCOPED_TRACE("more lines follow");
    ScopedWorkDir dir;
    dir.Write(kFile, Lines(100));
    const ScriptedResult run = RunExplore10On("D<Esc>D<Enter><Esc>");
    ASSERT_GE(run.screens.size(), 5u);
    ExpectPage(run.screens[1].text, 1, 42);
    EXPECT_EQ(run.screens[2].text, run.screens[0].text) << "Esc at the prompt leaves";
    ExpectPage(run.screens[3].text, 1, 42);  // D again: from line 1
    ExpectPage(run.screens[4].text, 43, 42);
    // A poll for every line and one on each fresh page; none after the Esc of the prompt.
    EXPECT_EQ(run.polls, 43 + 85);
  }
  {
    SCOPED_TRACE("the file has ended: the end text follows");
    ScopedWorkDir dir;
    dir.Write(kFile, Lines(84));
    const ScriptedResult run = RunExplore10On("D<Enter><Esc><Esc>Q");
    ASSERT_GE(run.screens.size(), 6u);
    ExpectPage(run.screens[2].text, 43, 42);
    for (int shown : {3, 4}) {  // Esc is no way out of the end text
      EXPECT_TRUE(CellsAre(run.screens[shown].text, 1, 3, " end of file ")) << shown;
      EXPECT_TRUE(CellsAre(run.screens[shown].text, 1, 5, " Q/q : to quit... ")) << shown;
    }
    EXPECT_EQ(run.screens[5].text, run.screens[0].text);
  }
}

TEST(TenDigitListing, OnlyTheLettersQAndqLeaveTheEndText) {
  ScopedWorkDir dir;
  dir.Write(kFile, Lines(1));
  // Down arrives as code 0 and its scan code 80, the code of 'P': two keys, neither of them q.
  const ScriptedResult run = RunExplore10On("D<Esc>x<Down><Enter>q");
  ASSERT_GE(run.screens.size(), 7u);
  for (int shown = 1; shown <= 5; ++shown) {
    EXPECT_TRUE(CellsAre(run.screens[shown].text, 1, 5, " end of file")) << shown;
    EXPECT_TRUE(CellsAre(run.screens[shown].text, 1, 7, " Q/q : to quit...")) << shown;
  }
  EXPECT_EQ(run.screens[6].text, run.screens[0].text);
}

TEST(TenDigitListing, AMissingFileIsReportedOverTheMenu) {
  ScopedWorkDir dir;
  const std::string message = " The data file \"vab10000.txt\" is not found  <Enter>";
  ASSERT_EQ(message.size(), 51u);
  const ScriptedResult run = RunExplore10On("DxQ");
  ASSERT_GE(run.screens.size(), 3u);
  const TextScreen& menu = run.screens[0].text;
  const TextScreen& shown = run.screens[1].text;
  EXPECT_TRUE(CellsAre(shown, 16, 15, message, kYellowOnGrey));
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      if (row == 15 && column >= 16 && column < 16 + 51) continue;
      ASSERT_EQ(shown.At(column, row), menu.At(column, row)) << "(" << column << "," << row << ")";
    }
  EXPECT_EQ(shown.cursorRow, 16);
  EXPECT_EQ(shown.cursorColumn, 1);
  EXPECT_EQ(run.screens[2].text, menu) << "any key goes back to the menu";
}

// The listing file that comes with explore10, from the run directory.
std::vector<std::string> ShippedLines(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> shippedLines;
std::string ShippedLineText(int n) { return shippedLines.at(n - 1).substr(0, 26); }

TEST(TenDigitListing, TheShippedFilePagesThroughToItsEnd) {
  const std::filesystem::path shipped = std::filesystem::path(VAMPIRES_RUN_DIR) / kFile;
  if (!std::filesystem::exists(shipped))
    GTEST_SKIP() << shipped << " is not there yet: vampgen writes it when the suite is built";
  shippedLines = ShippedLines(shipped);
  ASSERT_EQ(shippedLines.size(), 1771u);
  ScopedWorkDir dir;
  std::filesystem::copy_file(shipped, dir.path() / kFile);
  const ScriptedResult run = RunExplore10On(Script("D", "<Enter>", 42, "q"));
  ASSERT_GE(run.screens.size(), 45u);
  for (int page = 1; page <= 42; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    ExpectPage(run.screens[page].text, 42 * (page - 1) + 1, 42, ShippedLineText);
  }
  const TextScreen& last = run.screens[43].text;
  ExpectPage(last, 1765, 7, ShippedLineText);
  EXPECT_TRUE(CellsAre(last, 1, 11, " end of file "));
  EXPECT_TRUE(CellsAre(last, 1, 13, " Q/q : to quit... "));
  EXPECT_EQ(run.screens[44].text, run.screens[0].text);
}

}  // namespace
}  // namespace vampires
