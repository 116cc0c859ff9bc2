/*
 * Checks the command line of vampgen by what a caller sees: the exit status, standard output and
 * standard error of a run. Most tests pass an argument list to Vampgen() and compare the ToolRun
 * it returns, many of them by tables of cases. The tests of --data work in a scratch folder and
 * take the files in VAMPIRES_RUN_DIR as the expected contents, so those must exist beforehand. The
 * last test starts the built program through the shell, since it needs a real standard output that
 * refuses writes.
 */
#include "vampgen/cli/vampgen_cli.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/shell_command.hpp"
#include "tests/support/vampgen_in_process.hpp"
#include "tests/support/work_dir.hpp"

namespace vampires::vampgen {
namespace {

using testing::ToolRun;
using testing::Vampgen;

TEST(VampgenCli, PrintsWhatItIsAskedFor) {
  // The six-digit counts differ by what is counted: 148 numbers have 149 pairs, because 125460 has
  // two (204 x 615 and 246 x 510). With --candidates there are 156 pairs, as pairs such as 210 x
  // 600 = 126000, where both fangs end in zero, then count too.
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"--digits", "6"}, "148\n"},
      {{"--digits=6", "--count"}, "148\n"},
      {{"--digits", "6", "--pair-count"}, "149\n"},
      {{"--digits", "6", "--pair-count", "--candidates", "--threads", "3"}, "156\n"},
      {{"--digits", "8", "--candidates", "--pair-count"}, "3399\n"},
      {{"--digits", "4", "--pairs"},
       "1260 21 60\n1395 15 93\n1435 35 41\n1530 30 51\n1827 21 87\n2187 27 81\n6880 80 86\n"},
      {{"--digits", "4", "--numbers", "--threads", "1"},
       "1260\n1395\n1435\n1530\n1827\n2187\n6880\n"},
      {{"--fangs", "125460"}, "125460 = 204 x 615\n125460 = 246 x 510\n"},
      {{"--fangs", "126000"}, "126000 has no fang pairs\n"},
      {{"--fangs", "126000", "--candidates"}, "126000 = 210 x 600\n"},
      {{"--fangs", "999983"}, "999983 has no fang pairs\n"},  // a prime
      {{"--fangs", "123456"}, "123456 has no fang pairs\n"},
      {{"--fangs", "1234567"}, "1234567 has no fang pairs\n"},  // odd digit count
  };
  for (const Case& c : cases) {
    // Reads two arguments without a check, so a case added to this table needs at least two.
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const ToolRun run = Vampgen(c.args);
    // A number without fang pairs is an answer and not an error: those cases too must end with the
    // success status and an empty standard error.
    EXPECT_EQ(run.status, kStatusOk);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
}

TEST(VampgenCli, SixDigitNumbersListedInOrder) {
  const ToolRun run = Vampgen({"--digits", "6", "--numbers"});
  ASSERT_EQ(run.status, kStatusOk);
  std::istringstream lines(run.out);
  std::vector<std::uint64_t> numbers;
  for (std::uint64_t n; lines >> n;) numbers.push_back(n);
  // Stops the test on a wrong size, because front() and back() below are undefined on an empty
  // vector.
  ASSERT_EQ(numbers.size(), 148u);
  EXPECT_EQ(numbers.front(), 102510u);
  EXPECT_EQ(numbers.back(), 939658u);
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
  // is_sorted accepts equal neighbours, so repeats need a check of their own. In a sorted list
  // equal values stand side by side, so looking at neighbours is enough: 125460, with its two
  // pairs, must be listed once.
  EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
}

