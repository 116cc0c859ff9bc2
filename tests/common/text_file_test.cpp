/*
 * Exercises TextFile against real files in a temporary work directory: splitting into lines,
 * single bytes, reopening, writing, and the run-time error codes of failures. A test writes its
 * bytes first, then opens a TextFile by bare name on the fixture's console, so the work directory
 * has to exist before the open. Normal results are compared directly, while calls expected to end
 * the program run inside EndOf, which hands back the status and message for checking. The last
 * test checks the errno table behind those codes without touching a file.
 */
#include "common/text_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/scripted_run.hpp"
#include "tests/support/unprivileged.hpp"
#include "tests/support/work_dir.hpp"

namespace vampires {
namespace {

using testing::ConsoleFixture;
using testing::EndOf;
using testing::ScopedWorkDir;

// The file must already be open for reading. AtEndOfData is asked before each read, so an empty
// file gives no lines at all, and a final line end adds no empty line after it.
std::vector<std::string> ReadAllLines(TextFile& file, std::size_t maxChars) {
  std::vector<std::string> lines;
  while (!file.AtEndOfData()) lines.push_back(file.ReadLine(maxChars));
  return lines;
}

// Binary mode keeps CR and LF as they stand on disk, so a comparison sees the exact line ends. A
// file that cannot be opened yields an empty string.
std::string FileContent(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(TextFile, ReadLineSplitsAtLineEndsAndStopsAtCode26) {
  struct Case {
    const char* what;
    std::string content;
    std::size_t maxChars;
    std::vector<std::string> lines;
  };
  // A limit shortens the returned text, not the reading: with 3, "abcdefgh" gives "abc", the other
  // five characters are dropped with their line end, and the next read gives "xy". The literals
  // around code 26 are split because a hex escape takes in every hex digit after it, so "\x1acd"
  // would be a single character.
  const std::vector<Case> cases = {
      {"CR LF", "ab\r\ncd\r\n", 26, {"ab", "cd"}},
      {"LF alone", "ab\ncd\n", 26, {"ab", "cd"}},
      {"mixed", "ab\ncd\r\nef\n", 26, {"ab", "cd", "ef"}},
      {"no final line end", "ab\r\ncd", 26, {"ab", "cd"}},
      {"empty lines", "\r\n\nx\r\n", 26, {"", "", "x"}},
      {"empty file", "", 26, {}},
      {"a lone CR is text", "a\rb\r\n", 26, {"a\rb"}},
      {"code 26 ends the data",
       "ab\r\n\x1a"
       "cd\r\n",
       26,
       {"ab"}},
      {"code 26 inside a line",
       "ab\x1a"
       "cd\r\n",
       26,
       {"ab"}},
      {"code 26 first",
       "\x1a"
       "ab\r\n",
       26,
       {}},
      {"long line cut, rest skipped", "abcdefgh\r\nxy\r\n", 3, {"abc", "xy"}},
      {"cut exactly before CR LF", "abc\r\nxy\r\n", 3, {"abc", "xy"}},
      {"CR LF split by the cut", "abcd\r\nxy", 4, {"abcd", "xy"}},
      {"zero characters", "abc\r\nxy\r\n", 0, {"", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before the TextFile and so destroyed after it: the directory outlives the open
    // file.
    ScopedWorkDir dir;
    dir.Write("in.txt", c.content);
    ConsoleFixture f;
    TextFile file(f.con(), "in.txt");
    file.OpenForReading();
    EXPECT_EQ(ReadAllLines(file, c.maxChars), c.lines);
    file.Close();
  }
}

TEST(TextFile, LinesLongerThanTheBufferAndManyLinesReadWhole) {
  ScopedWorkDir dir;
  std::string content;
  const std::string longLine(200000, 'x');
  content += longLine + "\r\n";
  for (int i = 0; i < 30000; ++i) content += std::to_string(i) + "\r\n";
  dir.Write("big.txt", content);
  ConsoleFixture f;
  TextFile file(f.con(), "big.txt");
  file.OpenForReading();
  EXPECT_EQ(file.ReadLine(1000000), longLine);
  // ASSERT stops at the first wrong line; EXPECT would go on to report up to 30000 failures, since
  // one slip shifts all later lines.
  for (int i = 0; i < 30000; ++i) ASSERT_EQ(file.ReadLine(26), std::to_string(i)) << "line " << i;
  EXPECT_TRUE(file.AtEndOfData());
  // Counting starts at 1 and rises with each line end: one long line and 30000 short ones make
  // 30001 line ends, hence 30002.
  EXPECT_EQ(file.line(), 30002);
  file.Close();
}

TEST(TextFile, AtEndOfDataSkipsNothingAndBytesCountLines) {
  ScopedWorkDir dir;
  dir.Write("in.txt", " 7\n\x1a");
  ConsoleFixture f;
  TextFile file(f.con(), "in.txt");
  file.OpenForReading();
  EXPECT_FALSE(file.AtEndOfData());  // a blank is data
  EXPECT_EQ(file.PeekByte(), ' ');
  EXPECT_EQ(file.NextByte(), ' ');
  EXPECT_EQ(file.NextByte(), '7');
  EXPECT_EQ(file.line(), 1);
  EXPECT_EQ(file.NextByte(), '\n');
  EXPECT_EQ(file.line(), 2);
  EXPECT_TRUE(file.AtEndOfData());
  EXPECT_TRUE(file.AtEndOfData());  // asking again consumes nothing
  EXPECT_EQ(file.NextByte(), 26);   // the marker is still there to read
  EXPECT_TRUE(file.AtEndOfData());
  EXPECT_EQ(file.PeekByte(), -1);
  EXPECT_EQ(file.NextByte(), -1);
  file.Close();
}

TEST(TextFile, ReopeningStartsAgainFromTheFirstLine) {
  ScopedWorkDir dir;
  dir.Write("in.txt", "one\r\ntwo\r\n");
  ConsoleFixture f;
  TextFile file(f.con(), "in.txt");
  file.OpenForReading();
  EXPECT_EQ(file.ReadLine(26), "one");
  file.Close();
  file.OpenForReading();
  EXPECT_EQ(file.line(), 1);
  EXPECT_EQ(file.ReadLine(26), "one");
  file.OpenForReading();  // opening an open file starts it over too
  EXPECT_EQ(file.ReadLine(26), "one");
  file.Close();
  EXPECT_FALSE(file.isOpen());
}

TEST(TextFile, WritesLinesReplacingAnOldFile) {
  ScopedWorkDir dir;
  dir.Write("out.txt", "old content that is longer\r\n");
  ConsoleFixture f;
  TextFile file(f.con(), "out.txt");
  file.CreateForWriting();
  file.WriteLine("program ended");
  file.WriteLine("");
  file.Close();
  // Lines end in LF alone, and the empty line is a lone LF. The new 15 bytes are fewer than the
  // old 28, so any old text left behind would show here.
  EXPECT_EQ(FileContent(dir.path() / "out.txt"), "program ended\n\n");
  file.OpenForReading();
  EXPECT_EQ(ReadAllLines(file, 26), (std::vector<std::string>{"program ended", ""}));
  file.Close();
}

TEST(TextFile, FileExistsLeavesTheFileClosed) {
  ScopedWorkDir dir;
  ConsoleFixture f;
  TextFile file(f.con(), "data.txt");
  EXPECT_FALSE(FileExists(file));
  EXPECT_FALSE(file.isOpen());
  std::filesystem::create_directory(dir.path() / "data.txt");
  EXPECT_FALSE(FileExists(file)) << "a folder is no data file";
  std::filesystem::remove(dir.path() / "data.txt");
  // A file of length zero still counts as there.
  dir.Write("data.txt", "");
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(file.isOpen());
}

TEST(TextFile, FailuresEndTheProgramWithTheirCodeAndPlace) {
  ScopedWorkDir dir;
  dir.Write("in.txt", "a\r\nb\r\nc\r\n");
  ConsoleFixture f;
  struct Case {
    const char* what;
    std::function<void(Console&)> action;
    int code;
    const char* message;  // empty: not checked
  };
  // The place of the fault decides the code: in "in.txt/x.txt" a regular file stands where a
  // folder is needed, which gives 3, while the absent "nodir" gives 2.
  const std::vector<Case> cases = {
      {"missing file", [](Console& con) { TextFile(con, "none.txt").OpenForReading(); }, 2,
       "Runtime error 2 at none.txt (opening for reading)."},
      {"missing folder", [](Console& con) { TextFile(con, "in.txt/x.txt").OpenForReading(); }, 3,
       ""},
      {"missing folder for writing",
       [](Console& con) { TextFile(con, "nodir/x.txt").CreateForWriting(); }, 2, ""},
      {"folder opened", [](Console& con) { TextFile(con, ".").OpenForReading(); }, 5, ""},
      {"folder created", [](Console& con) { TextFile(con, ".").CreateForWriting(); }, 5, ""},
      {"reading a closed file", [](Console& con) { TextFile(con, "in.txt").ReadLine(26); }, 103,
       "Runtime error 103 at in.txt (reading)."},
      {"end test on a closed file", [](Console& con) { TextFile(con, "in.txt").AtEndOfData(); },
       103, ""},
      {"closing a closed file", [](Console& con) { TextFile(con, "in.txt").Close(); }, 103, ""},
      {"writing a closed file", [](Console& con) { TextFile(con, "in.txt").WriteLine("x"); }, 103,
       ""},
      {"writing a file opened for reading",
       [](Console& con) {
         TextFile file(con, "in.txt");
         file.OpenForReading();
         file.ReadLine(26);
         // Two lines read put the count at 3, the line number the expected message names.
         file.ReadLine(26);
         file.WriteLine("x");
       },
       105, "Runtime error 105 at in.txt line 3 (writing)."},
      {"reading a file created for writing",
       [](Console& con) {
         TextFile file(con, "new.txt");
         file.CreateForWriting();
         file.ReadLine(26);
       },
       104, ""},
  };
  // The cases share one directory and console, so a file made by one is there for those after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramEnd end = EndOf([&] { c.action(f.con()); });
    EXPECT_EQ(end.status, c.code) << end.message;
    if (*c.message != '\0') {
      // The run-time error's line; a missing file's hint may follow it (InstalledSuite tests it).
      EXPECT_EQ(end.message.substr(0, end.message.find('\n')), c.message);
    }
  }
  // The refused write in particular must leave the file's bytes unchanged.
  EXPECT_EQ(FileContent(dir.path() / "in.txt"), "a\r\nb\r\nc\r\n") << "nothing written";
}

// File permissions do not bind the superuser: as root, the test runs as the user nobody.
TEST(TextFile, UnreadableAndUnwritableFilesAreAccessDenied) {
  testing::RunUnprivileged([] {
    ScopedWorkDir dir;
    dir.Write("locked.txt", "secret\r\n");
    chmod((dir.path() / "locked.txt").c_str(), 0);
    ConsoleFixture f;
    TextFile file(f.con(), "locked.txt");
    // The Try form returns the code to its caller, whereas CreateForWriting below ends the program
    // with it.
    EXPECT_EQ(file.TryOpenForReading(), 5);
    // Being present is not enough: a file that may not be read is reported as not existing.
    EXPECT_FALSE(FileExists(file));
    EXPECT_EQ(EndOf([&] { file.CreateForWriting(); }).status, 5);
    chmod((dir.path() / "locked.txt").c_str(), 0600);
  });
}

TEST(TextFile, AFullDiskIsAWriteError) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full on this system";
  ConsoleFixture f;
  {
    TextFile file(f.con(), "/dev/full");
    file.CreateForWriting();
    file.WriteLine("program ended");  // buffered; the failure shows when it reaches the device
    const ProgramEnd end = EndOf([&] { file.Close(); });
    EXPECT_EQ(end.status, 101);
    // The one line written moved the count to 2, so the error is placed there although it only
    // appears on closing.
    EXPECT_EQ(end.message, "Runtime error 101 at /dev/full line 2 (closing).");
    // A failed close still leaves the object closed.
    EXPECT_FALSE(file.isOpen());
  }
  {
    TextFile file(f.con(), "/dev/full");
    file.CreateForWriting();
    // 1,048,576 characters force a write to the device within WriteLine, so the error comes from
    // that call and not from Close.
    const std::string page(1 << 20, 'x');  // more than any buffer holds
    EXPECT_EQ(EndOf([&] { file.WriteLine(page); }).status, 101);
  }  // the destructor closes the failed file quietly
}

TEST(IoErrorCode, MapsCausesToRunTimeErrorCodes) {
  struct Case {
    int err;
    bool writing;
    int code;
  };
  // EIO is listed twice because the direction decides its code: 100 when reading, 101 when
  // writing.
  const Case cases[] = {
      {ENOENT, false, 2},  {ENOTDIR, false, 3}, {ENAMETOOLONG, true, 3}, {EMFILE, false, 4},
      {ENFILE, true, 4},   {EACCES, false, 5},  {EPERM, true, 5},        {EROFS, true, 5},
      {EISDIR, false, 5},  {EIO, false, 100},   {EIO, true, 101},        {ENOSPC, true, 101},
      {EDQUOT, true, 101}, {EFBIG, true, 101},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IoErrorCode(c.err, c.writing), c.code)
        << "errno " << c.err << " writing " << c.writing;
}

}  // namespace
}  // namespace vampires
