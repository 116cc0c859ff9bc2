#include "explorers/candidate_search.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/mark_digits.hpp"
#include "common/text_file.hpp"
#include "explorers/explorer_programs.hpp"
#include "tests/support/screen_attributes.hpp"
#include "tests/support/scripted_run.hpp"
#include "tests/support/unprivileged.hpp"
#include "tests/support/work_dir.hpp"

namespace vampires {
namespace {

using testing::CellsAre;
using testing::ConsoleFixture;
using testing::kGreyOnBlue;
using testing::kLightBlueOnBlue;
using testing::RunScripted;
using testing::ScopedWorkDir;

struct Candidate {
  int32_t a, b, p;
  long pair;  // the pair's number in the walk, from 1: the poll that precedes its product
};

// The candidates as the straightforward search finds them, with the character-by-character test.
std::vector<Candidate> ReferenceCandidates(const SearchSettings& s) {
  std::vector<Candidate> found;
  long pair = 0;
  const int m = 2 * s.fangDigits;
  for (int32_t a = s.firstFang; a <= s.lastFang; ++a) {
    for (int32_t b = a; b <= s.lastFang; ++b) {
      ++pair;
      const int32_t p = a * b;
      if (p <= s.threshold) continue;
      const std::string fang = std::to_string(a) + std::to_string(b);
      std::string product = std::to_string(p);
      if (static_cast<int>(fang.size()) == m && static_cast<int>(product.size()) == m &&
          MarkDigits(fang, product))
        found.push_back({a, b, p, pair});
    }
  }
  return found;
}

std::string EntryText(int number, const Candidate& c) {
  char text[64];
  std::snprintf(text, sizeof text, "%5d. %d x %d = %d", number, c.a, c.b, c.p);
  return text;
}

struct Place {
  int page, column, row;
};

int PerPage(const SearchSettings& s) {
  int columns = 0;
  for (int column = 1; column <= s.listColumnLimit; column += s.listColumnStep) ++columns;
  return columns * 22;
}

// Where entry `number` (from 1) stands: its page (from 0), column and row.
Place PlaceOf(const SearchSettings& s, int number) {
  const int onPage = (number - 1) % PerPage(s);
  return {(number - 1) / PerPage(s), 1 + s.listColumnStep * (onPage / 22), 3 + onPage % 22};
}

// The search on its own console, stopped by Esc at the poll after pair `pairs` (or run to its end
// when pairs < 0, with `keys` for the closing message).
struct StoppedRun {
  ConsoleFixture fixture;
  explicit StoppedRun(const SearchSettings& s, long pairs, const std::string& keys = "")
      : fixture(pairs < 0 ? keys : "<after " + std::to_string(pairs) + "><Esc>" + keys) {
    SearchCandidates(fixture.con(), s);
  }
  const TextScreen& screen() const { return fixture.screen(); }
};

// Every entry from `first` to `last` stands at its place of the page, and nothing else is listed.
void ExpectPage(const TextScreen& screen, const SearchSettings& s,
                const std::vector<Candidate>& all, int first, int last) {
  std::vector<std::string> rows(25, std::string(80, ' '));
  for (int number = first; number <= last; ++number) {
    const Place place = PlaceOf(s, number);
    ASSERT_EQ(place.page, PlaceOf(s, first).page);
    const std::string text = EntryText(number, all[number - 1]);
    rows[place.row - 1].replace(place.column - 1, text.size(), text);
  }
  for (int row = 3; row <= 24; ++row)
    EXPECT_EQ(screen.RowText(row), rows[row - 1]) << "row " << row;
}

void ExpectWorkingScreen(const TextScreen& screen, const SearchSettings& s) {
  EXPECT_TRUE(CellsAre(screen, 1, 1, std::string(s.header), kGreyOnBlue));
  EXPECT_TRUE(CellsAre(screen, 5, 25, "<Esc> to quit", kLightBlueOnBlue));
  EXPECT_TRUE(testing::AttrsAre(screen, 1, 2, 80, 24, kGreyOnBlue));
}

class Explore6Search : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { all_ = new std::vector<Candidate>(ReferenceCandidates(kSearch6)); }
  static void TearDownTestSuite() { delete all_; }
  static const std::vector<Candidate>& all() { return *all_; }
  static inline std::vector<Candidate>* all_ = nullptr;
};

TEST_F(Explore6Search, TheReferenceFindsTheKnownCandidates) {
  ASSERT_EQ(all().size(), 156u);
  EXPECT_EQ(EntryText(1, all().front()), "    1. 135 x 801 = 108135");
  EXPECT_EQ(EntryText(156, all().back()), "  156. 953 x 986 = 939658");
}

TEST_F(Explore6Search, FillsThreePagesOf66And66And24) {
  {
    SCOPED_TRACE("page 1 just before its 66th entry");
    StoppedRun run(kSearch6, all()[64].pair);
    ExpectWorkingScreen(run.screen(), kSearch6);
    ExpectPage(run.screen(), kSearch6, all(), 1, 65);
  }
  {
    SCOPED_TRACE("the 66th entry clears the page at once; the progress line stays away");
    StoppedRun run(kSearch6, all()[65].pair);
    ExpectWorkingScreen(run.screen(), kSearch6);
    EXPECT_EQ(run.screen().RowText(1),
              std::string(kSearch6.header) + std::string(80 - kSearch6.header.size(), ' '));
    ExpectPage(run.screen(), kSearch6, all(), 66, 65);  // nothing listed
  }
  {
    SCOPED_TRACE("page 2 just before its 66th entry");
    StoppedRun run(kSearch6, all()[130].pair);
    ExpectPage(run.screen(), kSearch6, all(), 67, 131);
    EXPECT_TRUE(CellsAre(run.screen(), 1, 3, "   67. "));
  }
  {
    SCOPED_TRACE("page 3 under the closing message");
    StoppedRun run(kSearch6, -1, "<Enter>");
    const TextScreen& screen = run.screen();
    ExpectWorkingScreen(screen, kSearch6);
    EXPECT_TRUE(CellsAre(screen, 26, 4, "  156. 953 x 986 = 939658", kGreyOnBlue));
    EXPECT_TRUE(CellsAre(screen, 40, 8, "Of the 156 candidates found,", kGreyOnBlue));
    EXPECT_TRUE(CellsAre(screen, 40, 9, "8 are disqualified.  See the web site", kGreyOnBlue));
    EXPECT_TRUE(CellsAre(screen, 40, 10, "oeis.org/A014575", kGreyOnBlue));
    EXPECT_TRUE(CellsAre(screen, 40, 11, "for details.", kGreyOnBlue));
    EXPECT_TRUE(CellsAre(screen, 70, 24, "<Enter>", kGreyOnBlue));
    // the message stands beside the entries of this page and covers none of them
    std::vector<std::string> rows(25, std::string(80, ' '));
    for (int number = 133; number <= 156; ++number) {
      const Place place = PlaceOf(kSearch6, number);
      EXPECT_EQ(place.page, 2);
      EXPECT_TRUE(CellsAre(screen, place.column, place.row, EntryText(number, all()[number - 1])));
    }
    EXPECT_TRUE(CellsAre(screen, 1, 24, "  154. "));
    EXPECT_EQ(screen.Text(26, 5, 25), std::string(25, ' '));
    // the last pair stays on the progress line
    EXPECT_TRUE(CellsAre(screen, 50, 1, "999 x 999 = 998001", kGreyOnBlue));
  }
}

TEST_F(Explore6Search, ListsEveryPairOfARepeatedProductAndFangsEndingInZero) {
  std::vector<std::string> entries;
  for (std::size_t i = 0; i < all().size(); ++i)
    entries.push_back(EntryText(static_cast<int>(i) + 1, all()[i]).substr(7));
  for (const char* pair : {"210 x 600 = 126000", "204 x 615 = 125460", "246 x 510 = 125460"})
    EXPECT_NE(std::find(entries.begin(), entries.end(), pair), entries.end()) << pair;
  // and the screen shows them where the walk puts them
  for (std::size_t i = 0; i < all().size(); ++i) {
    if (all()[i].p != 126000 && all()[i].p != 125460) continue;
    const int number = static_cast<int>(i) + 1;
    StoppedRun run(kSearch6, all()[i].pair);
    const Place place = PlaceOf(kSearch6, number);
    EXPECT_TRUE(
        CellsAre(run.screen(), place.column, place.row, EntryText(number, all()[i]), kGreyOnBlue));
  }
}

TEST_F(Explore6Search, AProductNotAboveTheThresholdIsOnTheProgressLineOnly) {
  StoppedRun before(kSearch6, 0);
  EXPECT_TRUE(CellsAre(before.screen(), 50, 1, "100 x       ", kGreyOnBlue));
  StoppedRun run(kSearch6, 1);
  EXPECT_TRUE(CellsAre(run.screen(), 50, 1, "100 x 100 =  10000", kGreyOnBlue));
  ExpectPage(run.screen(), kSearch6, all(), 1, 0);
  EXPECT_EQ(run.screen().cursorColumn, 68);
  EXPECT_EQ(run.screen().cursorRow, 1);
  EXPECT_EQ(run.fixture.frontend().pollCount(), 2);  // one poll per pair, before its product
}

TEST_F(Explore6Search, EscStopsWithinOnePairWithNoClosingMessage) {
  const long pairs = all()[0].pair - 1;  // the pair before the first candidate
  StoppedRun run(kSearch6, pairs);
  EXPECT_EQ(run.fixture.frontend().pollCount(), pairs + 1);
  EXPECT_EQ(run.fixture.frontend().keysLeft(), 0u);
  EXPECT_TRUE(CellsAre(run.screen(), 50, 1, "135 x 800 = 108000"));
  ExpectPage(run.screen(), kSearch6, all(), 1, 0);
  EXPECT_EQ(run.screen().Text(40, 8, 28), std::string(28, ' '));
}

TEST_F(Explore6Search, KeysOtherThanEscAreReadAndIgnored) {
  ConsoleFixture fixture("<after 10>x<after 10><Down><after 10><Esc>");
  SearchCandidates(fixture.con(), kSearch6);
  // x at pair 11, Down at 22 and its second code at 23 (from the console's queue, no poll of the
  // front-end), Esc at the 33rd poll of the front-end: stopped before the 34th product
  EXPECT_EQ(fixture.frontend().pollCount(), 33);
  EXPECT_TRUE(CellsAre(fixture.screen(), 50, 1, "100 x 132 =  13200"));
}

TEST_F(Explore6Search, AWholeProgramRunAndSAgainStartAfresh) {
  // S stopped in its first page, S again run to its end, then Q and the credits
  const std::string keys = "S<after " + std::to_string(all()[9].pair) + "><Esc>S<Enter>Q<Enter>";
  const auto result = RunScripted(RunExplore6, keys);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.keysLeft, 0u);
  ASSERT_EQ(result.screens.size(), 6u);  // menu, menu, closing message, menu, credits, the end
  const TextScreen& closing = result.screens[2].text;
  EXPECT_TRUE(CellsAre(closing, 1, 3, "  133. " + EntryText(133, all()[132]).substr(7)));
  EXPECT_TRUE(CellsAre(closing, 26, 4, "  156. 953 x 986 = 939658"));
  EXPECT_TRUE(CellsAre(closing, 40, 8, "Of the 156 candidates found,"));
}