TEST(VampgenCli, UsageErrorsExitTwoWithAMessage) {
  // Many cases sit just outside a limit: shards 0/3 and 4/3 on either side of 1 to 3, or a range
  // 1000:100000 that passes 10000, the next power of ten. The range ending at 18446744073709551615
  // reaches the largest 64-bit value, so its ends still parse as numbers and it is the digit
  // count, 20, that is refused.
  struct Case {
    std::vector<std::string> args;
    // A part of the message, looked for anywhere in standard error; where it ends in a quoted
    // value, it also checks that the refused argument is shown back to the user.
    std::string message;
  } cases[] = {
      {{}, "nothing to do"},
      {{"--digits", "7"}, "the digit count must be even, from 4 to 18: '7'"},
      {{"--digits", "2"}, "from 4 to 18: '2'"},
      {{"--digits", "20"}, "from 4 to 18: '20'"},
      {{"--digits", "ten"}, "from 4 to 18: 'ten'"},
      {{"--digits", "-6"}, "from 4 to 18: '-6'"},
      {{"--range", "1000000000000000000:1000000000000000001"},
       "--range needs products of one even digit count from 4 to 18"},
      {{"--range", "10000000000000000000:18446744073709551615"},
       "--range needs products of one even digit count from 4 to 18"},
      {{"--digits"}, "option --digits needs a value"},
      {{"--fangs", "12a"}, "--fangs needs a positive whole number"},
      {{"--fangs", "-125460"}, "--fangs needs a positive whole number"},
      {{"--fangs", "0"}, "--fangs needs a positive whole number"},
      {{"--fangs", "0125460"}, "without leading zeros"},
      {{"--fangs", "1234567890123456789"}, "up to 18 digits"},
      {{"--fangs", "99999999999999999999999"}, "up to 18 digits"},
      {{"--threads", "0", "--digits", "6"}, "the thread count must be from 1 to 1024: '0'"},
      {{"--digits", "6", "--fangs", "125460"},
       "give only one of --digits (or --range), --fangs and --data"},
      {{"--range", "100000:200000", "--data", "x"},
       "give only one of --digits (or --range), --fangs and --data"},
      {{"--digits", "6", "--pairs", "--numbers"},
       "give only one of --count, --pair-count, --pairs, --numbers"},
      {{"--pairs", "--count", "--digits", "6"},
       "give only one of --count, --pair-count, --pairs, --numbers"},
      {{"--digits", "6", "--digits", "8"}, "option --digits given twice"},
      {{"--digits", "6", "--digits=6"}, "option --digits given twice"},
      {{"--digits", "6", "--count", "--count"}, "option --count given twice"},
      {{"-h", "--help"}, "option --help given twice"},
      {{"--pairs"}, "nothing to do"},
      {{"--fangs", "125460", "--pairs"},
       "--count, --pair-count, --pairs and --numbers need --digits or --range"},
      {{"--fangs", "125460", "--shard", "1/2"}, "--shard needs --digits or --range"},
      {{"--data", "x", "--checkpoint", "c"}, "--checkpoint needs --digits or --range"},
      {{"--data", "x", "--candidates"}, "--candidates does not go with --data"},
      {{"--range", "1000:2000:3000"},
       "--range needs LOW:HIGH, two whole numbers: '1000:2000:3000'"},
      {{"--range", "1000"}, "--range needs LOW:HIGH"},
      {{"--range", "2000:1000"}, "--range needs LOW below HIGH"},
      {{"--range", "1000:1000"}, "--range needs LOW below HIGH"},
      {{"--range", "100:1000"}, "--range needs products of one even digit count"},
      {{"--range", "1000:100000"}, "(HIGH at most the next power of ten)"},
      {{"--range", "100000:200000", "--digits", "8"},
       "--range 100000:200000 holds products of 6 digits, not 8"},
      {{"--digits", "8", "--shard", "0/3"}, "--shard needs K/N with 1 <= K <= N"},
      {{"--digits", "8", "--shard", "4/3"}, "--shard needs K/N with 1 <= K <= N"},
      {{"--digits", "8", "--shard", "1-3"}, "--shard needs K/N"},
      {{"--digits", "8", "--pairs", "--checkpoint", "c"},
       "--checkpoint with --pairs or --numbers needs --output FILE"},
      {{"--digits", "8", "--checkpoint", "c", "--output", "c"}, "two different files"},
      {{"--digits", "8", "--estimate", "--pairs"}, "--estimate prints only the expected time"},
      {{"--digits", "8", "--checkpoint", ""}, "option --checkpoint needs a file name"},
      {{"--digits", "6", "--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--pairs=yes", "--digits", "6"}, "option --pairs takes no value"},
      {{"six"}, "unexpected argument 'six'"},
  };
  for (const Case& c : cases) {
    std::string line;
    // Joined in a loop, and not by index, because the first case has no arguments at all.
    for (const std::string& arg : c.args) line += arg + " ";
    SCOPED_TRACE(line);
    const ToolRun run = Vampgen(c.args);
    EXPECT_EQ(run.status, kStatusUsage);
    // A refused command leaves standard output empty, so that a program reading it does not take
    // an error for a result.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("vampgen: "), std::string::npos);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Try 'vampgen --help'."), std::string::npos);
  }
}

