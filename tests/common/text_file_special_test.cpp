// Data files that are no regular files (a FIFO, a device) and files too long to wait for: the
// programs must neither hang in open() nor read on past a Ctrl-C.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/program_end.hpp"
#include "common/read_integer.hpp"
#include "common/text_file.hpp"
#include "explorers/explorer_programs.hpp"
#include "tests/support/scripted_run.hpp"
#include "tests/support/work_dir.hpp"

namespace vampires {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ConsoleFixture;
using testing::EndOf;
using testing::ScopedWorkDir;

// A FIFO at `path` whose open for reading is never left hanging: should a reader block in open(),
// a writer comes after a while and lets it go, so a faulty open fails its test instead of hanging.
class Fifo {
 public:
  explicit Fifo(fs::path path) : path_(std::move(path)) {
    ok_ = mkfifo(path_.c_str(), 0600) == 0;
    if (ok_) rescuer_ = std::thread([this] { Rescue(); });
  }
  ~Fifo() {
    done_ = true;
    if (rescuer_.joinable()) rescuer_.join();
  }
  bool ok() const { return ok_; }

 private:
  void Rescue() {
    const auto start = std::chrono::steady_clock::now();
    while (!done_) {
      std::this_thread::sleep_for(20ms);
      if (std::chrono::steady_clock::now() - start < 3s) continue;
      // Succeeds only while a reader waits in open().
      const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) close(fd);
    }
  }
  fs::path path_;
  bool ok_ = false;
  std::atomic<bool> done_{false};
  std::thread rescuer_;
};

TEST(DataFileKinds, AFifoOrADeviceIsThereButRefusedWithAClearRunTimeError) {
  struct Case {
    const char* what;
    std::function<bool(const fs::path&, std::optional<Fifo>&)> make;
  };
  const std::vector<Case> cases = {
      {"a FIFO", [](const fs::path& p, std::optional<Fifo>& fifo) { return fifo.emplace(p).ok(); }},
      {"a link to /dev/zero",
       [](const fs::path& p, auto&) { return symlink("/dev/zero", p.c_str()) == 0; }},
      {"a link to /dev/null",
       [](const fs::path& p, auto&) { return symlink("/dev/null", p.c_str()) == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedWorkDir dir;
    std::optional<Fifo> fifo;
    ASSERT_TRUE(c.make(dir.path() / "vamp10gh.txt", fifo));
    ConsoleFixture f;
    TextFile file(f.con(), "vamp10gh.txt");
    EXPECT_TRUE(FileExists(file)) << "it is there, so it is not reported as missing";
    EXPECT_FALSE(file.isOpen());
    const ProgramEnd end = EndOf([&] { file.OpenForReading(); });
    EXPECT_EQ(end.status, kErrorAccessDenied);
    EXPECT_EQ(end.message,
              "Runtime error 5 at vamp10gh.txt (opening for reading: not a regular file).");
    EXPECT_FALSE(file.isOpen());
  }
}

TEST(DataFileKinds, OpeningAFifoNeverWaitsForAWriter) {
  ScopedWorkDir dir;
  Fifo fifo(dir.path() / "vamp8gph.dat");
  ASSERT_TRUE(fifo.ok());
  ConsoleFixture f;
  TextFile file(f.con(), "vamp8gph.dat");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_NE(file.TryOpenForReading(), 0);
  EXPECT_TRUE(file.notAFile());
  // Generous: the rescuer frees a waiting open only after 3 s.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << "the open waited for a writer";
}

// Each program's data files in turn replaced by a FIFO: the run ends with the run-time error on
// the screen and as its status, instead of hanging.
TEST(DataFileKinds, EveryExplorerEndsWithTheErrorWhenADataFileIsAFifo) {
  struct Case {
    const char* file;
    ProgramBody body;
    const char* keys;
  };
  const std::vector<Case> cases = {
      {"vamp6gph.dat", RunExplore6, "P"},
      {"vamp8gph.dat", RunExplore8, "P"},
      {"vamp10gh.txt", RunExplore10, "P"},
      {"vab10000.txt", RunExplore10, "D<Enter>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ScopedWorkDir dir;
    Fifo fifo(dir.path() / c.file);
    ASSERT_TRUE(fifo.ok());
    const auto result = testing::RunScripted(c.body, c.keys);
    EXPECT_EQ(result.status, kErrorAccessDenied);
    EXPECT_EQ(result.message, std::string("Runtime error 5 at ") + c.file +
                                  " (opening for reading: not a regular file).");
  }
}

// Ctrl-C while a long file is read: the reader gives way at its next buffer, not at the end of
// the file. The sparse file reads as 2 GiB of code 0, separators all, so the reader would read
// every byte before it found no number.
TEST(DataFileBreak, ACtrlCDuringALongReadEndsItAtOnce) {
  ScopedWorkDir dir;
  const fs::path path = dir.path() / "vamp10gh.txt";
  {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t{2} << 30), 0);
    close(fd);
  }
  ConsoleFixture f;
  TextFile file(f.con(), "vamp10gh.txt");
  file.OpenForReading();
  EXPECT_EQ(file.PeekByte(), 0);  // the first buffer, before the break
  BreakRequested().store(true);   // what SIGINT does in a terminal
  const ProgramEnd end = EndOf([&] { (void)NoNumberLeft(file); });
  EXPECT_EQ(end.status, kStatusBreak);
  EXPECT_FALSE(BreakRequested().load());
  bool caretC = false;
  for (int row = 1; row <= kRows; ++row) caretC |= f.screen().RowText(row).starts_with("^C");
  EXPECT_TRUE(caretC) << "Ctrl-Break's mark on the screen";
}

}  // namespace
}  // namespace vampires