// The progress line and the screen at every poll, against the straightforward search that
// formats b and p anew for every pair: the shortcuts must never show.
class RecordingFrontend : public Frontend {
 public:
  explicit RecordingFrontend(long stopAfter) : stopAfter_(stopAfter) {}
  std::optional<Key> Poll(const Display& display) override {
    ++polls_;
    const TextScreen& s = display.text;
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&](uint64_t v) { hash = (hash ^ v) * 1099511628211ull; };
    const int rows = polls_ % 64 == 0 ? kRows : 1;  // the whole screen now and then
    for (int i = 0; i < rows * kColumns; ++i)
      mix(static_cast<uint8_t>(s.cells[i].ch) | s.cells[i].attr << 8);
    mix(s.cursorColumn * 100 + s.cursorRow);
    hashes_.push_back(hash);
    if (polls_ > stopAfter_) return Key::Char(27);
    return std::nullopt;
  }
  Key Read(const Display& display) override {
    last_ = display.text;
    return Key::Char(13);
  }
  void Finish(const Display&) override {}
  const std::vector<uint64_t>& hashes() const { return hashes_; }
  const TextScreen& last() const { return last_; }

 private:
  long stopAfter_;
  long polls_ = 0;
  std::vector<uint64_t> hashes_;
  TextScreen last_;
};