// Small work is simply timed whole, with no margin to give; a sample of larger work states its
// margin and what it timed.
TEST(VampgenCli, AnEstimateTimesSmallWorkWholeAndSaysWhatItSampled) {
  // The thread count is given so that the text to match does not depend on the machine.
  const ToolRun small = Vampgen({"--digits", "8", "--estimate", "--threads", "2"});
  EXPECT_EQ(small.status, kStatusOk);
  // Position 0 means that the output begins with this word. The time that follows varies from run
  // to run, so the checks match only the fixed text around it.
  EXPECT_EQ(small.out.find("about "), 0u) << small.out;
  EXPECT_NE(small.out.find(" for 8 digits on 2 threads: 2481284 candidate pairs at "),
            std::string::npos)
      << small.out;
  EXPECT_NE(small.out.find("timed on the whole search\n"), std::string::npos) << small.out;
  EXPECT_EQ(small.out.find("give or take"), std::string::npos) << small.out;

  // A whole 16-digit length is hours of work: a second's sample of it is scaled.
  const ToolRun large = Vampgen({"--digits", "16", "--estimate", "--threads", "2"});
  EXPECT_EQ(large.status, kStatusOk);
  // Only the fixed end of the band count is matched below: how many of the 80000 bands a sample
  // gets through depends on the speed of the machine.
  EXPECT_NE(large.out.find(" (give or take 25 %) for 16 digits on 2 threads: "),
            std::string::npos)
      << large.out;
  EXPECT_NE(large.out.find(" of 80000 bands\n"), std::string::npos) << large.out;
}