void StraightforwardSearch(Console& con, const SearchSettings& s) {
  auto prompt = [&] {
    con.SetTextColor(9);
    con.MoveCursor(5, 25);
    con.WriteText("<Esc> to quit");
    con.SetTextColor(7);
  };
  con.SetTextColor(7);
  con.SetBackground(1);
  con.ClearScreen();
  con.WriteText(s.header);
  con.WriteLineEnd();
  int count = 0, row = 3, column = 1, lastKey = -1;
  prompt();
  for (int32_t a = s.firstFang; a <= s.lastFang; ++a) {
    con.MoveCursor(s.firstPartColumn, 1);
    con.WriteInt(a);
    con.WriteText(" x");
    for (int32_t b = a; b <= s.lastFang; ++b) {
      if (con.KeyWaiting()) lastKey = con.ReadKey();
      if (lastKey == 27) return;
      const int32_t p = a * b;
      con.MoveCursor(56, 1);
      con.WriteInt(b);
      con.WriteText(" = ");
      con.WriteInt(p, 2 * s.fangDigits);
      if (p <= s.threshold) continue;
      const std::string fang = std::to_string(a) + std::to_string(b);
      std::string product = std::to_string(p);
      if (!MarkDigits(fang, product)) continue;
      ++count;
      con.MoveCursor(column, row);
      con.WriteInt(count, 5);
      con.WriteText(". ");
      con.WriteInt(a);
      con.WriteText(" x ");
      con.WriteInt(b);
      con.WriteText(" = ");
      con.WriteInt(p);
      if (++row < 25) continue;
      row = 3;
      column += s.listColumnStep;
      if (column <= s.listColumnLimit) continue;
      column = 1;
      con.ClearScreen();
      con.MoveCursor(1, 1);
      con.WriteText(s.header);
      con.WriteLineEnd();
      prompt();
    }
  }
  if (s.ending == SearchEnding::ClosingMessage) ShowClosingMessage(con);
}