TEST(VampgenCli, HelpNamesEveryOption) {
  const ToolRun run = Vampgen({"--help"});
  EXPECT_EQ(run.status, kStatusOk);
  // This list is written out by hand, so a new option is checked only once it is added here.
  for (const char* option :
       {"--digits", "--range", "--shard", "--count", "--pair-count", "--pairs", "--numbers",
        "--candidates", "--threads", "--checkpoint", "--output", "--estimate", "--mpi", "--fangs",
        "--data", "--kernel", "--help", "--version"}) {
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  }
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // output begins with the name.
  EXPECT_EQ(Vampgen({"--version"}).out.rfind("vampgen ", 0), 0u);
  // It reads whole in an 80-column terminal, and so does the man page made from it.
  std::istringstream lines(run.out);
  // size() counts bytes, so a character outside ASCII would count as more than one column.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

// The help says a <= b of the searches and a < b of the data files; both hold.
TEST(VampgenCli, HelpSaysTrulyWhereTheFangsMayBeEqual) {
  const std::string help = Vampgen({"--help"}).out;
  // The help text is checked first, then the searches and the data file it speaks of, so a change
  // of either the wording or the behaviour shows up here.
  EXPECT_NE(help.find("fangs a <= b"), std::string::npos);
  EXPECT_NE(help.find("the first is 72576 x 72576 = 5267275776."), std::string::npos);
  EXPECT_NE(help.find("(pairs with a < b: they leave out 72576 x 72576)"), std::string::npos);
  const std::string ten = Vampgen({"--digits", "10", "--pairs"}).out;
  // The line breaks on both sides make this match a whole line, product and both fangs.
  EXPECT_NE(ten.find("\n5267275776 72576 72576\n"), std::string::npos);
  EXPECT_EQ(Vampgen({"--digits", "8", "--pairs"}).out.find(" 72576 72576"), std::string::npos);
  const std::string data =
      testing::ReadFileText(std::filesystem::path(VAMPIRES_RUN_DIR) / "vamp10gh.txt");
  EXPECT_EQ(data.find("72576 72576"), std::string::npos);
  // The number does occur in the file with other partners, so the check above does not pass merely
  // because the file is empty or lacks it.
  EXPECT_NE(data.find("72576 "), std::string::npos);
}

// A short run shows no progress line, even on a terminal.
TEST(VampgenCli, NoProgressLineForAShortRun) {
  const ToolRun run = Vampgen({"--digits", "8"}, true);
  EXPECT_EQ(run.out, "3228\n");
  EXPECT_EQ(run.err, "");
}

TEST(VampgenCli, DataWritesTheFourFilesAndReportsFailure) {
  testing::ScopedWorkDir dir;
  const ToolRun run = Vampgen({"--data", dir.path().string(), "--threads", "2"});
  ASSERT_EQ(run.status, kStatusOk) << run.err;
  for (const char* name : {"vamp6gph.dat", "vamp8gph.dat", "vamp10gh.txt", "vab10000.txt"}) {
    SCOPED_TRACE(name);
    // The same files as the build writes into the run directory.
    EXPECT_EQ(testing::ReadFileText(dir.path() / name),
              testing::ReadFileText(std::filesystem::path(VAMPIRES_RUN_DIR) / name));
  }
  // Four entries in all: a temporary file left behind would make it five.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 4);

  const ToolRun missing = Vampgen({"--data", (dir.path() / "nowhere").string()});
  // The arguments are well formed and it is the file system that fails them, hence the failure
  // status and not the one for usage errors.
  EXPECT_EQ(missing.status, kStatusFailure);
  EXPECT_NE(missing.err.find("not a directory"), std::string::npos) << missing.err;
}

// The data folder may hold things of others' and our own dead runs' temporary files: only the
// latter go, known by what they hold (the first bytes of the file they were to become), not by
// their names alone; and a file that cannot be written is named in the message.
TEST(VampgenCli, DataLeavesForeignFilesAloneAndNamesTheFileItCannotWrite) {
  testing::ScopedWorkDir dir;
  const auto runFile = [](const char* name) {
    return testing::ReadFileText(std::filesystem::path(VAMPIRES_RUN_DIR) / name);
  };
  // Real contents, from which the cases below cut the beginnings that a killed run would have
  // left.
  const std::string ten = runFile("vamp10gh.txt"), listing = runFile("vab10000.txt");
  struct Case {
    const char* what;
    const char* name;
    std::string content;  // what the file holds; `folder`: a folder is made instead
    // `held` keeps the file locked by an open descriptor while vampgen runs; `stays` says whether
    // the entry must still exist afterwards. The case being written has the right name and the
    // right first bytes, so only its lock sets it apart from a dead run's file.
    bool folder, held, stays;
  } cases[] = {
      {"another's folder", "vamp6gph.dat.partial", "", true, false, true},
      {"a folder named as ours", ".vamp8gph.dat.vampgen-abcdef", "", true, false, true},
      {"a dead run's", ".vamp10gh.txt.vampgen-Zq81xP", ten.substr(0, 5000), false, false, false},
      {"killed before its rename", ".vab10000.txt.vampgen-w7Kd2Q", listing, false, false, false},
      {"being written", ".vab10000.txt.vampgen-a1b2c3", listing.substr(0, 100), false, true, true},
      {"someone's notes", ".vamp6gph.dat.vampgen-N0t3s1", "my notes\n", false, false, true},
      {"another file's start", ".vamp10gh.txt.vampgen-Lk44zz", listing.substr(0, 200), false, false,
       true},
      {"empty: nothing in it says it is ours", ".vamp8gph.dat.vampgen-e0e0e0", "", false, false,
       true},
  };
  std::vector<int> writers;  // writers that still hold their locks
  for (const Case& c : cases) {
    const std::filesystem::path path = dir.path() / c.name;
    if (c.folder) {
      std::filesystem::create_directory(path);
      continue;
    }
    dir.Write(c.name, c.content);
    if (c.held) {
      writers.push_back(open(path.c_str(), O_RDONLY));
      // A flock lock belongs to the open file and not to the process, so it also stands against
      // another open of the same file within this process. A read-only descriptor is enough for
      // it.
      ASSERT_EQ(flock(writers.back(), LOCK_EX), 0);
    }
  }
  const ToolRun run = Vampgen({"--data", dir.path().string(), "--threads", "2"});
  // Closing drops the locks. It comes after the run, which must find them held, and before the
  // assertion, which would leave the test with the descriptors still open.
  for (const int writer : writers) close(writer);
  ASSERT_EQ(run.status, kStatusOk) << run.err;
  for (const Case& c : cases) {
    EXPECT_EQ(std::filesystem::exists(dir.path() / c.name), c.stays) << c.what;
    // Clears the way for the count below, which should see the four data files alone. A path that
    // is already gone is no error for remove_all.
    std::filesystem::remove_all(dir.path() / c.name);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 4);

  std::filesystem::remove(dir.path() / "vamp8gph.dat");
  // A plain file cannot be renamed over a folder, which gives the "Is a directory" of the message
  // below. The folder inside it keeps it from being empty, so a simple removal of the folder would
  // fail as well.
  std::filesystem::create_directories(dir.path() / "vamp8gph.dat" / "taken");
  const ToolRun blocked = Vampgen({"--data", dir.path().string(), "--threads", "2"});
  EXPECT_EQ(blocked.status, kStatusFailure);
  // The whole of standard error is compared, so one failure must give exactly one message, with
  // the full path in it.
  EXPECT_EQ(blocked.err, "vampgen: cannot replace " + (dir.path() / "vamp8gph.dat").string() +
                             ": Is a directory\n");
  // Nothing of ours is left behind.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    // The mark that the names of the temporary files carry, as in the cases above.
    EXPECT_EQ(entry.path().filename().string().find(".vampgen-"), std::string::npos)
        << entry.path();
  }
}

// Every failed write to standard output is told on standard error, with a failing status.
TEST(VampgenCli, AFullStandardOutputIsAnError) {
  // Every write to this device fails with "no space left", which stands in for a full disk.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  const std::string program =
      testing::Quote((std::filesystem::path(VAMPIRES_RUN_DIR) / "vampgen").string());
  // Long listings and one-line answers are both tried: a short output may stay in a buffer until
  // the program ends, so its error can come as late as the last flush.
  for (const char* args :
       {"--digits 6 --pairs", "--digits 8 --numbers", "--digits 6", "--digits 6 --pair-count",
        "--help", "--version", "--fangs 125460", "--fangs 126000", "--digits 8 --estimate"}) {
    SCOPED_TRACE(args);
    int status = 0;
    // The order of the redirections matters: standard error first takes over the captured output,
    // and only then does standard output go to /dev/full. The other way round both would end there
    // and the message would be lost.
    const std::string err = testing::Shell(program + " " + args + " 2>&1 >/dev/full", &status);
    EXPECT_EQ(status, kStatusFailure);
    EXPECT_EQ(err, "vampgen: cannot write standard output: No space left on device\n");
  }
}

}  // namespace
}  // namespace vampires::vampgen