void ExpectSameScreensAsStraightforward(const SearchSettings& s, long stopAfter) {
  ScopedWorkDir dir;  // for the marker file of a complete explore8 walk
  RecordingFrontend fast(stopAfter), plain(stopAfter);
  RunOnFrontend(fast, [&](Console& con) { SearchCandidates(con, s); });
  RunOnFrontend(plain, [&](Console& con) { StraightforwardSearch(con, s); });
  ASSERT_EQ(fast.hashes().size(), plain.hashes().size());
  for (std::size_t i = 0; i < fast.hashes().size(); ++i)
    ASSERT_EQ(fast.hashes()[i], plain.hashes()[i]) << "the screens differ at poll " << i + 1;
  EXPECT_EQ(fast.last(), plain.last());
}

TEST(CandidateSearchScreens, Explore6ShowsAtEveryPollWhatTheStraightforwardSearchShows) {
  ExpectSameScreensAsStraightforward(kSearch6, 1L << 40);
}

TEST(CandidateSearchScreens, Explore8ShowsAtEveryPollWhatTheStraightforwardSearchShows) {
  // the first fangs 1000 to 1004: seven-digit products with their leading blank, the threshold
  SCOPED_TRACE("from the first pair");
  ExpectSameScreensAsStraightforward(kSearch8, 45000);
  // the last thousand first fangs: most candidates, page breaks, the end of the walk
  SCOPED_TRACE("the first fangs 9000 to 9999");
  SearchSettings tail = kSearch8;
  tail.firstFang = 9000;
  ExpectSameScreensAsStraightforward(tail, 1L << 40);
}

TEST(Explore8Search, TheFirstCandidateAndTheProgressLine) {
  StoppedRun first(kSearch8, 1);
  ExpectWorkingScreen(first.screen(), kSearch8);
  EXPECT_TRUE(CellsAre(first.screen(), 49, 1, "1000 x 1000 =  1000000", kGreyOnBlue));
  // the pair of the first candidate: (1034 - 1000) first fangs before it, each of 10000 - a pairs
  long pair = 0;
  for (int a = 1000; a < 1034; ++a) pair += 10000 - a;
  pair += 9851 - 1034 + 1;
  StoppedRun before(kSearch8, pair - 1);
  EXPECT_EQ(before.screen().Text(1, 3, 29), std::string(29, ' '));
  StoppedRun run(kSearch8, pair);
  EXPECT_TRUE(CellsAre(run.screen(), 1, 3, "    1. 1034 x 9851 = 10185934", kGreyOnBlue));
  EXPECT_TRUE(CellsAre(run.screen(), 49, 1, "1034 x 9851 = 10185934", kGreyOnBlue));
}

// explore8 from a late first fang: a short walk to the marker file.
SearchSettings ShortExplore8() {
  SearchSettings s = kSearch8;
  s.firstFang = 9990;
  return s;
}

TEST(Explore8Search, EndsByReplacingEndTxtAndReturningAtOnce) {
  ScopedWorkDir dir;
  dir.Write("end.txt", "an older marker, longer than the new one\r\n");
  const auto result = RunScripted([](Console& con) { SearchCandidates(con, ShortExplore8()); }, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.screens.size(), 1u);  // nothing waited for a key
  EXPECT_EQ(testing::ReadFileText(dir.path() / "end.txt"), "program ended\n");
}

TEST(Explore8Search, EscWritesNoMarkerFile) {
  ScopedWorkDir dir;
  StoppedRun run(ShortExplore8(), 20);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "end.txt"));
  EXPECT_EQ(run.fixture.frontend().pollCount(), 21);
}

TEST(Explore8Search, AMarkerFileThatCannotBeWrittenIsARunTimeError) {
  struct Case {
    const char* what;
    std::function<void(const ScopedWorkDir&)> prepare;
    int code;
  };
  const std::vector<Case> cases = {
      {"a folder named end.txt",
       [](const ScopedWorkDir& d) { std::filesystem::create_directory(d.path() / "end.txt"); },
       IoErrorCode(EISDIR, true)},
      {"a full disk",
       [](const ScopedWorkDir& d) {
         std::filesystem::create_symlink("/dev/full", d.path() / "end.txt");
       },
       IoErrorCode(ENOSPC, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedWorkDir dir;
    c.prepare(dir);
    const auto result =
        RunScripted([](Console& con) { SearchCandidates(con, ShortExplore8()); }, "");
    EXPECT_NE(c.code, 0);
    EXPECT_EQ(result.status, c.code);
    EXPECT_EQ(result.message.rfind("Runtime error " + std::to_string(c.code) + " at ", 0), 0u)
        << result.message;
  }
}

// The superuser writes into read-only folders: as root, the test runs as the user nobody.
TEST(Explore8Search, AReadOnlyFolderIsARunTimeError) {
  testing::RunUnprivileged([] {
    ScopedWorkDir dir;
    std::filesystem::permissions(
        dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const auto result =
        RunScripted([](Console& con) { SearchCandidates(con, ShortExplore8()); }, "");
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(result.status, IoErrorCode(EACCES, true));
  });
}

}  // namespace
}  // namespace vampires
